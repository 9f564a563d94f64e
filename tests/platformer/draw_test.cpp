// The frame as draw composes it: room cells by code and neighbours, wall
// outlines, animation toggles, the minimap and its draws, the modes of the
// intro and the cut-scenes, panel labels, the pop-up.
#include <string>

#include "draw.h"
#include "draws.h"
#include "story_fixture.h"

namespace {

// The background's colour as components, so tests can rebuild it with makecol and tell background
// pixels from anything drawn over them.
const int bg_colour_rgb[3] = {20, 30, 40};

// Pictures of one colour each, so the playfield shows which one it holds.
void make_pictures()
{
    // The pictures are made once and kept for every later test; the flag makes repeated SetUp
    // calls reuse the same bitmaps.
    static bool made = false;
    if (made) return;
    made = true;
    auto plain = [](int w, int h, int c) {
        BITMAP* b = create_bitmap(w, h);
        clear_to_color(b, c);
        return b;
    };
    back_buffer = plain(640, 480, 0);
    level_bmp = plain(160, 160, 0);
    minimap_bmp = plain(10, 10, 0);
    bg_bmp = plain(50, 50, makecol(bg_colour_rgb[0], bg_colour_rgb[1], bg_colour_rgb[2]));
    hudbg_bmp = plain(32, 24, makecol(60, 0, 60));
    intro_bmp = plain(20, 20, makecol(0, 200, 0));
    ground_strip_bmp = plain(20, 2, makecol(120, 80, 0));
    peanut_bmp = plain(15, 5, makecol(210, 170, 110));
    for (int i = 0; i < 2; i++) {
        // The two frames of each character differ by one step of green, 200 or 201 for Pim and 120
        // or 121 for Olo, so a test can tell which frame is on screen.
        player_bmp[i] = plain(40, 40, makecol(90, 200 + i, 120));
        npc_bmp[i] = plain(20, 40, makecol(240, 120 + i, 160));
    }
}

struct draw_frame : game_test {
    void SetUp() override
    {
        game_test::SetUp();
        make_pictures();
        // The glow starts at 0 and climbs by 16 in every test, which makes the pulse sequence the
        // minimap test expects start from a known point.
        goal_glow = 0;
        goal_glow_step = 16;
        coin_frame = thread_frame = 0;
        player_x = player_y = -50;  // out of the way unless a test places him
    }
};

// Samples the centre of tile (x, y) in the 16-pixel cells of the level bitmap, away from any
// outline at its edges; for example tile (2, 5) reads pixel (40, 88).
int tile_cell_at(int x, int y)
{
    return getpixel(level_bmp, x * 16 + 8, y * 16 + 8);
}

int screen_at(int x, int y)
{
    return getpixel(back_buffer, x, y);
}

// Whether text in the given colour reads at (x, y) of the back buffer.
bool shows_text(int x, int y, const char* text, int colour)
{
    // The text goes onto a magenta scratch with a transparent background (-1), so only glyph
    // pixels carry the colour.
    BITMAP* b = create_bitmap(text_length(game_font, text), text_height(game_font));
    clear_to_color(b, makecol(255, 0, 255));
    textout_ex(b, game_font, text, 0, 0, colour, -1);
    bool same = true;
    // A pixel matches only when it shows the colour on both bitmaps or on neither, so stray pixels
    // of that colour inside the text's box also fail the check.
    for (int j = 0; j < b->h; j++)
        for (int i = 0; i < b->w; i++)
            if ((getpixel(b, i, j) == colour) != (screen_at(x + i, y + j) == colour)) same = false;
    destroy_bitmap(b);
    return same;
}

// Whether a scaled panel number reads at (x, y): the text as printed into the
// 100 by 10 scratch at (0, 1) in the number grey, stretched to w by 40. A
// label printed later may cover some of its pixels.
bool shows_scaled(int x, int y, int w, const char* text)
{
    // Grey 150 is the colour of the panel numbers and magenta marks empty scratch pixels; grey 200
    // is the label colour that gets excused below.
    const int grey = makecol(150, 150, 150), magenta = makecol(255, 0, 255);
    BITMAP* small = create_bitmap(100, 10);
    BITMAP* big = create_bitmap(w, 40);
    clear_to_color(small, magenta);
    clear_to_color(big, magenta);
    textout_ex(small, game_font, text, 0, 1, grey, -1);
    // The masked stretch keeps magenta transparent and scales the 10 rows to 40, four times
    // taller.
    masked_stretch_blit(small, big, 0, 0, 100, 10, 0, 0, w, 40);
    bool same = true;
    for (int j = 0; j < 40; j++)
        for (int i = 0; i < w && x + i < 640; i++) {
            int on_screen = screen_at(x + i, y + j);
            if (on_screen == makecol(200, 200, 200)) continue;
            if ((getpixel(big, i, j) == grey) != (on_screen == grey)) same = false;
        }
    destroy_bitmap(small);
    destroy_bitmap(big);
    return same;
}

}  // namespace

