// Operations on the room grid: fills, platforms and threads beside blocking
// tiles, spikes by story stage, gate runs, the first coin, the bomb blast.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "room.h"
#include "story_fixture.h"

using room_ops = game_test;

static const char tile_letters[] = ".WGPTSCB";  // by tile code

static int code_of(char c)
{
    return int(strchr(tile_letters, c) - tile_letters);
}

// Column x, rows 0 to 9, as letters; and back.
static void set_column(int x, const std::string& cells)
{
    for (int y = 0; y < 10; y++) room_map[x][y] = code_of(cells[y]);
}

static std::string column(int x)
{
    std::string s;
    for (int y = 0; y < 10; y++) s += tile_letters[room_map[x][y]];
    return s;
}

static void set_row(int y, const std::string& cells)
{
    for (int x = 0; x < 10; x++) room_map[x][y] = code_of(cells[x]);
}

static std::string row(int y)
{
    std::string s;
    for (int x = 0; x < 10; x++) s += tile_letters[room_map[x][y]];
    return s;
}

static void fill_room(int code)
{
    memset(room_map, code, sizeof room_map);
}

static int count_tiles(int code)
{
    int n = 0;
    for (auto& col : room_map)
        for (unsigned char c : col) n += c == code;
    return n;
}

TEST_F(room_ops, fills_include_both_ends_and_an_inverted_range_is_empty)
{
    fill_column(2, 3, 5, TILE_WALL);
    EXPECT_EQ(column(2), "...WWW....");
    fill_row(7, 8, 9, TILE_COIN);
    EXPECT_EQ(row(7), "........CC");
    fill_rect(4, 1, 5, 2, TILE_GATE);
    EXPECT_EQ(column(4), ".GG.......");
    EXPECT_EQ(column(5), ".GG.......");
    EXPECT_EQ(count_tiles(TILE_GATE), 4);
    fill_column(0, 5, 4, TILE_WALL);
    fill_row(0, 3, 2, TILE_WALL);
    fill_rect(3, 3, 2, 2, TILE_WALL);
    EXPECT_EQ(count_tiles(TILE_WALL), 3);
}

// Each case: the column before (rows 0 to 9), then after a scan from the top
// (or left) and after one from the bottom (or right). Run on a column and on
// a row, which share the rule.
TEST_F(room_ops, gate_runs_from_either_end)
{
    struct {
        const char* before;
        const char* forward;
        const char* backward;
    } cases[] = {
        {"W........W", "WGGGGGGGGW", "WGGGGGGGGW"},  // walled at both ends
        {".........W", ".GGGGGGGGW", "GGGGGGGGGW"},  // open at position 0
        {"W.........", "W.........", "WGGGGGGGGG"},  // open at position 9
        {"W.W..W.WWW", "W.W..W.WWW", "W.W..W.WWW"},  // first runs of one cell
        {"..........", "..........", "GGGGGGGGGG"},  // no wall at all
        {"WWWWWWWWWW", "WWWWWWWWWW", "WWWWWWWWWW"},  // nothing to gate
        {"WPTSCB...W", "WGGGGGGGGW", "WGGGGGGGGW"},  // every non-wall code is gated
        {"WW..WWWWWW", "WWGGWWWWWW", "WWGGWWWWWW"},  // a run of two
        {"W.WWWWWWW.", "W.WWWWWWW.", "W.WWWWWWW."},  // single cells at both ends
        {"WW...W..WW", "WWGGGW..WW", "WW...WGGWW"},  // each end finds its own run
    };
    for (const auto& c : cases) {
        for (int from_end = 0; from_end < 2; from_end++) {
            const char* expected = from_end ? c.backward : c.forward;
            fill_room(TILE_EMPTY);
            set_column(4, c.before);
            add_gate_column(4, from_end);
            EXPECT_EQ(column(4), expected) << c.before << " from end " << from_end;
            EXPECT_EQ(count_tiles(TILE_GATE), int(std::count(expected, expected + 10, 'G')));
            fill_room(TILE_EMPTY);
            set_row(6, c.before);
            add_gate_row(6, from_end);
            EXPECT_EQ(row(6), expected) << c.before << " row from end " << from_end;
        }
    }
}

