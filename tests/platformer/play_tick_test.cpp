// The play tick: falling and jumping, room changes, tiles touched, walking
// and threads, latched keys, bombs, teleports and the pop-up's schedule.
#include <cmath>
#include <vector>

#include "generator.h"
#include "play_tick.h"
#include "story_fixture.h"

using play_tick = game_test;

// Runs timer_proc n times in a row; zero or a negative n runs no tick.
static void ticks(int n)
{
    for (int i = 0; i < n; i++) timer_proc();
}

// Pim starts at rest at y 10 in the walled room, with the floor far below. The run records his
// whole-pixel y and his fall speed after each of 20 ticks.
TEST_F(play_tick, falling_from_rest_moves_from_the_tenth_tick_and_caps_at_one_and_a_half)
{
    walled_room();
    player_x = 45;
    player_y = 10;
    player_vy = 0;
    std::vector<int> ys;
    std::vector<float> speeds;
    for (int i = 0; i < 20; i++) {
        timer_proc();
        ys.push_back(player_y);
        speeds.push_back(player_vy);
    }
    // For the first nine ticks the speed builds up, but y has not yet reached a whole pixel.
    for (int i = 0; i < 9; i++) EXPECT_EQ(ys[i], 10) << "tick " << i + 1;
    // From tick 10, y drops exactly one pixel per tick: tick 10 gives 11 and tick 20 gives 22.
    // This holds even after the speed reaches 1.5.
    for (int i = 9; i < 20; i++) EXPECT_EQ(ys[i], 10 + i - 8) << "tick " << i + 1;
    // Speed is still under the cap at tick 14 and is exactly 1.5 from tick 15 on, so the cap is
    // reached and then held.
    EXPECT_LT(speeds[13], 1.5f);
    for (int i = 14; i < 20; i++) EXPECT_EQ(speeds[i], 1.5f) << "tick " << i + 1;
}

TEST_F(play_tick, jump_height_by_level)
{
    // Rise in pixels above the floor at y 80 for each jump level. The rise grows less with each
    // level: 10, 30, 48, 63.
    struct { int level; int rise; } cases[] = {{0, 10}, {1, 30}, {2, 48}, {3, 63}};
    for (auto c : cases) {
        reset_game();
        stand_on_floor(45);
        jump_level = c.level;
        key[KEY_Z] = 1;
        timer_proc();
        // Only level 0 checks the press tick itself, where Pim has already risen one pixel.
        if (c.level == 0) {
            EXPECT_EQ(player_y, 79);
        }
        // The highest point starts from the y after the press tick. 200 more ticks are enough for
        // every level to rise and land again.
        int top = player_y;
        for (int i = 0; i < 200; i++) {
            timer_proc();
            if (player_y < top) top = player_y;
        }
        EXPECT_EQ(80 - top, c.rise) << "level " << c.level;
        EXPECT_EQ(player_y, 80) << "landed again, level " << c.level;
        EXPECT_EQ(on_ground, 1);
    }
}

// A jump is counted when the vertical speed turns from zero or falling to rising. A key held for
// 120 ticks must produce exactly one such turn.
TEST_F(play_tick, holding_the_jump_key_since_a_jump_gives_no_second_jump)
{
    stand_on_floor(45);
    key[KEY_Z] = 1;
    int jumps = 0;
    float last_vy = 0;
    for (int i = 0; i < 120; i++) {
        timer_proc();
        if (player_vy < 0 && last_vy >= 0) jumps++;
        last_vy = player_vy;
    }
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(on_ground, 1);
    key[KEY_Z] = 0;
    timer_proc();
    // Releasing the key clears latch 8, the jump latch. This is why the next press can jump again.
    EXPECT_EQ(key_latch[8], 0);
    key[KEY_Z] = 1;
    timer_proc();
    EXPECT_LT(player_vy, 0) << "a new press jumps";
}

// Pim starts 10 pixels above the floor, already falling at the capped speed, with the jump key
// held.
TEST_F(play_tick, jump_key_pressed_in_the_air_jumps_on_landing)
{
    walled_room();
    player_x = 45;
    player_y = 70;
    player_vy = 1.5f;
    key[KEY_Z] = 1;
    timer_proc();  // in the air, nothing to jump with: the latch stays clear
    EXPECT_EQ(key_latch[8], 0);
    // Within 20 ticks he lands and the still-held key makes him jump. The latch is now set, and y
    // is above the floor at 80.
    ticks(20);
    EXPECT_EQ(key_latch[8], 1);
    EXPECT_LT(player_y, 80);
}

