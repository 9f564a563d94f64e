// The room generator: what must hold for every seed, the draws it takes, its
// console lines, and the goal rooms that start the story's next stage.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "draws.h"
#include "generator.h"
#include "room.h"
#include "story_fixture.h"

using generator = game_test;

// The generator writes its progress lines; most tests only need the room.
static void generate_quietly(int c)
{
    fflush(stdout);
    int saved = dup(1), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    generate_level(c);
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null);
}

static int count_tiles(int code)
{
    int n = 0;
    for (auto& col : room_map)
        for (unsigned char c : col) n += c == code;
    return n;
}

static bool in_open_span(int x, int y)
{
    for (int s = 0; s < 4; s++) {
        if (!exits[s].open) continue;
        for (int i = exits[s].start; i <= exits[s].end; i++)
            if (&side_cell(s, i) == &room_map[x][y]) return true;
    }
    return false;
}

static bool stands(int code)
{
    return code == TILE_WALL || code == TILE_PLATFORM || code == TILE_THREAD;
}

static bool on_world_border(int side)
{
    return (side == SIDE_TOP && room_y == 0) || (side == SIDE_RIGHT && room_x == 9) ||
           (side == SIDE_BOTTOM && room_y == 9) || (side == SIDE_LEFT && room_x == 0);
}

struct rules {
    bool gates, spikes, threads;
};

// What each stage's rules can put into a room of difficulty c.
static rules possible(int stage, int c)
{
    if (stage == 1)
        return {(c >= 7 && c <= 19) || (c >= 41 && c <= 99), c >= 22 && c <= 39,
                (c >= 16 && c <= 29) || (c >= 30 && c < 50)};
    if (stage == 2)
        return {c >= 9 && c <= 19, c >= 6 && c <= 34, (c >= 7 && c < 18) || c >= 26};
    return {(c >= 4 && c <= 13) || c >= 16, c >= 6, false};
}

