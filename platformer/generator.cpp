// Every random value comes from rand(), one draw per statement, so that the
// order of draws (which decides the room a seed gives) is the written order.
#include "generator.h"

#include <cstdio>
#include <cstdlib>

#include "room.h"
#include "state.h"

// How choose_exits treats a side other than the entry: OPEN_NEVER keeps it shut, OPEN_ALWAYS opens
// it, and OPEN_RANDOM opens it on one draw of rand() % 2. A side on the world's edge stays shut
// under every rule.
enum open_rule { OPEN_NEVER, OPEN_ALWAYS, OPEN_RANDOM };

// True when the side faces out of the 10 by 10 grid of rooms (room_x and room_y run 0 to 9), so no
// exit leads out of the world. Any side that is not top, right or bottom is treated as left.
static bool on_world_border(int side)
{
    switch (side) {
    case SIDE_TOP: return room_y < 1;
    case SIDE_RIGHT: return room_x > 8;
    case SIDE_BOTTOM: return room_y > 8;
    default: return room_x < 1;
    }
}

// The entry side reproduces the opening Pim came through; every other side
// draws its span even when it stays closed.
static void choose_exits(open_rule rule)
{
    // A span runs from start to end inclusive along the side. start is 1 to 7, and end comes from
    // start + 1 upward, capped at 8, so every drawn span is at least two cells long and stays off
    // the corners. For example, start 3 draws end 4 to 10, and 9 and 10 both become 8.
    for (int s = 0; s < 4; s++) {
        if (s == entry_side) {
            exits[s] = {1, entry_start, entry_end};
            continue;
        }
        // Only OPEN_RANDOM spends a draw here. The border test comes after that draw, so a side on
        // the border still uses it up, which keeps the sequence the same.
        int open = rule == OPEN_RANDOM ? rand() % 2 : rule == OPEN_ALWAYS;
        if (on_world_border(s)) open = 0;
        int start = rand() % 7 + 1;
        int end = start + 1 + rand() % (10 - start);
        if (end > 8) end = 8;
        exits[s] = {open, start, end};
    }
}

// bottom_code lets the goal room lay a floor across its bottom opening instead of leaving a hole
// there. Every other side is emptied.
static void carve_exits(int bottom_code)
{
    for (int s = 0; s < 4; s++)
        if (exits[s].open)
            for (int i = exits[s].start; i <= exits[s].end; i++)
                side_cell(s, i) = s == SIDE_BOTTOM ? bottom_code : TILE_EMPTY;
}

// Empties the 8 by 8 interior and leaves the border ring (rows and columns 0 and 9), together with
// any exits already cut into it.
static void hollow()
{
    fill_rect(1, 1, 8, 8, TILE_EMPTY);
}

// Draws a row from 2 to 8, a start column from 2 to 5 and a length of two to four cells, so the
// platform ends at column 8 at the latest. add_platform_row may still skip some of its cells.
static void random_platform()
{
    int y = rand() % 7 + 2;
    int x0 = rand() % 4 + 2;
    int x1 = x0 + rand() % 3 + 1;
    add_platform_row(y, x0, x1);
}

// Uses the same ranges as random_platform, but the thread is three or four cells long.
static void random_thread()
{
    int y = rand() % 7 + 2;
    int x0 = rand() % 4 + 2;
    int x1 = x0 + rand() % 2 + 2;
    add_thread_row(y, x0, x1);
}

// Uses the same ranges as random_platform, but lays solid wall and makes none of the neighbour
// checks.
static void horizontal_wall_block()
{
    int y = rand() % 7 + 2;
    int x0 = rand() % 4 + 2;
    int x1 = x0 + rand() % 3 + 1;
    fill_row(y, x0, x1, TILE_WALL);
}

// Draws a wall cell in columns 1 to 8 and rows 2 to 8, with spikes on top. add_spiked_block does
// nothing unless the cell above is empty.
static void random_spiked_block()
{
    int x = rand() % 8 + 1;
    int y = rand() % 7 + 2;
    add_spiked_block(x, y, TILE_WALL);
}