TEST_F(draw_frame, an_empty_room_shows_only_the_background_in_the_playfield)
{
    draw();
    int bg = makecol(bg_colour_rgb[0], bg_colour_rgb[1], bg_colour_rgb[2]);
    int others = 0;
    // The playfield covers 400 by 400 pixels from (120, 40), ten tiles of 40 each; the player is
    // parked off screen, so only the background may appear there.
    for (int y = 40; y < 440; y++)
        for (int x = 120; x < 520; x++) others += screen_at(x, y) != bg;
    EXPECT_EQ(others, 0);
    EXPECT_EQ(screen_at(5, 5), makecol(60, 0, 60)) << "the panel background fills the screen";
}

TEST_F(draw_frame, each_code_shows_its_sheet_cell)
{
    // Each code paired with the column and row of its cell on sheet 0.
    struct {
        int code, cx, cy;
    } cases[] = {{TILE_GATE, 1, 0}, {TILE_SPIKES, 2, 0}, {TILE_PLATFORM, 3, 0}, {TILE_COIN, 0, 3},
                 {TILE_BUTTON, 0, 1}, {TILE_WALL, 0, 0}};
    // The codes run along row 5 from column 2, so the coin lands at (5, 5) and the button at (6,
    // 5).
    for (int i = 0; i < 6; i++) room_map[2 + i][5] = cases[i].code;
    draw();
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(tile_cell_at(2 + i, 5), cell_colour(0, cases[i].cx, cases[i].cy)) << "code " << cases[i].code;
    EXPECT_EQ(tile_cell_at(1, 1), makecol(255, 0, 255)) << "an empty cell stays magenta";
    // The room reaches the screen: tile (2, 5) spans 40 by 40 pixels there.
    EXPECT_EQ(screen_at(120 + 2 * 40 + 20, 40 + 5 * 40 + 20), cell_colour(0, 1, 0));
    // The second draw shows the pressed button and also advances the coin's animation to its other
    // frame.
    button_pressed = 1;
    draw();
    EXPECT_EQ(tile_cell_at(6, 5), cell_colour(0, 0, 2)) << "the pressed button";
    EXPECT_EQ(tile_cell_at(5, 5), cell_colour(0, 1, 3)) << "the coin's second frame";
}

TEST_F(draw_frame, walls_are_outlined_only_towards_non_wall_cells_inside_the_room)
{
    // A fully walled room with one empty cell at (5, 5), so only that cell's four neighbours face
    // something that is not a wall.
    for (int x = 0; x < 10; x++)
        for (int y = 0; y < 10; y++) room_map[x][y] = TILE_WALL;
    room_map[5][5] = TILE_EMPTY;
    draw();
    const int black = makecol(0, 0, 0);
    // Counts the black pixels in a tile's 16 by 16 cell; a count of 16 means exactly one outlined
    // side.
    auto outlined = [&](int x, int y) {
        int n = 0;
        for (int i = 0; i < 16; i++)
            for (int j = 0; j < 16; j++) n += getpixel(level_bmp, x * 16 + i, y * 16 + j) == black;
        return n;
    };
    EXPECT_EQ(outlined(2, 2), 0) << "surrounded by walls";
    EXPECT_EQ(outlined(0, 0), 0) << "border sides get no outline";
    // The four neighbours of the hole each have one black side facing it.
    EXPECT_EQ(getpixel(level_bmp, 4 * 16 + 15, 5 * 16 + 8), black);
    EXPECT_EQ(getpixel(level_bmp, 6 * 16, 5 * 16 + 8), black);
    EXPECT_EQ(getpixel(level_bmp, 5 * 16 + 8, 4 * 16 + 15), black);
    EXPECT_EQ(getpixel(level_bmp, 5 * 16 + 8, 6 * 16), black);
    // The left side of (4, 5) faces the wall at (3, 5), so it keeps the sheet's own pixel.
    EXPECT_EQ(getpixel(level_bmp, 4 * 16, 5 * 16 + 8), cell_colour(0, 0, 0)) << "other sides plain";
    EXPECT_EQ(outlined(4, 5), 16);
}