// A room of the given stage at a random place that is not the goal, with a
// random entry and bomb state; then the invariants of every generated room.
static void check_room(int stage, int c, unsigned seed, std::mt19937& pick)
{
    reset_game();
    story_stage = stage;
    if (stage == 2) goal_x = goal_y = 0;
    if (stage == 3) goal_x = goal_y = 5, last_goal_x = last_goal_y = 1;
    do {
        room_x = int(pick() % 10);
        room_y = int(pick() % 10);
    } while ((room_x == goal_x && room_y == goal_y) ||
             (stage == 3 && room_x == last_goal_x && room_y == last_goal_y));
    entry_side = int(pick() % 4);
    entry_start = int(pick() % 7) + 1;
    entry_end = entry_start + 1 + int(pick() % (8 - entry_start));
    bomb_level = int(pick() % 6);
    extra_bombs = int(pick() % 3);
    button_exists = 1;
    int old_goal_x = goal_x, old_goal_y = goal_y;
    srand(seed);
    generate_quietly(c);

    std::string where = "stage " + std::to_string(stage) + " c " + std::to_string(c) + " seed " +
                        std::to_string(seed);
    ASSERT_EQ(story_stage, stage) << where;
    EXPECT_EQ(bombs, (bomb_level - 2 < 1 ? 1 : bomb_level - 2) + extra_bombs) << where;
    EXPECT_EQ(button_pressed, 0);
    for (int s = 0; s < 4; s++) {
        EXPECT_GE(exits[s].start, 1) << where;
        EXPECT_LT(exits[s].start, exits[s].end) << where;
        EXPECT_LE(exits[s].end, 8) << where;
        if (s == entry_side) {
            EXPECT_EQ(exits[s].open, 1) << where;
            EXPECT_EQ(exits[s].start, entry_start) << where;
            EXPECT_EQ(exits[s].end, entry_end) << where;
        } else if (on_world_border(s)) {
            EXPECT_EQ(exits[s].open, 0) << where << " side " << s;
        } else if (stage == 2) {
            EXPECT_EQ(exits[s].open, 1) << where << " side " << s;
        }
    }
    for (int x = 0; x < 10; x++)
        for (int y = 0; y < 10; y++) {
            bool border = x == 0 || x == 9 || y == 0 || y == 9;
            int code = room_map[x][y];
            // The chase's platform rows may reach the right border column,
            // replacing its wall under a cell that is not wall; a row gate
            // may then run over that platform.
            bool chase_platform = stage == 3 && x == 9 && y > 0 &&
                                  (code == TILE_PLATFORM || code == TILE_GATE) &&
                                  room_map[9][y - 1] != TILE_WALL;
            EXPECT_TRUE(!border || in_open_span(x, y) || chase_platform || code == TILE_WALL)
                << where << " border cell " << x << "," << y << " holds " << code;
            bool inner = x >= 1 && x <= 8;
            EXPECT_TRUE(code != TILE_THREAD || !inner || room_map[x - 1][y] == TILE_THREAD ||
                        room_map[x + 1][y] == TILE_THREAD)
                << where << " lone thread " << x << "," << y;
            EXPECT_FALSE(y <= 8 && code == TILE_EMPTY && stands(room_map[x][y + 1]))
                << where << " no coin at " << x << "," << y;
            EXPECT_TRUE(code != TILE_COIN || (y <= 8 && stands(room_map[x][y + 1])))
                << where << " coin " << x << "," << y;
        }
    int buttons = count_tiles(TILE_BUTTON);
    EXPECT_LE(buttons, 1) << where;
    EXPECT_EQ(button_exists, buttons) << where;
    if (buttons) {
        EXPECT_GT(count_tiles(TILE_GATE), 0) << where;
        EXPECT_EQ(room_map[button_x][button_y], TILE_BUTTON) << where;
    }
    rules r = possible(stage, c);
    EXPECT_TRUE(r.gates || count_tiles(TILE_GATE) + buttons == 0) << where;
    EXPECT_TRUE(r.spikes || count_tiles(TILE_SPIKES) == 0) << where;
    EXPECT_TRUE(r.threads || count_tiles(TILE_THREAD) == 0) << where;
    if (stage == 3) {
        EXPECT_EQ(last_goal_x, old_goal_x);
        EXPECT_EQ(last_goal_y, old_goal_y);
        EXPECT_EQ(abs(goal_x - old_goal_x) + abs(goal_y - old_goal_y), 1) << where;
    }
}

TEST_F(generator, every_room_keeps_the_invariants_for_every_seed)
{
    struct {
        int stage;
        std::vector<int> cs;
    } cases[] = {
        {1, {1, 5, 8, 12, 20, 21, 30, 41, 61, 100}},
        {2, {1, 4, 5, 6, 9, 16, 18, 19, 21, 26, 30, 31, 35, 50}},
        {3, {1, 4, 6, 10, 11, 13, 16, 18, 41, 61}},
    };
    std::mt19937 pick(7);
    for (const auto& k : cases)
        for (int c : k.cs)
            for (unsigned seed = 1; seed <= 150; seed++) check_room(k.stage, c, seed, pick);
}

// Room (0, 0) of stage 1 entered from the right: three sides draw their
// openings (three draws each), then the fill draws.
static void first_stage_room()
{
    story_stage = 1;
    room_x = room_y = 0;
    entry_side = SIDE_RIGHT;
    entry_start = 2;
    entry_end = 5;
}

// A room of each stage whose openings take a fixed number of draws: stage 1
// as above; stage 2 at (4, 4), where every side opens without a draw (two
// span draws each); stage 3 at (0, 0) entered from below, so the top is
// closed and the bottom shaft is open.
static void stage_room(int stage)
{
    first_stage_room();
    story_stage = stage;
    if (stage == 2) {
        goal_x = goal_y = 0;
        room_x = room_y = 4;
    }
    if (stage == 3) entry_side = SIDE_BOTTOM;
}