// The last two tests compare the block's height h, not x, with the top span.
static void gate_column_through_block(int x0, int w, int h)
{
    // x lies from x0 to x0 + w - 1. The gate is scanned from the bottom when x is strictly inside
    // the top span; a top span of 3 to 6, for example, does this for x = 4 or 5. The gate is
    // skipped only when x is strictly inside the bottom span and h is strictly inside the top
    // span.
    int x = x0 + rand() % w;
    const exit_span& top = exits[SIDE_TOP];
    const exit_span& bottom = exits[SIDE_BOTTOM];
    int from_bottom = top.start < x && x < top.end;
    if (x <= bottom.start || x >= bottom.end || h <= top.start || h >= top.end)
        add_gate_column(x, from_bottom);
}

// Likewise h, not y, against the left span.
static void gate_row_through_block(int y0, int h)
{
    // The same test turned sideways: y lies from y0 to y0 + h - 1, the scan starts from the right
    // when y is strictly inside the left span, and the gate is skipped when y is strictly inside
    // the right span and h is strictly inside the left span.
    int y = y0 + rand() % h;
    const exit_span& left = exits[SIDE_LEFT];
    const exit_span& right = exits[SIDE_RIGHT];
    int from_right = left.start < y && y < left.end;
    if (y <= right.start || y >= right.end || h <= left.start || h >= left.end)
        add_gate_row(y, from_right);
}

static void fill_stage_1(int c)
{
    // The difficulty bands overlap, so one value of c can run several steps in the written order.
    // For example, c = 8 hollows the room, adds two platforms and then a chunk of size 2.
    if (c < 30) {
        puts("Hollowing");
        hollow();
    }
    if (c < 6) {
        puts("Adding horizontal blocks");
        // Adds one block per point of c, so c = 0 adds none and c = 5 adds five.
        for (int i = 0; i < c; i++) horizontal_wall_block();
    }
    if (c >= 4 && c <= 9) {
        puts("Adding platforms");
        // Fewer platforms come as c rises: six at c = 4, one at c = 9.
        for (int i = 0; i < 10 - c; i++) random_platform();
    }
    if (c >= 7 && c <= 19) {
        // The size is printed before it is capped at 5, so c = 15 prints 9.
        int size = c - 6;
        printf("Adding size %i chunk, dimensions: ", size);
        if (size > 5) size = 5;
        // For size s, x0 and y0 lie in 1 to 8 - s and w and h lie in 1 to s. fill_rect includes
        // both corners, so the chunk is w + 1 by h + 1 cells and never reaches past column or row
        // 8.
        int x0 = rand() % (8 - size) + 1;
        int y0 = rand() % (8 - size) + 1;
        int w = rand() % size + 1;
        int h = rand() % size + 1;
        printf("[ %i , %i ] [ %i , %i ]\n", x0, y0, x0 + w, y0 + h);
        fill_rect(x0, y0, x0 + w, y0 + h, TILE_WALL);
        gate_column_through_block(x0, w, h);
    }
    if (c >= 13 && c <= 15) {
        puts("Adding platforms");
        for (int i = 0; i < 3; i++) random_platform();
    }
    if (c >= 16 && c <= 19) {
        puts("Adding threads");
        for (int i = 0; i < 2; i++) random_thread();
    }
    if (c >= 20 && c <= 29) {
        for (int i = 0; i < 3; i++) random_platform();
        for (int i = 0; i < 2; i++) random_thread();
        // A column gets a spike when rand() % 10 is greater than 30 - c. This never happens at c =
        // 20, because the draw is at most 9, and happens eight times in ten at c = 29. A draw is
        // made for every column either way.
        for (int x = 1; x <= 8; x++)
            if (rand() % 10 > 30 - c) add_spike_in_column(x);
    }
    if (c >= 30) {
        // From c = 30 the walls stay, and up to 100 - n random interior cells are emptied, with
        // repeats allowed: 100 cells at c = 30, falling to 35 from c = 95 on.
        int n = c - 30;
        if (n > 65) n = 65;
        for (int i = 0; i < 100 - n; i++) {
            int y = rand() % 8 + 1;
            int x = rand() % 8 + 1;
            room_map[x][y] = TILE_EMPTY;
        }
        for (int i = 0; i < 3; i++) random_platform();
        // a limits the block drawn below. It is 2 when the room also gets threads (c under 50) and
        // 3 otherwise.
        int a = 3;
        if (c < 50) {
            for (int i = 0; i < 2; i++) random_thread();
            a = 2;
        }
        // x0 and w feed the column gate, and y0 and h feed the row gate, which only comes above c
        // = 60. All four values are drawn either way, and no wall is laid for this block.
        if (c >= 41 && c <= 99) {
            int x0 = rand() % (8 - a) + 1;
            int y0 = rand() % (8 - a) + 1;
            int w = rand() % a + 1;
            int h = rand() % a + 1;
            gate_column_through_block(x0, w, h);
            if (c > 60) gate_row_through_block(y0, h);
        }
        // The spike chance per column falls from nine in ten at c = 30 to none at c = 39.
        if (c < 40)
            for (int x = 1; x <= 8; x++)
                if (rand() % 10 > c - 30) add_spike_in_column(x);
    }
}