TEST_F(draw_frame, threads_show_their_ends_and_middle_and_animate_per_frame)
{
    // A run of three threads in row 3, a lone thread at (7, 3), and threads on the border columns
    // 0 and 9.
    for (int x = 2; x <= 4; x++) room_map[x][3] = TILE_THREAD;
    room_map[7][3] = TILE_THREAD;
    room_map[0][6] = TILE_THREAD;
    room_map[9][6] = TILE_THREAD;
    draw();
    // In the first frame the left end, middle and right end use cells (1, 1), (2, 1) and (3, 1).
    EXPECT_EQ(tile_cell_at(2, 3), cell_colour(0, 1, 1));
    EXPECT_EQ(tile_cell_at(3, 3), cell_colour(0, 2, 1));
    EXPECT_EQ(tile_cell_at(4, 3), cell_colour(0, 3, 1));
    EXPECT_EQ(tile_cell_at(7, 3), cell_colour(0, 1, 1)) << "a lone thread shows a left end";
    EXPECT_EQ(tile_cell_at(0, 6), makecol(255, 0, 255)) << "not drawn in column 0";
    EXPECT_EQ(tile_cell_at(9, 6), makecol(255, 0, 255)) << "not drawn in column 9";
    // The middle now uses cell (2, 2), and both frame counters are back to 0, so each draw flips
    // them between 0 and 1.
    draw();
    EXPECT_EQ(tile_cell_at(3, 3), cell_colour(0, 2, 2)) << "the second frame";
    EXPECT_EQ(thread_frame, 0);
    EXPECT_EQ(coin_frame, 0);
}

TEST_F(draw_frame, the_minimap_takes_three_draws_and_the_goal_glow_pulses)
{
    room_x = 3, room_y = 4;
    goal_x = 8, goal_y = 1;
    // Seed 5 gives the three draws that draw() takes; they colour the current room's minimap
    // pixel, with the third draw as red, the second as green and the first as blue, each mod 255.
    std::vector<int> r = seeded_draws(5, 3);
    EXPECT_EQ(draws_taken(5, draw), 3);
    EXPECT_EQ(getpixel(minimap_bmp, 3, 4), makecol(r[2] % 255, r[1] % 255, r[0] % 255));
    // draws_taken has already drawn once, which lifted the glow from 0 to 16.
    EXPECT_EQ(getpixel(minimap_bmp, 8, 1), makecol(16, 16, 16));
    std::vector<int> glow;
    for (int i = 0; i < 34; i++) {
        draw();
        glow.push_back(goal_glow);
    }
    std::vector<int> expected;
    // The glow climbs by 16 from 32 (one draw has already happened), is held at 255 once it passes
    // 240, falls by 16 to 15, is held at 0, then climbs again: 14 + 16 + 4 = 34 values.
    for (int g = 32; g <= 240; g += 16) expected.push_back(g);
    for (int g = 255; g >= 15; g -= 16) expected.push_back(g);
    for (int g = 0; g <= 48; g += 16) expected.push_back(g);
    EXPECT_EQ(glow, expected);
    goal_x = room_x, goal_y = room_y;
    draw();
    int g = goal_glow;
    EXPECT_EQ(getpixel(minimap_bmp, 3, 4), makecol(g, g, g)) << "the goal covers the current room";
}

TEST_F(draw_frame, the_intro_replaces_the_room_and_shows_pim_and_the_hint)
{
    // The intro only shows together with the cut-scene flag.
    intro_screen = cutscene = 1;
    room_map[5][5] = TILE_WALL;
    player_x = 30, player_y = 50;
    draw();
    EXPECT_EQ(screen_at(120 + 5 * 40 + 20, 40 + 5 * 40 + 20), makecol(0, 200, 0)) << "intro, no room";
    EXPECT_EQ(screen_at(300, 420), makecol(120, 80, 0)) << "the ground strip";
    // Positions here are four screen pixels a unit: player (30, 50) lands at (240, 240), and the
    // 40-pixel picture's centre is sampled.
    EXPECT_EQ(screen_at(120 + 120 + 20, 40 + 200 + 20), makecol(90, 200, 120)) << "Pim";
    int w = text_length(game_font, "PRESS [SPACE] TO SKIP");
    EXPECT_TRUE(shows_text(320 - w / 2, 460, "PRESS [SPACE] TO SKIP", makecol(200, 200, 200)));
    EXPECT_EQ(screen_at(440, 20), makecol(60, 0, 60)) << "no clock during a cut-scene";
}