TEST_F(generator, rooms_without_gates_take_an_exact_number_of_draws)
{
    struct {
        int stage, c, draws;
    } cases[] = {
        {1, 1, 9 + 3},               // one horizontal wall block
        {1, 5, 9 + 15 + 15},         // five blocks and five platforms
        {1, 20, 9 + 9 + 6 + 8},      // platforms, threads, spike chances
        {1, 30, 9 + 200 + 9 + 6 + 8},  // 100 cells cleared
        {1, 100, 9 + 70 + 9},        // 35 cells cleared, platforms only
        {2, 30, 6 + 24 + 8},         // all sides open without a draw
        {2, 35, 6 + 18 + 24},        // nine single walls
        {2, 50, 6 + 48 + 24},        // 24 single walls
    };
    for (const auto& k : cases)
        for (unsigned seed : {3u, 77u, 1234u}) {
            reset_game();
            stage_room(k.stage);
            EXPECT_EQ(draws_taken(seed, [&] { generate_quietly(k.c); }), k.draws)
                << "stage " << k.stage << " c " << k.c << " seed " << seed;
            EXPECT_EQ(count_tiles(TILE_GATE), 0);
        }
}

// The button's tries as the finish takes them, replayed on the finished room:
// one draw a try, x = r % 8 + 1; a column with an empty cell on a wall or a
// platform in rows 0 to 8 ends them (the button's cell and the coins were
// empty then); 30 at most; none in a room without gates.
static int button_tries(const std::vector<int>& r, int first)
{
    if (count_tiles(TILE_GATE) == 0) return 0;
    for (int t = 0; t < 30; t++) {
        int x = r[first + t] % 8 + 1;
        for (int y = 0; y <= 8; y++) {
            int here = room_map[x][y], below = room_map[x][y + 1];
            bool was_empty = here == TILE_EMPTY || here == TILE_COIN || here == TILE_BUTTON;
            if (was_empty && (below == TILE_WALL || below == TILE_PLATFORM)) return t + 1;
        }
    }
    return 30;
}

// Each rule at both ends of its range of c. The draws before the finish are
// counted by hand from the rules: stage 1 and 3 rooms draw 9 for their
// openings, stage 2 rooms 6, stage 3 one more for the goal's move; the
// button's tries come on top.
TEST_F(generator, each_rule_takes_its_draws_up_to_the_ends_of_its_range)
{
    struct {
        int stage, c, fill;
    } cases[] = {
        {1, 3, 9 + 9},                     // three wall blocks
        {1, 4, 9 + 12 + 18},               // four blocks, six platforms
        {1, 6, 9 + 12},                    // no blocks from 6: four platforms
        {1, 7, 9 + 9 + 5},                 // three platforms; the chunk and its gate
        {1, 9, 9 + 3 + 5},                 // the last single platform
        {1, 10, 9 + 5},                    // the chunk alone
        {1, 13, 9 + 5 + 9},                // three more platforms from 13
        {1, 15, 9 + 5 + 9},
        {1, 16, 9 + 5 + 6},                // two threads from 16
        {1, 19, 9 + 5 + 6},                // up to 19
        {1, 29, 9 + 9 + 6 + 8},
        {1, 39, 9 + 182 + 9 + 6 + 8},      // 91 cells cleared, spike chances up to 39
        {1, 40, 9 + 180 + 9 + 6},
        {1, 41, 9 + 178 + 9 + 6 + 5},      // the gate column from 41
        {1, 49, 9 + 162 + 9 + 6 + 5},      // threads below 50
        {1, 50, 9 + 160 + 9 + 5},
        {1, 60, 9 + 140 + 9 + 5},
        {1, 61, 9 + 138 + 9 + 6},          // and the gate row from 61
        {1, 99, 9 + 70 + 9 + 6},
        {2, 4, 6 + 12},                    // four rows
        {2, 6, 6 + 12 + 8},                // spike chances from 6
        {2, 9, 6 + 12 + 4 + 8},            // the gate from 9
        {2, 16, 6 + 12 + 4 + 24 + 8},      // column walls from 16
        {2, 17, 6 + 12 + 4 + 24 + 8},      // the last rows at 17
        {2, 18, 6 + 4 + 24 + 8},
        {2, 19, 6 + 4 + 24 + 8},           // the last gate at 19
        {2, 20, 6 + 24 + 8},
        {2, 21, 6 + 24 + 24 + 8},          // row walls from 21
        {2, 26, 6 + 24 + 24 + 24 + 8},     // platform or thread rows from 26
        {2, 29, 6 + 24 + 24 + 24 + 8},
        {2, 31, 6 + 18 + 24 + 8},          // single walls from 31
        {2, 34, 6 + 18 + 24 + 8},          // the last spike chances at 34
        {2, 49, 6 + 18 + 24},
        {3, 3, 10 + 15},                   // the bottom shaft's five platforms
        {3, 4, 10 + 15 + 4},               // the gate from 4
        {3, 6, 10 + 15 + 4 + 6},           // c - 3 spiked blocks from 6
        {3, 9, 10 + 15 + 4 + 12},
        {3, 10, 10 + 4 + 14},              // passages from 10, no shafts
        {3, 11, 10 + 4 + 16 + 8},          // four spiked blocks more from 11
        {3, 13, 10 + 4 + 20 + 8 + 31},     // ten platforms from 13
        {3, 14, 10 + 22 + 8 + 31},         // eleven spiked blocks, the last time
        {3, 15, 10 + 8 + 31},
        {3, 16, 10 + 4 + 8 + 31 + 3},      // the drawn centre and a gate column from 16
        {3, 40, 10 + 4 + 8 + 31 + 3},
        {3, 41, 10 + 4 + 8 + 31 + 6},      // a second one from 41
        {3, 61, 10 + 4 + 8 + 31 + 9},      // and a gate row from 61
    };
    for (const auto& k : cases)
        for (unsigned seed : {3u, 77u, 1234u}) {
            reset_game();
            stage_room(k.stage);
            int taken = draws_taken(seed, [&] { generate_quietly(k.c); });
            std::vector<int> r = seeded_draws(seed, k.fill + 30);
            EXPECT_EQ(taken, k.fill + button_tries(r, k.fill))
                << "stage " << k.stage << " c " << k.c << " seed " << seed;
        }
}