static void fill_stage_2(int c)
{
    puts("Hollowing");
    hollow();
    // Rows 2, 4, 6 and 8 each take three draws, whether or not anything is laid. Below c = 5 a
    // platform comes unless r % (c + 1) is 0, so c = 0 lays none and c = 1 lays about half. From c
    // = 5 a platform comes when r % (c - 3) < 3, which is always at c = 5 and 6 and three times in
    // four at c = 7; otherwise a thread is laid.
    if (c < 18)
        for (int y = 2; y <= 8; y += 2) {
            int x0 = rand() % 4 + 2;
            int x1 = x0 + rand() % 3 + 1;
            int r = rand();
            if (c < 5) {
                if (r % (c + 1) != 0) add_platform_row(y, x0, x1);
            } else if (r % (c - 3) < 3) {
                add_platform_row(y, x0, x1);
            } else {
                add_thread_row(y, x0, x1);
            }
        }
    if (c >= 9 && c <= 19) {
        int x = rand() % 6 + 2;
        int y = rand() % 6 + 2;
        int s = rand();
        int t = rand();
        // Picks a column gate one time in k and a row gate otherwise, with k = 3 above c = 15. s %
        // 2 picks the direction of the scan.
        int k = c > 15 ? 3 : 2;
        if (t % k == 0)
            add_gate_column(x, s % 2);
        else
            add_gate_row(y, s % 2);
    }
    if (c >= 16 && c <= 29)
        for (int x = 1; x <= 8; x++) {
            // About half the columns get a wall from row y0 (1 to 4) down to y1, which is one to
            // four rows lower.
            int y0 = rand() % 4 + 1;
            int y1 = y0 + rand() % 4 + 1;
            if (rand() % 2 == 0) fill_column(x, y0, y1, TILE_WALL);
        }
    if (c >= 21 && c <= 29)
        for (int y = 1; y <= 8; y++) {
            int x0 = rand() % 4 + 1;
            int x1 = x0 + rand() % 4 + 1;
            int k = c < 26 ? 3 : 2;
            if (rand() % k == 0) fill_row(y, x0, x1, TILE_WALL);
        }
    if (c >= 31) {
        // Makes 9 or 24 draws of a wall cell in columns 1 to 7 and rows 1 to 4. The same cell may
        // be drawn twice.
        int walls = c <= 49 ? 9 : 24;
        for (int i = 0; i < walls; i++) {
            int x = rand() % 7 + 1;
            int y = rand() % 4 + 1;
            room_map[x][y] = TILE_WALL;
        }
    }
    if (c >= 26)
        for (int y = 1; y <= 8; y++) {
            int x0 = rand() % 4 + 2;
            // u is drawn before t, and x1 is worked out only after both, which keeps the order of
            // draws.
            int u = rand();
            int t = rand();
            int x1 = x0 + u % 3 + 1;
            if (t % 2 == 0)
                add_platform_row(y, x0, x1);
            else
                add_thread_row(y, x0, x1);
        }
    // add_spike_in_column acts only in stages 1 and 2, so here it puts each spike on the topmost
    // floor of its column.
    if (c >= 6 && c <= 34)
        for (int x = 1; x <= 8; x++)
            if (rand() % 6 == 0) add_spike_in_column(x);
}

// Empties the cells reaching depth into the room from an open side: the top
// and left passages are depth + 1 cells deep, the bottom and right ones depth.
static void carve_side(int side, int depth)
{
    // The top and bottom passages are widened along their spans. The side passages cover full
    // columns 0 to depth, or 10 - depth to 9.
    const exit_span& e = exits[side];
    if (!e.open) return;
    switch (side) {
    case SIDE_TOP: fill_rect(e.start, 0, e.end, depth, TILE_EMPTY); break;
    case SIDE_BOTTOM: fill_rect(e.start, 10 - depth, e.end, 9, TILE_EMPTY); break;
    case SIDE_LEFT: fill_rect(0, e.start, depth, e.end, TILE_EMPTY); break;
    default: fill_rect(10 - depth, e.start, 9, e.end, TILE_EMPTY); break;
    }
}