// Only a jump made from the ground arms double_jump_ready. A new press in the air then spends it
// on an upward speed of 1.0.
TEST_F(play_tick, double_jump_is_armed_by_a_jump_from_the_ground_only)
{
    stand_on_floor(45);
    double_jump = 1;
    key[KEY_Z] = 1;
    timer_proc();
    EXPECT_EQ(double_jump_ready, 1);
    key[KEY_Z] = 0;
    timer_proc();
    key[KEY_Z] = 1;
    timer_proc();
    EXPECT_EQ(double_jump_ready, 0) << "the jump in the air uses it up";
    EXPECT_EQ(player_vy, -1.0f);

    // Walking off an edge arms nothing.
    reset_game();
    // Pim hangs at y 40 with nothing under him. After one tick his speed is 0.1 from gravity
    // alone, with no jump and no latch.
    walled_room();
    double_jump = 1;
    player_x = 45;
    player_y = 40;
    player_vy = 0;
    key[KEY_Z] = 1;
    timer_proc();
    EXPECT_EQ(player_vy, 0.1f);
    EXPECT_EQ(key_latch[8], 0);
}

TEST_F(play_tick, leaving_a_side_enters_the_neighbour_through_the_opposite_side)
{
    // Each case gives the start position, the room step, the expected position in the new room,
    // the side entered, and the side left. Only the side left has an open exit, spanning 2 to 7.
    struct {
        int x, y;
        int room_dx, room_dy;
        int new_x, new_y;
        int entry, side_left;
    } cases[] = {
        {90, 40, 1, 0, 1, 40, SIDE_LEFT, SIDE_RIGHT},
        {0, 40, -1, 0, 89, 40, SIDE_RIGHT, SIDE_LEFT},
        {40, 90, 0, 1, 40, 1, SIDE_TOP, SIDE_BOTTOM},
        {40, 0, 0, -1, 40, 89, SIDE_BOTTOM, SIDE_TOP},
    };
    for (auto c : cases) {
        reset_game();
        room_x = room_y = 4;
        rooms_made = 5;
        exits[c.side_left] = {1, 2, 7};
        player_x = c.x;
        player_y = c.y;
        // A fixed seed makes the new room's generation repeat from run to run.
        srand(7);
        timer_proc();
        EXPECT_EQ(room_x, 4 + c.room_dx);
        EXPECT_EQ(room_y, 4 + c.room_dy);
        EXPECT_EQ(rooms_made, 6);
        EXPECT_EQ(entry_side, c.entry);
        EXPECT_EQ(entry_start, 2);
        EXPECT_EQ(entry_end, 7);
        // The span of the exit Pim crossed is copied to the entry side of the new room.
        EXPECT_EQ(exits[c.entry].open, 1) << "the new room opens where Pim came in";
        EXPECT_EQ(exits[c.entry].start, 2);
        EXPECT_EQ(exits[c.entry].end, 7);
        // The tick goes on in the new room: only gravity may have moved him down.
        EXPECT_EQ(player_x, c.new_x);
        EXPECT_GE(player_y, c.new_y);
        EXPECT_LE(player_y, c.new_y + 1);
    }
}

// Standing at (90, 90) with exits open on the right and at the bottom, both crossings happen in
// one tick. This makes two rooms, from 1 to 3, and ends in room (5, 5) entered from the top.
TEST_F(play_tick, leaving_through_a_corner_makes_two_rooms)
{
    room_x = room_y = 4;
    player_x = 90;
    player_y = 90;
    exits[SIDE_RIGHT] = {1, 7, 8};
    exits[SIDE_BOTTOM] = {1, 7, 8};
    timer_proc();
    EXPECT_EQ(rooms_made, 3);
    EXPECT_EQ(room_x, 5);
    EXPECT_EQ(room_y, 5);
    EXPECT_EQ(entry_side, SIDE_TOP);
}