// Stage 1 lays 10 - c random platforms at c = 4 to 9, after the c wall blocks
// of c < 6. Replayed here on the hollowed interior: a block takes y, x0, x1
// and fills the row; a platform takes y = r % 7 + 2, x0 = r % 4 + 2,
// x1 = x0 + r % 3 + 1 in that order and covers each cell of the row whose
// upper neighbour holds no wall, platform or thread. The chunk of c >= 7
// comes later and may cover its own columns, which are left out.
TEST_F(generator, stage_one_platforms_lie_where_their_draws_put_them)
{
    for (int c = 4; c <= 9; c++)
        for (unsigned seed : {5u, 61u, 808u, 4242u}) {
            reset_game();
            first_stage_room();
            srand(seed);
            generate_quietly(c);
            std::vector<int> r = seeded_draws(seed, 60);
            int i = 9;  // after the openings
            int expected[10][10] = {};
            for (int b = 0; b < (c < 6 ? c : 0); b++, i += 3) {
                int y = r[i] % 7 + 2, x0 = r[i + 1] % 4 + 2, x1 = x0 + r[i + 2] % 3 + 1;
                for (int x = x0; x <= x1; x++) expected[x][y] = TILE_WALL;
            }
            for (int p = 0; p < 10 - c; p++, i += 3) {
                int y = r[i] % 7 + 2, x0 = r[i + 1] % 4 + 2, x1 = x0 + r[i + 2] % 3 + 1;
                for (int x = x0; x <= x1; x++)
                    if (expected[x][y - 1] == TILE_EMPTY) expected[x][y] = TILE_PLATFORM;
            }
            int chunk_x0 = 10, chunk_x1 = 10;
            if (c >= 7) {
                int size = c - 6;
                chunk_x0 = r[i] % (8 - size) + 1;
                chunk_x1 = chunk_x0 + r[i + 2] % size + 1;
            }
            for (int x = 1; x <= 8; x++)
                for (int y = 1; y <= 8; y++) {
                    if (x >= chunk_x0 && x <= chunk_x1) continue;
                    int code = room_map[x][y];
                    EXPECT_EQ(code == TILE_PLATFORM || code == TILE_WALL ? code : TILE_EMPTY,
                              expected[x][y])
                        << "c " << c << " seed " << seed << " cell " << x << "," << y;
                }
        }
}