TEST_F(draw_frame, a_cut_scene_shows_the_overlay_olo_and_the_pop_up_but_no_panel)
{
    cutscene = 1;
    // A magenta overlay, transparent when drawn, with a 10 by 10 yellow square at its corner.
    clear_to_color(overlay_bmp, makecol(255, 0, 255));
    rectfill(overlay_bmp, 0, 0, 9, 9, makecol(250, 250, 0));
    npc_visible = 1, npc_x = 50, npc_y = 50;
    popup_life = 10, popup_x = 600, popup_y = 20, popup_half = 8, popup_scale = itofix(1);
    clear_to_color(popup_bmp, makecol(1, 2, 3));
    draw();
    EXPECT_EQ(screen_at(121, 41), makecol(250, 250, 0));
    EXPECT_EQ(screen_at(139, 59), makecol(250, 250, 0)) << "overlay pixels doubled";
    // (141, 61) lies just past the doubled square, which ends at (139, 59), so the background
    // shows.
    EXPECT_EQ(screen_at(141, 61), makecol(bg_colour_rgb[0], bg_colour_rgb[1], bg_colour_rgb[2]));
    EXPECT_EQ(screen_at(120 + 200 + 10, 40 + 200 + 20), makecol(240, 120, 160)) << "Olo";
    EXPECT_EQ(screen_at(600, 20), makecol(1, 2, 3)) << "the pop-up";
    EXPECT_EQ(screen_at(20, 80), makecol(60, 0, 60)) << "no panel icons";
    popup_life = 0;
    // Draws once more with Olo stretched to zero width; only the pop-up's absence is checked.
    npc_stretch = 1, npc_w = 0, npc_h = 30;
    draw();
    EXPECT_EQ(screen_at(600, 20), makecol(60, 0, 60)) << "no pop-up at life 0";
}

TEST_F(draw_frame, the_panel_labels_follow_the_levels)
{
    bombs = 3;
    bomb_level = 0;
    jump_level = 2;
    draw();
    const int grey = makecol(200, 200, 200);
    // Three bombs are held, but the count reads 0 while the bomb level is 0.
    EXPECT_TRUE(shows_text(520, 265, "    BOMBS: 0", grey)) << "no bombs shown at level 0";
    EXPECT_TRUE(shows_text(520, 125, "    LEVEL 2", grey));
    EXPECT_TRUE(shows_text(0, 283, "[SPACE] LEVEL", grey));
    EXPECT_TRUE(shows_text(0, 293, " REGENERATION", grey));
    EXPECT_EQ(screen_at(20, 80), cell_colour(1, 1, 0)) << "the megajump icon";
    EXPECT_EQ(screen_at(535, 445), makecol(0, 0, 0)) << "the minimap's room (0, 9)";
    bomb_level = 2;
    draw();
    EXPECT_TRUE(shows_text(520, 265, "    BOMBS: 3", grey));
}

TEST_F(draw_frame, the_award_picture_shows_when_set)
{
    show_peanut = 1;
    draw();
    // The award picture covers (320, 350).
    EXPECT_EQ(screen_at(320, 350), makecol(210, 170, 110));
}