// The spike sits at column 5, row 8, the cell Pim touches standing on the floor.
TEST_F(play_tick, spikes_take_ten_money_once_and_restart_the_room_three_ticks_later)
{
    stand_on_floor(45);
    room_x = room_y = 4;
    room_map[5][8] = TILE_SPIKES;
    money = 7;
    timer_proc();
    // Ten are taken but the money stops at zero, so 7 becomes 0.
    EXPECT_EQ(money, 0);
    EXPECT_EQ(spiked, 1);
    // The pop-up starts with a life of 68 and a size of 500 / 16, which is 31.
    EXPECT_EQ(popup_life, 68);
    EXPECT_EQ(popup_size, 500 / 16);
    EXPECT_TRUE(popup_shows(0, 2, 0));
    // spiked stays set while he stands there, so the new money is not touched.
    money = 20;  // still on the spikes: nothing more is taken
    ticks(2);
    EXPECT_EQ(money, 20);
    EXPECT_EQ(rooms_made, 1);
    EXPECT_EQ(spiked, 1);
    // The pop-up life falls by 2 per tick: 68, 66, 64, 62. The room restarts on the tick that
    // takes it below 64.
    timer_proc();
    EXPECT_EQ(popup_life, 62);
    EXPECT_EQ(spiked, 0);
    EXPECT_EQ(rooms_made, 2);
    EXPECT_EQ(money, 20);
}

// Buying a thread turn resets the pop-up life to 127. The waiting restart then needs 32 more
// ticks, 127 to 63, before it runs.
TEST_F(play_tick, a_purchase_while_a_restart_waits_delays_it_to_the_new_popup)
{
    stand_on_floor(45);
    room_x = room_y = 4;
    room_map[5][8] = TILE_SPIKES;
    money = 100;
    timer_proc();
    room_map[5][8] = TILE_EMPTY;
    key[KEY_S] = 1;  // thread turn: a pop-up of life 127
    timer_proc();
    EXPECT_EQ(popup_life, 127);
    key[KEY_S] = 0;
    ticks(31);
    EXPECT_EQ(spiked, 1);
    EXPECT_EQ(rooms_made, 1);
    timer_proc();
    EXPECT_EQ(popup_life, 63);
    EXPECT_EQ(spiked, 0);
    EXPECT_EQ(rooms_made, 2);
}

// A coin adds 1 to money and leaves an empty cell.
TEST_F(play_tick, coins_and_the_button)
{
    stand_on_floor(45);
    room_map[5][8] = TILE_COIN;
    money = 3;
    timer_proc();
    EXPECT_EQ(money, 4);
    EXPECT_EQ(room_map[5][8], TILE_EMPTY);

    // Stepping on the button turns every gate in the room into a coin. The button tile stays, and
    // thread_dir becomes 1.
    room_map[5][8] = TILE_BUTTON;
    room_map[2][3] = TILE_GATE;
    room_map[7][2] = TILE_GATE;
    timer_proc();
    EXPECT_EQ(room_map[2][3], TILE_COIN);
    EXPECT_EQ(room_map[7][2], TILE_COIN);
    EXPECT_EQ(room_map[5][8], TILE_BUTTON);
    EXPECT_EQ(thread_dir, 1);
    EXPECT_EQ(button_pressed, 1);
    // A gate placed after the button was pressed is not opened, because button_pressed stays set.
    room_map[2][3] = TILE_GATE;
    timer_proc();
    EXPECT_EQ(room_map[2][3], TILE_GATE) << "a pressed button does nothing more";
    EXPECT_EQ(thread_dir, 1);
}

TEST_F(play_tick, walking_and_threads)
{
    // Both arrows: no movement, facing right, two steps.
    stand_on_floor(45);
    // Holding both arrows adds no motion. It still faces Pim right, as facing 3, and counts two
    // steps.
    key[KEY_LEFT] = 1;
    key[KEY_RIGHT] = 1;
    timer_proc();
    EXPECT_EQ(player_x, 45);
    EXPECT_EQ(facing, 3);
    EXPECT_EQ(step_count, 2);

    // A wall on one side blocks only that way.
    reset_game();
    // At x 10 the left wall blocks the left arrow, but Pim still turns to face left, as facing 0.
    stand_on_floor(10);
    key[KEY_LEFT] = 1;
    timer_proc();
    EXPECT_EQ(player_x, 10);
    EXPECT_EQ(facing, 0);

    // Threads carry by the left foot only, the way thread_dir says.
    struct { int left_foot_tile, right_foot_tile, dir, dx; } cases[] = {
        {TILE_THREAD, TILE_THREAD, 1, 1},
        {TILE_THREAD, TILE_THREAD, 0, -1},
        {TILE_THREAD, TILE_WALL, 1, 1},
        {TILE_WALL, TILE_THREAD, 1, 0},
        {TILE_EMPTY, TILE_THREAD, 0, 0},
    };
    for (auto c : cases) {
        reset_game();
        walled_room();
        player_x = 45;  // feet in columns 4 and 5
        player_y = 30;
        player_vy = 0;
        on_ground = 1;
        room_map[4][4] = c.left_foot_tile;
        room_map[5][4] = c.right_foot_tile;
        thread_dir = c.dir;
        timer_proc();
        EXPECT_EQ(player_x, 45 + c.dx) << c.left_foot_tile << " " << c.right_foot_tile;
        EXPECT_EQ(facing, 0) << "carrying does not turn Pim";
        EXPECT_EQ(step_count, 0);
    }
}