// Every line the generator writes, byte for byte: the head of every call,
// the steps of a normal room, and each stage rule's line at the ends of its
// range of c. The chunk line shows size c - 6 and the block's corners from
// its four draws, with size lowered to 5 for them.
TEST_F(generator, every_progress_line_is_written_where_its_rule_runs)
{
    const std::string head = "\nGenerating level...\nCalculating exits...\n";
    const std::string steps = "Cleaning up\nDrawing exits\n\n";
    struct {
        int stage, c;
        const char* before;
        int chunk_at;  // index of the chunk's first draw, or -1
        const char* after;
    } cases[] = {
        {1, 1, "Hollowing\nAdding horizontal blocks\n", -1, ""},
        {1, 4, "Hollowing\nAdding horizontal blocks\nAdding platforms\n", -1, ""},
        {1, 6, "Hollowing\nAdding platforms\n", -1, ""},
        {1, 9, "Hollowing\nAdding platforms\n", 9 + 3, ""},
        {1, 10, "Hollowing\n", 9, ""},
        {1, 13, "Hollowing\n", 9, "Adding platforms\n"},
        {1, 15, "Hollowing\n", 9, "Adding platforms\n"},
        {1, 16, "Hollowing\n", 9, "Adding threads\n"},
        {1, 19, "Hollowing\n", 9, "Adding threads\n"},
        {1, 20, "Hollowing\n", -1, ""},
        {1, 29, "Hollowing\n", -1, ""},
        {1, 30, "", -1, ""},
        {2, 1, "Hollowing\n", -1, ""},
        {2, 40, "Hollowing\n", -1, ""},
        {3, 5, "", -1, ""},
    };
    const unsigned seed = 31;
    std::vector<int> r = seeded_draws(seed, 20);
    for (const auto& k : cases) {
        reset_game();
        stage_room(k.stage);
        std::string expected = head + steps + k.before;
        if (k.chunk_at >= 0) {
            int size = k.c - 6, s = std::min(size, 5), i = k.chunk_at;
            int x0 = r[i] % (8 - s) + 1, y0 = r[i + 1] % (8 - s) + 1;
            int w = r[i + 2] % s + 1, h = r[i + 3] % s + 1;
            char line[96];
            snprintf(line, sizeof line, "Adding size %i chunk, dimensions: [ %i , %i ] [ %i , %i ]\n",
                     size, x0, y0, x0 + w, y0 + h);
            expected += line;
        }
        expected += k.after;
        testing::internal::CaptureStdout();
        srand(seed);
        generate_level(k.c);
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected) << "stage " << k.stage << " c " << k.c;
    }
    // A goal room writes the head only.
    reset_game();
    room_x = room_y = 9;
    testing::internal::CaptureStdout();
    generate_level(3);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), head);
}

// Stage 1 at c = 8: the exits, two platforms, the chunk and its gate draw,
// then one draw per button try, at most 30, and none without a gate.
TEST_F(generator, the_button_takes_one_draw_per_try_and_gives_up_after_thirty)
{
    int with_button = 0;
    for (unsigned seed = 1; seed <= 400; seed++) {
        reset_game();
        first_stage_room();
        int taken = draws_taken(seed, [] { generate_quietly(8); });
        int tries = taken - (9 + 6 + 5);
        bool gated = count_tiles(TILE_GATE) > 0;
        ASSERT_GE(tries, 0) << seed;
        ASSERT_LE(tries, 30) << seed;
        EXPECT_TRUE(gated || tries == 0) << seed;
        EXPECT_TRUE(!gated || button_exists || tries == 30) << seed;
        if (button_exists) {
            with_button++;
            std::vector<int> r = seeded_draws(seed, taken);
            EXPECT_EQ(button_x, r[taken - 1] % 8 + 1) << seed;
        }
    }
    EXPECT_GT(with_button, 0);
}

