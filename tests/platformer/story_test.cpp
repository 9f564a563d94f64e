// The cut-scenes: the intro's fixed timeline, its skip and first rooms, the
// walk-ins of the later scenes, their endings and the sealed ending room.
#include <cstring>

#include "generator.h"
#include "play_tick.h"
#include "room.h"
#include "story.h"
#include "story_fixture.h"

// Starts every story test at the opening of the intro: stage 1, the cut-scene running, the intro
// screen up and Pim's entry on the right side with the span 3 to 6.
struct story : game_test {
    void SetUp() override
    {
        // The base SetUp runs first because reset_game puts story_stage, cutscene and intro_screen
        // back to their starting values; the lines below then override them, and the reverse order
        // would undo them.
        game_test::SetUp();
        story_stage = 1;
        cutscene = 1;
        intro_screen = 1;
        entry_side = SIDE_RIGHT;
        entry_start = 3;
        entry_end = 6;
    }
};

// Counts the pixels of the inclusive rectangle (x0..x1, y0..y1) that are exactly the text colour.
// reset_game clears the overlay to magenta, so a count above 0 means text was drawn there this
// scene.
static int overlay_text_pixels(int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int x = x0; x <= x1; x++)
        for (int y = y0; y <= y1; y++) n += getpixel(overlay_bmp, x, y) == text_colour();
    return n;
}

// The room and Pim's place that the given number of first-room generations
// make from a seed after `draws` other draws, with the intro's entry.
struct first_room {
    unsigned char map[10][10];
    int x, y;
};

// Works out on its own what the intro should produce. It seeds rand, throws away `draws` values,
// then builds and places `generations` rooms, copies the result, and clears room_map and restores
// Pim's place so the test under way starts from the fixture's state. For example, (9, 1980, 3)
// skips 99 ticks of 20 draws each, then makes three rooms.
static first_room reference_room(unsigned seed, int draws, int generations)
{
    int saved_x = player_x, saved_y = player_y;
    srand(seed);
    for (int i = 0; i < draws; i++) rand();
    for (int i = 0; i < generations; i++) {
        generate_level(1);
        place_on_first_coin();
    }
    first_room r;
    memcpy(r.map, room_map, sizeof r.map);
    r.x = player_x;
    r.y = player_y;
    memset(room_map, 0, sizeof room_map);
    player_x = saved_x;
    player_y = saved_y;
    return r;
}

// Compares all 100 cells with the current room_map.
static bool room_is(const first_room& r) { return memcmp(r.map, room_map, sizeof r.map) == 0; }

TEST_F(story, space_on_the_first_tick_skips_to_play_in_one_room)
{
    // The expected room is made first because it uses up rand draws; srand(5) then restarts the
    // same sequence for cutscene_proc.
    first_room expected = reference_room(5, 0, 1);
    srand(5);
    key[KEY_SPACE] = 1;
    cutscene_proc();
    EXPECT_EQ(cutscene, 0);
    EXPECT_EQ(intro_screen, 0);
    EXPECT_EQ(npc_visible, 0);
    EXPECT_EQ(popup_life, 0);
    EXPECT_EQ(rooms_made, 1);
    EXPECT_EQ(goal_x, 9);
    EXPECT_EQ(goal_y, 9);
    EXPECT_TRUE(music_is(1));
    EXPECT_TRUE(room_is(expected)) << "exactly one room, made from the seed's first draws";
    EXPECT_EQ(player_x, expected.x);
    EXPECT_EQ(player_y, expected.y);
    // Pim's box centre gives the cell: for example, player_x 23 gives (23 + 5) / 10 = 2. He must
    // start standing on the first coin.
    EXPECT_EQ(room_map[(player_x + 5) / 10][(player_y + 5) / 10], TILE_COIN);
    EXPECT_EQ(overlay_text_pixels(0, 0, 399, 399), 0);
    // start_allegro_once painted the icon sheet's bottom-right pixel in text_colour(), so this
    // shows where text_color is read from.
    EXPECT_EQ(text_color, text_colour()) << "the icon sheet's bottom-right pixel";
}