// Five platforms inside the top or bottom shaft of an open side.
static void shaft_platforms(int side)
{
    const exit_span& e = exits[side];
    if (!e.open) return;
    for (int i = 0; i < 5; i++) {
        // x0 lies from start to end - 1 and x1 from x0 to end - 1. y is 1 to 4 in the top shaft
        // and 6 to 9 in the bottom one.
        int x0 = e.start + rand() % (e.end - e.start);
        int y = side == SIDE_TOP ? rand() % 4 + 1 : 9 - rand() % 4;
        int x1 = x0 + rand() % (e.end - x0);
        add_platform_row(y, x0, x1);
    }
}

static void move_chased_goal()
{
    // Moves the goal one room in a random direction and keeps it inside the 10 by 10 world, so at
    // an edge it may stay where it was. The old place is kept because generate_level in stage 3
    // also treats it as the goal.
    int d = rand() % 4;
    last_goal_x = goal_x;
    last_goal_y = goal_y;
    if (d == 0) goal_y--;
    if (d == 1) goal_x++;
    if (d == 2) goal_y++;
    if (d == 3) goal_x--;
    if (goal_x < 0) goal_x = 0;
    if (goal_x > 9) goal_x = 9;
    if (goal_y < 0) goal_y = 0;
    if (goal_y > 9) goal_y = 9;
}

static void gate_column_at_random()
{
    // Lays a column gate in columns 2 to 7, scanned from the bottom when the third draw is odd.
    int x = rand() % 6 + 2;
    rand();  // drawn and not used
    int s = rand();
    add_gate_column(x, s % 2);
}

static void fill_stage_3(int c)
{
    static const int passage_order[4] = {SIDE_TOP, SIDE_BOTTOM, SIDE_LEFT, SIDE_RIGHT};
    // The goal moves before any other draw for this room is made.
    move_chased_goal();
    // At low c, the top and bottom get deep shafts with five platforms each, and the sides get
    // passages five cells in.
    if (c < 10) {
        carve_side(SIDE_TOP, 5);
        shaft_platforms(SIDE_TOP);
        carve_side(SIDE_BOTTOM, 5);
        shaft_platforms(SIDE_BOTTOM);
        carve_side(SIDE_LEFT, 5);
        carve_side(SIDE_RIGHT, 5);
    }
    if (c >= 4 && c <= 13) {
        int x = rand() % 6 + 2;
        int y = rand() % 6 + 2;
        int s = rand() % 2;
        int t = rand();
        if (t % 2 == 0)
            add_gate_column(x, s);
        else
            add_gate_row(y, s);
    }
    if (c >= 6 && c <= 14)
        for (int i = 0; i < c - 3; i++) random_spiked_block();
    if (c >= 10) {
        // a shrinks the passages and sets the open middle. c = 10 gives a = 2 and an empty square
        // from 2 to 7, and c = 18 gives a = 4 and a square from 4 to 5. From c = 16 on, each edge
        // of the square moves out by zero to two cells.
        int a = c <= 12 ? 2 : c <= 17 ? 3 : 4;
        for (int side : passage_order) carve_side(side, a);
        if (c < 16) {
            fill_rect(a, a, 9 - a, 9 - a, TILE_EMPTY);
        } else {
            int x0 = a - rand() % 3;
            int y0 = a - rand() % 3;
            int x1 = 9 - a + rand() % 3;
            int y1 = 9 - a + rand() % 3;
            fill_rect(x0, y0, x1, y1, TILE_EMPTY);
        }
    }
    if (c >= 11)
        for (int i = 0; i < 4; i++) random_spiked_block();
    if (c >= 13) {
        // p picks the set of rows: 0 gives rows 0, 2, 4 and 6, and 1 gives rows 1, 3, 5 and 7.
        // add_platform_row refuses row 0.
        int p = rand() % 2;
        for (int i = 0; i < 10; i++) {
            int x0 = rand() % 9 + 1;
            int y = p + 2 * (rand() % 4);
            int x1 = x0 + rand() % (10 - x0);
            add_platform_row(y, x0, x1);
        }
    }
    if (c >= 16) gate_column_at_random();
    if (c >= 41) gate_column_at_random();
    if (c >= 61) {
        rand();  // drawn and not used
        int y = rand() % 6 + 2;
        int s = rand();
        add_gate_row(y, s % 2);
    }
}