TEST_F(play_tick, one_way_tiles_are_passed_from_below_and_stood_on_from_above)
{
    walled_room();
    // Two platform tiles in row 5, under both feet.
    room_map[4][5] = TILE_PLATFORM;
    room_map[5][5] = TILE_PLATFORM;
    player_x = 45;
    player_y = 45;  // overlapping the platform row: falls through
    player_vy = 0;
    timer_proc();
    EXPECT_EQ(on_ground, 0);
    reset_game();
    walled_room();
    room_map[4][5] = TILE_PLATFORM;
    player_x = 45;
    player_y = 40;  // resting on it
    player_vy = 0;
    // With Pim at y 40 on one platform tile and no speed, he is held there and counts as on the
    // ground.
    timer_proc();
    EXPECT_EQ(on_ground, 1);
    EXPECT_EQ(player_y, 40);
}

TEST_F(play_tick, a_ceiling_stops_the_rise)
{
    walled_room();
    // A wall in row 3 above Pim's column.
    room_map[4][3] = TILE_WALL;
    player_x = 45;
    player_y = 40;
    player_vy = -2.0f;
    jump_level = 3;
    timer_proc();  // probes still see the head free at y 40
    // On the first tick he rises by the full speed of 2 pixels.
    EXPECT_EQ(player_y, 38);
    timer_proc();  // head now in row 3: bonk
    // On the tick his head enters row 3 he still moves 2 more pixels. After that the speed turns
    // to 1.0, falling.
    EXPECT_EQ(player_y, 36);
    EXPECT_EQ(player_vy, 1.0f);
}

// Each check reseeds the generator and compares the next number after the ticks with a fresh
// sequence. Matching the first draw means no draw was taken, and matching the second means exactly
// one was.
TEST_F(play_tick, a_step_sound_draws_from_rand_on_every_tenth_step_on_the_ground)
{
    stand_on_floor(20);
    key[KEY_RIGHT] = 1;
    srand(42);
    ticks(9);
    int after_nine = rand();
    srand(42);
    EXPECT_EQ(after_nine, rand()) << "no draw for steps 1 to 9";

    reset_game();
    stand_on_floor(20);
    key[KEY_RIGHT] = 1;
    srand(42);
    ticks(10);
    int after_ten = rand();
    srand(42);
    rand();
    EXPECT_EQ(after_ten, rand()) << "one draw on the tenth step";

    // In the air a tenth step draws nothing.
    reset_game();
    walled_room();
    player_x = 20;
    player_y = 10;
    player_vy = 0;
    key[KEY_RIGHT] = 1;
    srand(42);
    ticks(10);
    int in_air = rand();
    srand(42);
    EXPECT_EQ(in_air, rand());
}

TEST_F(play_tick, ability_keys_act_once_per_press)
{
    // V costs 5 money and raises jump_level by one. Holding it for five ticks still buys only
    // once, because latch 0 stays set until the key is released.
    stand_on_floor(45);
    money = 500;
    key[KEY_V] = 1;
    ticks(5);
    EXPECT_EQ(jump_level, 1);
    EXPECT_EQ(money, 495);
    key[KEY_V] = 0;
    timer_proc();
    EXPECT_EQ(key_latch[0], 0);
    key[KEY_V] = 1;
    timer_proc();
    EXPECT_EQ(jump_level, 2);

    // Each key reaches its own ability and latch.
    struct { int k, latch; int* value; int expected; } cases[] = {
        {KEY_G, 11, &double_jump, 1},
        {KEY_F, 7, &bomb_level, 1},
        {KEY_B, 10, &extra_bombs, 1},
        {KEY_SPACE, 4, &regen_pending, 1},
        {KEY_S, 3, &thread_dir, 1},
    };
    for (auto c : cases) {
        key[c.k] = 1;
        timer_proc();
        EXPECT_EQ(*c.value, c.expected) << "key " << c.k;
        EXPECT_EQ(key_latch[c.latch], 1) << "key " << c.k;
        key[c.k] = 0;
        timer_proc();
        EXPECT_EQ(key_latch[c.latch], 0) << "key " << c.k;
    }
}