TEST_F(story, the_intro_timeline_without_a_skip)
{
    const unsigned seed = 9;
    // The scribble of ticks 1101 to 1199 takes 20 draws a tick before the
    // first room; the room is then made three times in a row.
    first_room expected = reference_room(seed, 99 * 20, 3);
    srand(seed);
    // Each call is one tick, and cutscene_tick has to go up by exactly 1 per call; the cut-scene
    // is still on at tick 2500 and off after tick 2501.
    for (int t = 1; t <= 2501; t++) {
        cutscene_proc();
        ASSERT_EQ(cutscene_tick, t);
        // The first room, made on ticks 2115 to 2117, starts the play music.
        ASSERT_TRUE(music_is(t < 2115 ? 0 : 1)) << "tick " << t;
        if (t == 99) { EXPECT_EQ(player_x, 25); }
        if (t == 100) { EXPECT_GT(overlay_text_pixels(20, 135, 100, 145), 0) << "This is Pim"; }
        if (t == 300) { EXPECT_EQ(overlay_text_pixels(0, 0, 399, 399), 0); }
        if (t == 399) {
            EXPECT_EQ(player_x, 50);
            EXPECT_EQ(npc_x, 25);
            EXPECT_EQ(npc_visible, 1);
        }
        if (t == 649) { EXPECT_EQ(player_x, 62); }
        if (t == 900) {
            EXPECT_EQ(npc_x, 43);
            EXPECT_EQ(npc_facing, 3);
        }
        if (t == 1049) { EXPECT_EQ(player_x, 74); }
        if (t == 1300) {
            EXPECT_EQ(popup_life, 1);
            // 140 + 4 * 43 = 312, which matches Olo's x of 43 at tick 900 scaled by 4.
            EXPECT_EQ(popup_x, 140 + 4 * 43);
            // This is integer division, so the size is 3; at tick 2004 it becomes 500 / 16 = 31.
            EXPECT_EQ(popup_size, 50 / 16);
            EXPECT_TRUE(popup_shows(0, 0, 0)) << "the wall cell";
        }
        if (t == 1315) { EXPECT_EQ(npc_visible, 1); }
        if (t == 1316) { EXPECT_EQ(npc_visible, 0) << "Olo is swallowed"; }
        if (t == 1538) { EXPECT_EQ(player_x, 74); }
        if (t == 1539) { EXPECT_EQ(player_x, -50) << "Pim is swallowed"; }
        if (t == 1839) { EXPECT_FALSE(popup_x == 320 && popup_y == 240); }
        if (t == 1840) {
            EXPECT_EQ(popup_x, 320);
            EXPECT_EQ(popup_y, 240);
        }
        if (t == 2003) { EXPECT_EQ(popup_size, 3); }
        if (t == 2004) { EXPECT_EQ(popup_size, 500 / 16); }
        if (t == 2114) { EXPECT_EQ(intro_screen, 1); }
        if (t == 2115) { EXPECT_EQ(intro_screen, 0); }
        if (t == 2117) {
            EXPECT_TRUE(room_is(expected)) << "the third first room is the one shown";
            EXPECT_EQ(player_x, expected.x);
            EXPECT_EQ(player_y, expected.y);
        }
        if (t == 2129) { EXPECT_GT(popup_life, 0); }
        if (t == 2130) { EXPECT_EQ(popup_life, 0) << "the block ends"; }
        if (t == 2500) { EXPECT_EQ(cutscene, 1); }
    }
    EXPECT_EQ(cutscene, 0);
    EXPECT_EQ(rooms_made, 1);
    EXPECT_EQ(goal_x, 9);
    EXPECT_EQ(goal_y, 9);
    EXPECT_EQ(npc_visible, 0);
    EXPECT_TRUE(room_is(expected));
}

TEST_F(story, space_after_the_first_room_makes_yet_another)
{
    // Ticks 1 to 2199 get past the three rooms made on ticks 2115 to 2117, so pressing Space must
    // make a fourth room from the same draw sequence.
    first_room expected = reference_room(11, 99 * 20, 4);
    srand(11);
    for (int t = 1; t < 2200; t++) cutscene_proc();
    // Pim is moved off his spot so that his place afterwards must come from the new room, not from
    // where he was left.
    player_x = player_y = 33;
    key[KEY_SPACE] = 1;
    cutscene_proc();
    EXPECT_EQ(cutscene, 0);
    EXPECT_TRUE(room_is(expected));
    EXPECT_EQ(player_x, expected.x);
    EXPECT_EQ(player_y, expected.y);
    EXPECT_TRUE(music_is(1));
}

// The play music of the stage before each of stages 2 to 4.
static const int music_before_scene[5] = {0, 0, 1, 4, 5};

// A scene of stages 2 to 4 as the generator starts it, Pim at (x, y).
static void start_scene(int stage, int x, int y, int side, int end)
{
    // This is the stream playing before the scene: stage 2 gets 1, stage 3 gets 4 and stage 4 gets
    // 5. The scene's switch to stream 2 therefore shows up as a real change.
    start_music(music_before_scene[stage]);
    story_stage = stage;
    cutscene = 1;
    cutscene_phase = 0;
    cutscene_tick = 0;
    intro_screen = 0;
    walled_room();
    player_x = x;
    player_y = y;
    entry_side = side;
    entry_end = end;
}

// Runs ticks until the walk-in phase ends and returns how many ran. The 1000 cap makes a walk-in
// that never ends fail on its count instead of hanging the test.
static int walk_in()
{
    int n = 0;
    while (cutscene_phase == 0 && n < 1000) {
        cutscene_proc();
        n++;
    }
    return n;
}