TEST_F(room_ops, platforms_are_never_laid_under_blocking_tiles)
{
    fill_room(TILE_EMPTY);
    set_row(2, ".WPT.SCGB.");
    set_row(3, "WWWWWWWWWW");
    add_platform_row(3, 0, 9);
    EXPECT_EQ(row(3), "PWWWPPPPPP");  // a wall below an empty cell becomes a platform
    add_platform_row(0, 0, 9);
    EXPECT_EQ(row(0), "..........");
    add_platform_row(5, 6, 5);
    EXPECT_EQ(count_tiles(TILE_PLATFORM), 8);
}

TEST_F(room_ops, threads_need_free_cells_above_and_below)
{
    fill_room(TILE_EMPTY);
    set_row(4, ".W..P.T...");
    set_row(6, "...W..PT..");
    add_thread_row(5, 0, 9);
    EXPECT_EQ(row(5), "T.T..T..TT");
    fill_room(TILE_EMPTY);
    add_thread_row(0, 0, 9);
    add_thread_row(9, 0, 9);
    EXPECT_EQ(count_tiles(TILE_THREAD), 0);
}

TEST_F(room_ops, spikes_follow_the_story_stage)
{
    struct {
        int stage;
        const char* before;
        const char* after;
    } cases[] = {
        {1, ".W..W..W.W", ".W..W..WSW"},  // stage 1: lowest empty cell on a wall
        {1, ".W.W.W.P..", ".W.WSW.P.."},  // the lowest wall-standing cell, above a platform
        {1, ".WWWWWWWWW", ".WWWWWWWWW"},  // only row 0 stands on a wall
        {1, "..P.......", "..P......."},  // a platform does not count in stage 1
        {2, ".W..W..W.W", "SW..W..W.W"},  // stage 2: topmost, row 0 included
        {2, "W..P..W..W", "W.SP..W..W"},  // a platform counts in stage 2
        {2, "WWWWWWWWW.", "WWWWWWWWW."},  // row 9 is never a spike's place
        {3, ".W..W..W.W", ".W..W..W.W"},  // stage 3: never
        {4, ".W..W..W.W", ".W..W..W.W"},
    };
    for (const auto& c : cases) {
        story_stage = c.stage;
        fill_room(TILE_EMPTY);
        set_column(3, c.before);
        add_spike_in_column(3);
        EXPECT_EQ(column(3), c.after) << "stage " << c.stage << " " << c.before;
    }
}

TEST_F(room_ops, spiked_block_needs_an_empty_cell_above_and_row_two_or_lower)
{
    struct {
        int y;
        const char* before;
        const char* after;
    } cases[] = {
        {5, "..........", "....SW...."},
        {5, "....C.....", "....C....."},
        {2, "..........", ".SW......."},
        {1, "..........", ".........."},
        {7, "......W...", "......W..."},
    };
    for (const auto& c : cases) {
        fill_room(TILE_EMPTY);
        set_column(6, c.before);
        add_spiked_block(6, c.y, TILE_WALL);
        EXPECT_EQ(column(6), c.after) << "y " << c.y << " " << c.before;
    }
}

TEST_F(room_ops, pim_goes_to_the_lowest_coin_of_the_leftmost_column_with_one)
{
    struct {
        std::vector<std::pair<int, int>> coins;
        int x, y;
    } cases[] = {
        {{{2, 3}, {2, 7}, {5, 9}}, 22, 70},
        {{{3, 0}, {4, 5}}, 42, 50},
        {{{0, 0}, {9, 1}}, 92, 10},  // row 0 never counts
        {{{0, 9}}, 2, 90},
        {{}, 33, 44},  // no coin: Pim stays
    };
    for (const auto& c : cases) {
        fill_room(TILE_EMPTY);
        for (auto [x, y] : c.coins) room_map[x][y] = TILE_COIN;
        player_x = 33;
        player_y = 44;
        place_on_first_coin();
        EXPECT_EQ(player_x, c.x);
        EXPECT_EQ(player_y, c.y);
        EXPECT_EQ(count_tiles(TILE_COIN), int(c.coins.size()));
    }
}