TEST_F(play_tick, megajump_key_needs_the_ground_and_sounds_even_when_refused)
{
    stand_on_floor(45);
    // With 4 money the megajump is refused. The latch is still set, and no pop-up or payment
    // happens.
    money = 4;
    key[KEY_A] = 1;
    timer_proc();
    EXPECT_EQ(key_latch[1], 1);
    EXPECT_EQ(megajump, 0);
    EXPECT_EQ(popup_life, 0);
    EXPECT_EQ(money, 4);

    reset_game();
    stand_on_floor(45);
    // Exactly 5 money buys it, all taken. Pim rises 5 pixels in the same tick.
    money = 5;
    key[KEY_A] = 1;
    timer_proc();
    EXPECT_EQ(megajump, 1);
    EXPECT_EQ(money, 0);
    EXPECT_EQ(player_y, 75) << "the megajump rises in the same tick, unlimited";
}

TEST_F(play_tick, bombs)
{
    // No bomb left: only the latch.
    stand_on_floor(45);
    // With no bombs, the key only sets latch 9.
    key[KEY_C] = 1;
    timer_proc();
    EXPECT_EQ(key_latch[9], 1);
    EXPECT_EQ(bomb_pending, 0);
    EXPECT_EQ(popup_life, 0);

    // Level 0 with a bomb: it arms, its pop-up has size 0, it fires 32 ticks later.
    reset_game();
    stand_on_floor(45);
    bombs = 1;
    extra_bombs = 0;
    room_map[4][7] = TILE_WALL;
    key[KEY_C] = 1;
    timer_proc();
    // Pim stands on floor tile (5, 8), where the bomb is placed. The pop-up goes to 4 times Pim's
    // position plus (140, 60), which is (320, 380).
    EXPECT_EQ(bombs, 0);
    EXPECT_EQ(extra_bombs, 0);
    EXPECT_EQ(bomb_pending, 1);
    EXPECT_EQ(bomb_x, 5);
    EXPECT_EQ(bomb_y, 8);
    EXPECT_EQ(popup_size, 0);
    EXPECT_EQ(popup_x, 4 * 45 + 140);
    EXPECT_EQ(popup_y, 4 * 80 + 60);
    EXPECT_TRUE(popup_shows(1, 1, 2));
    key[KEY_C] = 0;
    // After 32 ticks the bomb fires. A level 0 blast reaches no cell, so the wall at (4, 7) stays.
    ticks(32);
    EXPECT_EQ(bomb_pending, 0);
    EXPECT_EQ(room_map[4][7], TILE_WALL);

    // Level 2: the blast of 9 cells around the tile where Pim was.
    reset_game();
    stand_on_floor(45);
    // Walls fill rows 1 to 7 above Pim. One press takes one from bombs and one from extra_bombs.
    for (int x = 1; x <= 8; x++)
        for (int y = 1; y <= 7; y++) room_map[x][y] = TILE_WALL;  // Pim stands in row 8 below
    bomb_level = 2;
    bombs = 2;
    extra_bombs = 1;
    key[KEY_C] = 1;
    timer_proc();
    EXPECT_EQ(bombs, 1);
    EXPECT_EQ(extra_bombs, 0);
    // Level 2 gives a pop-up size of 100 / 16, which is 6.
    EXPECT_EQ(popup_size, 100 / 16);
    ticks(32);
    // The 3 by 3 blast around (5, 8) reaches row 7 only in columns 4 to 6. Row 6 and column 3 stay
    // walls.
    EXPECT_EQ(room_map[4][7], TILE_COIN);
    EXPECT_EQ(room_map[5][7], TILE_COIN);
    EXPECT_EQ(room_map[6][7], TILE_COIN);
    EXPECT_EQ(room_map[3][7], TILE_WALL);
    EXPECT_EQ(room_map[5][6], TILE_WALL);
}