static void run_dialogue_to(int tick)
{
    while (cutscene_tick < tick) cutscene_proc();
}

TEST_F(story, walk_in_from_each_side)
{
    struct {
        int stage, x, y, side, end;
        int ticks;  // walk-in ticks, arrival included
        int end_x;
    } cases[] = {
        {2, 45, 1, SIDE_TOP, 6, 79 + 15 + 1, 30},
        {2, 1, 40, SIDE_LEFT, 6, 9 + 40 + 20 + 1, 30},
        {3, 45, 89, SIDE_BOTTOM, 6, 9 + 15 + 1, 60},
        {3, 89, 40, SIDE_RIGHT, 6, 9 + 40 + 20 + 1, 60},
        {4, 45, 89, SIDE_BOTTOM, 6, 1 + 25 + 1, 70},
        {4, 45, 1, SIDE_TOP, 6, 79 + 25 + 1, 70},
        {4, 1, 40, SIDE_LEFT, 6, 9 + 40 + 60 + 1, 70},
        // Not at the border (a teleport keeps Pim where he stood): he is
        // brought to the floor row all the same.
        {3, 45, 40, SIDE_BOTTOM, 6, 40 + 15 + 1, 60},
        {2, 30, 85, SIDE_RIGHT, 6, 5 + 1, 30},
    };
    // All the cases share one test, and SetUp runs only once for it, so each case resets the game
    // itself.
    for (auto c : cases) {
        reset_game();
        start_scene(c.stage, c.x, c.y, c.side, c.end);
        // This is a popup still showing; the scene's first tick has to clear it to 0.
        popup_life = 90;
        cutscene_proc();
        EXPECT_EQ(npc_visible, 1);
        EXPECT_EQ(npc_x, c.stage == 2 ? 50 : 40);
        EXPECT_EQ(npc_y, 80);
        EXPECT_EQ(npc_facing, c.stage == 2 ? 1 : 3);
        EXPECT_TRUE(music_is(2)) << "stage " << c.stage;
        EXPECT_EQ(popup_life, 0);
        if (c.stage == 4 && c.side == SIDE_BOTTOM) { EXPECT_EQ(player_y, 80) << "89, 88, then at once 80"; }
        int n = 1 + walk_in();
        EXPECT_EQ(n, c.ticks) << "stage " << c.stage << " side " << c.side;
        EXPECT_EQ(player_x, c.end_x);
        EXPECT_EQ(player_y, 80);
        EXPECT_EQ(cutscene_tick, 0);
        EXPECT_TRUE(music_is(2)) << "stage " << c.stage;
        if (c.stage > 2) { EXPECT_EQ(facing, 1); }
    }
}

TEST_F(story, stage_2_sends_pim_back_and_faces_him_right_throughout)
{
    start_scene(2, 30, 80, SIDE_LEFT, 6);
    facing = 1;
    walk_in();
    int ticks = 0;
    while (cutscene) {
        cutscene_proc();
        ticks++;
        // Pim was set facing 1 before the walk-in, but on every tick of the scene after it he has
        // to face 3.
        ASSERT_EQ(facing, 3);
        // Stream 2 plays for as long as the scene runs; stream 4 takes over on the tick that ends
        // the scene.
        ASSERT_TRUE(music_is(cutscene ? 2 : 4)) << "tick " << cutscene_tick;
        if (cutscene_tick == 949) { EXPECT_EQ(npc_w, 0); }
    }
    EXPECT_EQ(ticks, 1101);
    EXPECT_EQ(goal_x, 0);
    EXPECT_EQ(goal_y, 0);
    EXPECT_EQ(rooms_made, 1);
    EXPECT_TRUE(music_is(4));
    EXPECT_EQ(npc_visible, 0);
    EXPECT_EQ(player_x, 30);
    EXPECT_EQ(player_y, 80);
}

TEST_F(story, stage_3_starts_the_chase_with_its_draws)
{
    start_scene(3, 60, 80, SIDE_BOTTOM, 6);
    // This is any count other than 1, so the reset to 1 when the chase starts can be seen.
    rooms_made = 17;
    srand(3);
    walk_in();
    int ticks = 0;
    while (cutscene) {
        cutscene_proc();
        ticks++;
        ASSERT_TRUE(music_is(cutscene ? 2 : 5)) << "tick " << cutscene_tick;
        // From tick 351 to tick 499, Pim's y may only be 80 or 79.
        if (cutscene_tick >= 351 && cutscene_tick <= 499) { ASSERT_TRUE(player_y == 80 || player_y == 79); }
        if (cutscene_tick == 535) { EXPECT_EQ(player_x, 10); }
    }
    EXPECT_EQ(ticks, 721);
    // The scene must use exactly 149 + 49 * 20 = 1129 draws from seed 3: the value drawn next has
    // to match the 1130th draw of a fresh sequence.
    int next = rand();
    srand(3);
    for (int i = 0; i < 149 + 49 * 20; i++) rand();  // the trembling, then the scribbles
    EXPECT_EQ(next, rand());
    EXPECT_EQ(player_x, 66);
    EXPECT_EQ(player_y, 80);
    EXPECT_EQ(goal_x, 5);
    EXPECT_EQ(goal_y, 5);
    EXPECT_EQ(last_goal_x, 1);
    EXPECT_EQ(last_goal_y, 1);
    EXPECT_EQ(rooms_made, 1);
    EXPECT_TRUE(music_is(5));
    EXPECT_EQ(npc_visible, 0);
}