TEST_F(generator, openings_and_the_first_block_come_from_the_draws_in_order)
{
    for (unsigned seed : {1u, 42u, 999u}) {
        reset_game();
        first_stage_room();
        srand(seed);
        generate_quietly(1);
        std::vector<int> r = seeded_draws(seed, 12);
        const int sides[3] = {SIDE_TOP, SIDE_BOTTOM, SIDE_LEFT};
        for (int i = 0; i < 3; i++) {
            int s = sides[i], start = r[3 * i + 1] % 7 + 1;
            int end = std::min(8, start + 1 + r[3 * i + 2] % (10 - start));
            EXPECT_EQ(exits[s].open, s == SIDE_BOTTOM ? r[3 * i] % 2 : 0) << seed << " side " << s;
            EXPECT_EQ(exits[s].start, start) << seed << " side " << s;
            EXPECT_EQ(exits[s].end, end) << seed << " side " << s;
        }
        EXPECT_EQ(exits[SIDE_RIGHT].open, 1);
        int y = r[9] % 7 + 2, x0 = r[10] % 4 + 2, x1 = x0 + r[11] % 3 + 1;
        for (int x = 1; x <= 8; x++)
            EXPECT_EQ(room_map[x][y] == TILE_WALL, x >= x0 && x <= x1) << seed << " x " << x;
        // The border less the right and bottom openings, plus the block.
        const exit_span& bottom = exits[SIDE_BOTTOM];
        int carved = 4 + (bottom.open ? bottom.end - bottom.start + 1 : 0);
        EXPECT_EQ(count_tiles(TILE_WALL), 36 - carved + (x1 - x0 + 1)) << seed;
    }
}

TEST_F(generator, the_stage_one_room_at_c_8_writes_its_progress_lines)
{
    const unsigned seed = 2024;
    first_stage_room();
    std::vector<int> r = seeded_draws(seed, 19);
    int x0 = r[15] % 6 + 1, y0 = r[16] % 6 + 1, w = r[17] % 2 + 1, h = r[18] % 2 + 1;
    char chunk[80];
    snprintf(chunk, sizeof chunk, "[ %i , %i ] [ %i , %i ]\n", x0, y0, x0 + w, y0 + h);
    testing::internal::CaptureStdout();
    srand(seed);
    generate_level(8);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string("\nGenerating level...\nCalculating exits...\nCleaning up\nDrawing exits\n\n"
                               "Hollowing\nAdding platforms\nAdding size 2 chunk, dimensions: ") +
                       chunk);
    for (int x = x0; x <= x0 + w; x++)
        for (int y = y0; y <= y0 + h; y++)
            EXPECT_TRUE(room_map[x][y] == TILE_WALL || room_map[x][y] == TILE_GATE) << x << "," << y;
}

TEST_F(generator, the_chunk_line_shows_the_size_before_it_is_lowered)
{
    first_stage_room();
    testing::internal::CaptureStdout();
    srand(5);
    generate_level(12);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    const std::string head = "Hollowing\nAdding size 6 chunk, dimensions: [ ";
    ASSERT_NE(out.find(head), std::string::npos) << out;
    std::string tail = out.substr(out.find(head) + head.size());
    int x0, y0, x1, y1;
    ASSERT_EQ(sscanf(tail.c_str(), "%i , %i ] [ %i , %i ]", &x0, &y0, &x1, &y1), 4) << out;
    EXPECT_LE(x1 - x0, 5);  // the block is at most size 5
    EXPECT_LE(y1 - y0, 5);
    EXPECT_EQ(tail.find('\n'), tail.size() - 1) << "the chunk line is the last";
}

// The bare goal room: every border cell wall except the open spans, the
// interior empty, the bottom span of the given code.
static void expect_bare_room(int bottom_code)
{
    for (int x = 0; x < 10; x++)
        for (int y = 0; y < 10; y++) {
            bool border = x == 0 || x == 9 || y == 0 || y == 9;
            int expected = !border ? TILE_EMPTY
                           : !in_open_span(x, y) ? TILE_WALL
                           : y == 9 ? bottom_code
                                    : TILE_EMPTY;
            EXPECT_EQ(room_map[x][y], expected) << x << "," << y;
        }
}