TEST_F(play_tick, teleport_keys)
{
    // Num Lock alone turns a plain arrow into a teleport.
    stand_on_floor(45);
    room_x = room_y = 4;
    money = 50;
    // Num Lock with the right arrow buys a teleport east, direction 3, for 50 money. It fires 32
    // ticks later, on the tick the pop-up life reaches 63.
    key_shifts = KB_NUMLOCK_FLAG;
    key[KEY_RIGHT] = 1;
    timer_proc();
    EXPECT_EQ(teleport_pending, 1);
    EXPECT_EQ(teleport_dir, 3);
    EXPECT_EQ(money, 0);
    EXPECT_EQ(key_latch[5], 1);
    EXPECT_EQ(player_x, 46) << "the arrow walks as well";
    key[KEY_RIGHT] = 0;
    ticks(31);
    EXPECT_EQ(teleport_pending, 1);
    timer_proc();
    EXPECT_EQ(room_x, 5);
    EXPECT_EQ(rooms_made, 2);
    EXPECT_EQ(teleport_pending, 0);

    // No modifier flag: the latch is released, nothing is bought.
    key_shifts = 0;
    timer_proc();
    EXPECT_EQ(key_latch[5], 0);

    // At the world's edge the arrow towards it is not a teleport.
    reset_game();
    stand_on_floor(45);
    room_x = 9;
    money = 50;
    key_shifts = KB_ALT_FLAG;
    key[KEY_RIGHT] = 1;
    timer_proc();
    EXPECT_EQ(teleport_pending, 0);
    EXPECT_EQ(key_latch[5], 0);
    EXPECT_EQ(money, 50);
}

TEST_F(play_tick, a_teleport_fires_from_the_room_pim_is_in_and_the_world_bound_follows)
{
    stand_on_floor(45);
    room_x = 9;
    room_y = 4;
    entry_side = SIDE_LEFT;
    teleport_pending = 1;
    teleport_dir = 3;
    // A pop-up life of 65 falls to 63 in this tick, so the pending teleport fires at once and
    // steps past column 9.
    popup_life = 65;
    timer_proc();
    EXPECT_EQ(room_x, 10) << "held in the world only on the next tick";
    EXPECT_EQ(exits[SIDE_RIGHT].open, 0) << "generated like a room on the right border";
    exit_span kept = exits[SIDE_LEFT];
    player_x = 45;
    player_y = 45;
    // On the next tick, crossing back from column 10 to 9 keeps the room that was already made.
    // Its left exit is unchanged and no room is generated.
    timer_proc();
    EXPECT_EQ(room_x, 9);
    EXPECT_EQ(rooms_made, 2) << "the room is kept";
    EXPECT_EQ(exits[SIDE_LEFT].start, kept.start);
}

TEST_F(play_tick, popup_schedule_and_angle)
{
    stand_on_floor(45);
    popup_life = 127;
    popup_size = 10;
    std::vector<int> fired;
    // spikebash_pending is set again before every tick, and its clearing records the pop-up life
    // left that tick. Firing starts at 63 and goes on down to 1. The life then ends at 0, and the
    // angle has turned 63 times by itofix(8).
    for (int i = 0; i < 70; i++) {
        spikebash_pending = 1;
        timer_proc();
        if (!spikebash_pending) fired.push_back(popup_life);
    }
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired.front(), 63);
    EXPECT_EQ(fired.back(), 1);
    EXPECT_EQ(popup_life, 0);
    EXPECT_EQ(popup_angle, itofix(8) * 63);

    // The angle saturates and then no longer turns.
    popup_angle = 0x7FFFFFFF - itofix(4);
    popup_life = 127;
    timer_proc();
    EXPECT_EQ(popup_angle, 0x7FFFFFFF);
    timer_proc();
    EXPECT_EQ(popup_angle, 0x7FFFFFFF);
}

TEST_F(play_tick, popup_scale_peaks_at_life_64)
{
    stand_on_floor(45);
    popup_size = 31;
    // After one tick the life is 64, where the scale is the full itofix(31). popup_half is 31 * 16
    // / 2, which is 248.
    popup_life = 66;
    timer_proc();
    EXPECT_EQ(popup_scale, itofix(31));
    EXPECT_EQ(popup_half, 31 * 16 / 2);
    popup_life = 4;
    timer_proc();
    EXPECT_GE(popup_scale, 0);
}

TEST_F(play_tick, clock_and_cheat)
{
    stand_on_floor(45);
    // 3660 ticks give 1 minute 1 second and 0 frames, at 60 ticks per second.
    ticks(60 * 61);
    EXPECT_EQ(clock_minutes, 1);
    EXPECT_EQ(clock_seconds, 1);
    EXPECT_EQ(clock_frames, 0);
    // Holding keys 1 and 0 together adds 1 money per tick.
    key[KEY_1] = 1;
    key[KEY_0] = 1;
    ticks(3);
    EXPECT_EQ(money, 3);
}