// The side panel as its table lays it out: every icon, price, label and
// number at its place, with the levels at 0.
TEST_F(draw_frame, every_panel_row_shows_its_icon_price_and_labels)
{
    money = 1234;
    // The clock is expected as " 3:07": minutes padded to two characters, seconds with a leading
    // zero.
    clock_minutes = 3, clock_seconds = 7;
    bombs = 2;
    draw();
    struct {
        const char* text;
        int x, y, w;  // w 0: a label
    } texts[] = {
        {" 3:07", 420, 0, 250},          {"1234", 160, 440, 250},
        {"$5", 40, 60, 250},             {"[A] MEGAJUMP", 0, 105, 0},
        {"$5", 40, 120, 250},            {"[X] FORCE PUSH", 0, 165, 0},
        {"$5", 40, 180, 250},            {"[S] THREAD TURN", 0, 225, 0},
        {"$10", 40, 240, 250},           {"[SPACE] LEVEL", 0, 283, 0},
        {" REGENERATION", 0, 293, 0},    {"$50", 40, 300, 250},
        {"[ALT+ARROW]", 0, 343, 0},      {"  TELEPORT", 0, 353, 0},
        {"$10", 40, 360, 250},           {"[D] SPIKEBASH", 0, 405, 0},
        {"$5", 560, 60, 250},            {"[Z] JUMP", 520, 105, 0},
        {"[V] UPGRADE", 520, 115, 0},    {"    LEVEL 0", 520, 125, 0},
        {"$50", 560, 140, 250},          {"[G] DOUBLE JUMP", 520, 185, 0},
        {"$25", 560, 200, 250},          {"[C] EXPLOSION", 520, 245, 0},
        {"[F] UPGRADE", 520, 255, 0},    {"    BOMBS: 0", 520, 265, 0},
        {"    LEVEL 0", 520, 275, 0},    {"$15", 560, 290, 280},
        {"[B] EXTRA BOMB", 520, 325, 0},
    };
    // Numbers are checked as stretched grey text and labels as plain grey 200 text.
    for (const auto& t : texts) {
        bool shown = t.w ? shows_scaled(t.x, t.y, t.w, t.text)
                         : shows_text(t.x, t.y, t.text, makecol(200, 200, 200));
        EXPECT_TRUE(shown) << t.text << " at " << t.x << "," << t.y;
    }
    struct {
        int sheet, cx, cy, x, y, size;
    } icons[] = {
        {0, 0, 3, 120, 440, 40}, {1, 1, 0, 0, 60, 40},   {1, 2, 0, 0, 120, 40},  {1, 0, 1, 0, 180, 40},
        {1, 1, 1, 0, 240, 40},   {1, 2, 1, 0, 300, 40},  {1, 0, 2, 0, 360, 40},  {1, 0, 0, 520, 60, 40},
        {1, 0, 0, 520, 140, 30}, {1, 0, 0, 530, 150, 30}, {1, 1, 2, 520, 200, 40}, {1, 1, 2, 520, 280, 30},
        {1, 1, 2, 530, 290, 30},
    };
    // Each icon is checked at its inner top-left and bottom-right pixels; the 30-pixel pairs are a
    // repeated icon drawn twice, 10 pixels apart.
    for (const auto& i : icons) {
        EXPECT_EQ(screen_at(i.x + 1, i.y + 1), cell_colour(i.sheet, i.cx, i.cy)) << i.x << "," << i.y;
        EXPECT_EQ(screen_at(i.x + i.size - 1, i.y + i.size - 1), cell_colour(i.sheet, i.cx, i.cy))
            << i.x << "," << i.y;
    }
}

// The upgrade prices follow the levels, then read MAX.
TEST_F(draw_frame, upgrade_prices_show_the_next_level_or_max)
{
    struct {
        int jump, bomb, double_jump;
        const char *jump_price, *bomb_price, *double_price;
    } cases[] = {
        {0, 0, 0, "$5", "$25", "$50"},   {1, 1, 0, "$50", "$50", "$50"},
        {2, 2, 1, "$100", "$100", "MAX"}, {3, 3, 0, "MAX", "$150", "$50"},
        {3, 4, 0, "MAX", "$200", "$50"},  {3, 5, 1, "MAX", "MAX", "MAX"},
    };
    // Jump prices go 5, 50, 100 and then MAX from level 3; bomb prices go 25 up to 200 and then
    // MAX at level 5; double jump reads 50 until owned, then MAX.
    for (const auto& k : cases) {
        jump_level = k.jump, bomb_level = k.bomb, double_jump = k.double_jump;
        draw();
        EXPECT_TRUE(shows_scaled(560, 60, 250, k.jump_price)) << "jump level " << k.jump;
        EXPECT_TRUE(shows_scaled(560, 200, 250, k.bomb_price)) << "bomb level " << k.bomb;
        EXPECT_TRUE(shows_scaled(560, 140, 250, k.double_price)) << "double jump " << k.double_jump;
    }
}

// A pop-up reaching past the screen's top-left corner is drawn cut there.
TEST_F(draw_frame, a_pop_up_past_the_top_left_corner_is_cut_at_the_edges)
{
    // With half 8 at scale 1, the 16-pixel pop-up centred at (2, 2) would span -6 to 9, so only
    // columns and rows 0 to 9 are on screen.
    popup_life = 40, popup_x = 2, popup_y = 2, popup_half = 8, popup_scale = itofix(1);
    clear_to_color(popup_bmp, makecol(1, 2, 3));
    draw();
    EXPECT_EQ(screen_at(0, 0), makecol(1, 2, 3));
    EXPECT_EQ(screen_at(9, 9), makecol(1, 2, 3));
    EXPECT_NE(screen_at(11, 11), makecol(1, 2, 3));
}