static bool stands_on(int code, bool thread_too)
{
    // thread_too lets coins sit on threads, while a button needs a wall or platform under it.
    return code == TILE_WALL || code == TILE_PLATFORM || (thread_too && code == TILE_THREAD);
}

// Lone threads go, a room with gates gets its button, every free standing
// place a coin.
static void finish_room()
{
    button_exists = 0;
    bool has_gate = false;
    for (int x = 0; x < ROOM_SIZE; x++)
        for (int y = 0; y < ROOM_SIZE; y++) {
            if (room_map[x][y] == TILE_GATE) has_gate = true;
            // Columns 0 and 9 are left out so that both neighbours exist. A thread with another
            // thread on either side stays.
            if (x >= 1 && x <= 8 && room_map[x][y] == TILE_THREAD &&
                room_map[x - 1][y] != TILE_THREAD && room_map[x + 1][y] != TILE_THREAD)
                room_map[x][y] = TILE_EMPTY;
        }
    // Up to 30 random columns are tried while the room has a gate. In each column the topmost
    // empty cell over a wall or platform takes the button.
    for (int tries = 0; has_gate && !button_exists && tries < 30; tries++) {
        int x = rand() % 8 + 1;
        for (int y = 0; y <= 8; y++)
            if (room_map[x][y] == TILE_EMPTY && stands_on(room_map[x][y + 1], false)) {
                room_map[x][y] = TILE_BUTTON;
                button_exists = 1;
                button_x = x;
                button_y = y;
                break;
            }
    }
    // Coins come after the button, so they never cover it. Rows 0 to 8 of every column are
    // checked, the border columns included.
    for (int x = 0; x < ROOM_SIZE; x++)
        for (int y = 0; y <= 8; y++)
            if (room_map[x][y] == TILE_EMPTY && stands_on(room_map[x][y + 1], true))
                room_map[x][y] = TILE_COIN;
}

// Entering the goal starts the next stage's cut-scene in a bare room.
static void build_goal_room()
{
    // The stage advances before the test, so only stages 2 to 4 get a rebuilt room. After stage 4
    // the current map is left as it is.
    story_stage++;
    cutscene = 1;
    cutscene_phase = 0;
    cutscene_tick = 0;
    if (story_stage < 2 || story_stage > 4) return;
    // Clears the overlay to bright pink, which is Allegro's transparent colour in true-colour
    // modes.
    clear_to_color(overlay_bmp, makecol(255, 0, 255));
    // Stage 4's goal room has no exits apart from the entry. Stage 2 leaves its bottom opening as
    // a hole, while stages 3 and 4 lay a platform across it.
    choose_exits(story_stage == 4 ? OPEN_NEVER : OPEN_ALWAYS);
    fill_rect(0, 0, 9, 9, TILE_WALL);
    hollow();
    carve_exits(story_stage == 2 ? TILE_EMPTY : TILE_PLATFORM);
}

void generate_level(int c)
{
    button_pressed = 0;
    // The room's bombs are bomb_level - 2, but at least 1, plus extra_bombs. For example, level 5
    // with one extra gives 4.
    int base = bomb_level - 2;
    bombs = (base < 1 ? 1 : base) + extra_bombs;
    puts("\nGenerating level...");
    puts("Calculating exits...");
    // In stage 3 the goal's previous room also counts as the goal, because the goal moves each
    // time a room is made.
    if ((room_x == goal_x && room_y == goal_y) ||
        (story_stage == 3 && room_x == last_goal_x && room_y == last_goal_y)) {
        build_goal_room();
        return;
    }
    // Every room starts solid; the exits are cut, then the stage's filler runs, then finish_room.
    choose_exits(story_stage == 2 ? OPEN_ALWAYS : OPEN_RANDOM);
    puts("Cleaning up");
    fill_rect(0, 0, 9, 9, TILE_WALL);
    puts("Drawing exits");
    carve_exits(TILE_EMPTY);
    putchar('\n');
    if (story_stage == 1) fill_stage_1(c);
    if (story_stage == 2) fill_stage_2(c);
    if (story_stage == 3) fill_stage_3(c);
    finish_room();
}