struct goal_case {
    int stage, room_x, room_y, entry_side;
    int open[4];
    int bottom_code;
};

TEST_F(generator, entering_the_goal_starts_the_next_stage_in_a_bare_room)
{
    const goal_case cases[] = {
        {1, 9, 9, SIDE_LEFT, {1, 0, 0, 1}, TILE_EMPTY},       // the first goal, from the left
        {2, 0, 0, SIDE_RIGHT, {0, 1, 1, 0}, TILE_PLATFORM},   // back home, from the right
        {3, 5, 5, SIDE_BOTTOM, {0, 0, 1, 0}, TILE_PLATFORM},  // the ending, from below
        {3, 4, 4, SIDE_TOP, {1, 0, 0, 0}, TILE_PLATFORM},     // the room the goal just left
    };
    for (const goal_case& k : cases) {
        reset_game();
        story_stage = k.stage;
        goal_x = k.stage == 1 ? 9 : k.stage == 2 ? 0 : 5;
        goal_y = goal_x;
        last_goal_x = last_goal_y = 4;
        room_x = k.room_x;
        room_y = k.room_y;
        entry_side = k.entry_side;
        entry_start = 3;
        entry_end = 6;
        cutscene_phase = cutscene_tick = 7;
        button_exists = 1, button_x = 4, button_y = 2;
        clear_to_color(overlay_bmp, makecol(1, 2, 3));
        EXPECT_EQ(draws_taken(11, [] { generate_quietly(5); }), 6) << k.stage;
        EXPECT_EQ(story_stage, k.stage + 1);
        EXPECT_EQ(cutscene, 1);
        EXPECT_EQ(cutscene_phase, 0);
        EXPECT_EQ(cutscene_tick, 0);
        for (int s = 0; s < 4; s++) EXPECT_EQ(exits[s].open, k.open[s]) << k.stage << " side " << s;
        EXPECT_EQ(exits[k.entry_side].start, 3);
        EXPECT_EQ(exits[k.entry_side].end, 6);
        expect_bare_room(k.bottom_code);
        EXPECT_EQ(count_tiles(TILE_COIN) + count_tiles(TILE_BUTTON), 0);
        EXPECT_EQ(button_exists, 1);
        EXPECT_EQ(button_x, 4);
        EXPECT_EQ(button_y, 2);
        EXPECT_EQ(getpixel(overlay_bmp, 0, 0), makecol(255, 0, 255));
        EXPECT_EQ(getpixel(overlay_bmp, 399, 399), makecol(255, 0, 255));
        EXPECT_EQ(goal_x, k.stage == 1 ? 9 : k.stage == 2 ? 0 : 5) << "the goal does not move";
    }
}

TEST_F(generator, the_chased_goal_is_held_at_the_world_border)
{
    // The first draw after the nine of the openings is the goal's move.
    unsigned seed = 1;
    while (seeded_draws(seed, 10)[9] % 4 != 1) seed++;
    story_stage = 3;
    goal_x = 9;
    goal_y = 4;
    last_goal_x = last_goal_y = 0;
    room_x = room_y = 2;
    entry_side = SIDE_LEFT;
    srand(seed);
    generate_quietly(20);
    EXPECT_EQ(goal_x, 9);
    EXPECT_EQ(goal_y, 4);
    EXPECT_EQ(last_goal_x, 9);
    EXPECT_EQ(last_goal_y, 4);
}

TEST_F(generator, a_fourth_stage_goal_room_changes_nothing_but_the_stage)
{
    story_stage = 4;
    room_x = room_y = goal_x = goal_y = 3;
    room_map[2][2] = TILE_COIN;
    exits[0] = {1, 2, 5};
    EXPECT_EQ(draws_taken(9, [] { generate_quietly(1); }), 0);
    EXPECT_EQ(story_stage, 5);
    EXPECT_EQ(cutscene, 1);
    EXPECT_EQ(room_map[2][2], TILE_COIN);
    EXPECT_EQ(exits[0].start, 2);
}