TEST_F(room_ops, a_level_five_blast_in_the_corner_is_cut_at_the_interior)
{
    fill_room(TILE_WALL);
    bomb_level = 5;
    bomb_x = bomb_y = 1;
    detonate();
    const int expected[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2},
                               {1, 3}, {1, 4}, {2, 2}, {3, 2}, {2, 3}};
    EXPECT_EQ(count_tiles(TILE_COIN), 10);
    for (auto [x, y] : expected) EXPECT_EQ(room_map[x][y], TILE_COIN) << x << "," << y;
}

// The cells each level reaches around a bomb at (5, 5), shown from (2, 2)
// to (8, 8).
TEST_F(room_ops, each_bomb_level_adds_its_ring_of_cells)
{
    const char* blasts[6][7] = {
        {".......", ".......", ".......", ".......", ".......", ".......", "......."},
        {".......", ".......", "...C...", "..CCC..", "...C...", ".......", "......."},
        {".......", ".......", "..CCC..", "..CCC..", "..CCC..", ".......", "......."},
        {".......", "...C...", "..CCC..", ".CCCCC.", "..CCC..", "...C...", "......."},
        {".......", "..CCC..", ".CCCCC.", ".CCCCC.", ".CCCCC.", "..CCC..", "......."},
        {"...C...", "..CCC..", ".CCCCC.", "CCCCCCC", ".CCCCC.", "..CCC..", "...C..."},
    };
    for (int level = 0; level <= 5; level++) {
        fill_room(TILE_WALL);
        bomb_level = level;
        bomb_x = bomb_y = 5;
        detonate();
        for (int y = 0; y < 7; y++) {
            std::string shown;
            for (int x = 0; x < 7; x++) shown += tile_letters[room_map[x + 2][y + 2]] == 'C' ? 'C' : '.';
            EXPECT_EQ(shown, blasts[level][y]) << "level " << level << " row " << y + 2;
        }
        int outside = count_tiles(TILE_COIN);
        for (const char* line : blasts[level]) outside -= int(std::count(line, line + 7, 'C'));
        EXPECT_EQ(outside, 0) << "level " << level;
    }
}

TEST_F(room_ops, a_blast_turns_what_it_reaches_into_coins_but_leaves_gates_and_empty_cells)
{
    fill_room(TILE_WALL);
    set_column(4, "W.GPTSCBWW");
    bomb_level = 5;
    bomb_x = 4;
    bomb_y = 4;
    detonate();
    EXPECT_EQ(column(4), "W.GCCCCCWW");  // row 8 is beyond level 5's reach of 3; row 0 is border
    explode_cell(0, 4);
    explode_cell(9, 4);
    explode_cell(4, 9);
    explode_cell(-1, 4);
    explode_cell(4, 10);
    EXPECT_EQ(room_map[0][4], TILE_WALL);
    EXPECT_EQ(room_map[9][4], TILE_WALL);
    EXPECT_EQ(room_map[4][9], TILE_WALL);
}

TEST_F(room_ops, gates_and_spikes_turn_into_coins_and_spikes_are_found)
{
    fill_room(TILE_EMPTY);
    EXPECT_EQ(room_has_spikes(), 0);
    room_map[9][9] = TILE_SPIKES;
    room_map[0][0] = TILE_GATE;
    room_map[5][5] = TILE_GATE;
    room_map[3][3] = TILE_WALL;
    EXPECT_EQ(room_has_spikes(), 1);
    open_gates();
    EXPECT_EQ(count_tiles(TILE_COIN), 2);
    EXPECT_EQ(count_tiles(TILE_SPIKES), 1);
    spikes_to_coins();
    EXPECT_EQ(count_tiles(TILE_COIN), 3);
    EXPECT_EQ(room_has_spikes(), 0);
    EXPECT_EQ(room_map[3][3], TILE_WALL);
}

TEST_F(room_ops, side_cells_follow_the_table_of_sides)
{
    fill_room(TILE_EMPTY);
    side_cell(SIDE_TOP, 2) = TILE_WALL;
    side_cell(SIDE_RIGHT, 3) = TILE_GATE;
    side_cell(SIDE_BOTTOM, 4) = TILE_COIN;
    side_cell(SIDE_LEFT, 5) = TILE_SPIKES;
    EXPECT_EQ(room_map[2][0], TILE_WALL);
    EXPECT_EQ(room_map[9][3], TILE_GATE);
    EXPECT_EQ(room_map[4][9], TILE_COIN);
    EXPECT_EQ(room_map[0][5], TILE_SPIKES);
}