TEST_F(story, an_action_waiting_for_a_popup_does_not_fire_after_a_scene)
{
    start_scene(2, 30, 80, SIDE_LEFT, 6);
    popup_life = 100;
    // A regeneration waits on the popup. It must still be pending after the scene, and even after
    // one play tick it must not make a room: rooms_made stays 1.
    regen_pending = 1;
    cutscene_proc();
    EXPECT_EQ(popup_life, 0);
    while (cutscene) cutscene_proc();
    EXPECT_EQ(regen_pending, 1);
    timer_proc();
    EXPECT_EQ(regen_pending, 1);
    EXPECT_EQ(rooms_made, 1);
}

TEST_F(story, the_ending_seals_three_openings_and_repeats_for_ever)
{
    start_scene(4, 70, 80, SIDE_BOTTOM, 7);
    // The second and third values of each exit span match the cells carved below, so each
    // opening's span and its cells agree.
    exits[SIDE_TOP] = {0, 2, 5};
    exits[SIDE_LEFT] = {0, 3, 4};
    exits[SIDE_RIGHT] = {0, 6, 8};
    exits[SIDE_BOTTOM] = {1, 3, 7};
    for (int i = 2; i <= 5; i++) room_map[i][0] = TILE_EMPTY;
    for (int i = 3; i <= 4; i++) room_map[0][i] = TILE_EMPTY;
    for (int i = 6; i <= 8; i++) room_map[9][i] = TILE_EMPTY;
    for (int i = 3; i <= 7; i++) room_map[i][9] = TILE_PLATFORM;
    has_peanut = 1;
    walk_in();
    // The openings are still open on tick 499; on tick 500 the top, left and right ones turn to
    // wall, the bottom platform row is left as it is, and entry_side becomes 5.
    run_dialogue_to(499);
    EXPECT_EQ(room_map[2][0], TILE_EMPTY);
    run_dialogue_to(500);
    for (int i = 2; i <= 5; i++) EXPECT_EQ(room_map[i][0], TILE_WALL);
    for (int i = 3; i <= 4; i++) EXPECT_EQ(room_map[0][i], TILE_WALL);
    for (int i = 6; i <= 8; i++) EXPECT_EQ(room_map[9][i], TILE_WALL);
    for (int i = 3; i <= 7; i++) EXPECT_EQ(room_map[i][9], TILE_PLATFORM);
    EXPECT_EQ(entry_side, 5);
    // Stream 2 plays until tick 799, and the switch to stream 3 comes on tick 800.
    run_dialogue_to(799);
    EXPECT_TRUE(music_is(2));
    run_dialogue_to(800);
    EXPECT_TRUE(music_is(3));
    run_dialogue_to(1151);
    EXPECT_EQ(show_peanut, 1);
    run_dialogue_to(2000);
    // From tick 2000 the scene repeats: the tick stays at 2000, the cut-scene never ends, Pim
    // stays between x 9 and 81 and stream 3 keeps playing.
    for (int i = 0; i < 50; i++) {
        cutscene_proc();
        ASSERT_EQ(cutscene_tick, 2000);
        ASSERT_EQ(cutscene, 1);
        ASSERT_GE(player_x, 9);
        ASSERT_LE(player_x, 81);
        ASSERT_TRUE(music_is(3));
    }
    EXPECT_GT(overlay_text_pixels(40, 30, 160, 118), 0) << "the closing lines";
}

TEST_F(story, the_ending_without_a_peanut_says_so)
{
    start_scene(4, 70, 80, SIDE_BOTTOM, 7);
    has_peanut = 0;
    walk_in();
    // The line about the peanut is not there on tick 1150. It appears on tick 1151, while
    // show_peanut stays 0.
    run_dialogue_to(1150);
    EXPECT_EQ(overlay_text_pixels(30, 125, 170, 133), 0);
    run_dialogue_to(1151);
    EXPECT_EQ(show_peanut, 0);
    EXPECT_GT(overlay_text_pixels(30, 125, 170, 133), 0) << "But no-one drew it";
}
