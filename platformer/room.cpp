/*
 * Edits room_map, a ten by ten grid of tile codes indexed [x][y] with row 0 at the top. The
 * generator uses these routines to lay rows, columns, platforms, threads, spikes and gates; the
 * play tick uses them to place Pim, blow up cells and swap one kind of tile for another. Rows and
 * columns 0 and 9 form the border where exits are cut, and most builders work in 1 to 8. The fills
 * take inclusive ends and check no bounds, so callers keep them inside the grid.
 */
#include "room.h"

#include "state.h"

unsigned char& side_cell(int side, int i)
{
    // Returns a reference into the border at position i along the top row, the right column, the
    // bottom row or, for any other side, the left column.
    switch (side) {
    case SIDE_TOP: return room_map[i][0];
    case SIDE_RIGHT: return room_map[ROOM_SIZE - 1][i];
    case SIDE_BOTTOM: return room_map[i][ROOM_SIZE - 1];
    default: return room_map[0][i];
    }
}

void fill_column(int x, int y0, int y1, int code)
{
    for (int y = y0; y <= y1; y++) room_map[x][y] = code;
}

void fill_row(int y, int x0, int x1, int code)
{
    for (int x = x0; x <= x1; x++) room_map[x][y] = code;
}

void fill_rect(int x0, int y0, int x1, int y1, int code)
{
    for (int x = x0; x <= x1; x++) fill_column(x, y0, y1, code);
}

// What a platform or thread may not be laid directly next to, vertically.
static bool blocks(int code)
{
    return code == TILE_WALL || code == TILE_PLATFORM || code == TILE_THREAD;
}

void add_platform_row(int y, int x0, int x1)
{
    // A cell is laid only where the cell above holds no wall, platform or thread; the cell below
    // is not checked. y below 1 is refused because the cell above is read.
    if (y < 1) return;
    for (int x = x0; x <= x1; x++)
        if (!blocks(room_map[x][y - 1])) room_map[x][y] = TILE_PLATFORM;
}

void add_thread_row(int y, int x0, int x1)
{
    // Threads check the cells both above and below, so only rows 1 to 8 are accepted.
    if (y < 1 || y > 8) return;
    for (int x = x0; x <= x1; x++)
        if (!blocks(room_map[x][y - 1]) && !blocks(room_map[x][y + 1]))
            room_map[x][y] = TILE_THREAD;
}

void add_spike_in_column(int x)
{
    // Stage 1 scans up and puts the spike on the lowest empty cell over a wall. Stage 2 scans down
    // and puts it on the topmost empty cell over a wall or platform. Other stages add nothing.
    if (story_stage == 1) {
        for (int y = 8; y >= 1; y--)
            if (room_map[x][y] == TILE_EMPTY && room_map[x][y + 1] == TILE_WALL) {
                room_map[x][y] = TILE_SPIKES;
                return;
            }
    } else if (story_stage == 2) {
        for (int y = 0; y <= 8; y++) {
            int below = room_map[x][y + 1];
            if (room_map[x][y] == TILE_EMPTY && (below == TILE_WALL || below == TILE_PLATFORM)) {
                room_map[x][y] = TILE_SPIKES;
                return;
            }
        }
    }
}

void add_spiked_block(int x, int y, int code)
{
    // y must be at least 2, so the spike lands in row 1 or lower, inside the border.
    if (y < 2 || room_map[x][y - 1] != TILE_EMPTY) return;
    room_map[x][y] = code;
    room_map[x][y - 1] = TILE_SPIKES;
}

// One line of ten cells, position 0 to 9. A forward scan never starts its
// run at position 0; a backward one may run down to it when no wall stops it.
static void gate_run(unsigned char* line[ROOM_SIZE], int backward)
{
    // Forward, s is the first non-wall from position 1 and e is the cell before the next wall;
    // with no wall after s nothing is gated. For a line of wall, empty, empty, wall, cells 1 and 2
    // become gates. Backward, e is the last non-wall from 9 down, and s is the cell after the
    // nearest wall below it, or 0. Every non-wall code in the run becomes a gate.
    int s = -1, e = -1;
    if (!backward) {
        for (int i = 1; i < ROOM_SIZE && s < 0; i++)
            if (*line[i] != TILE_WALL) s = i;
        if (s < 0) return;
        for (int i = s + 1; i < ROOM_SIZE && e < 0; i++)
            if (*line[i] == TILE_WALL) e = i - 1;
        if (e < 0) return;
    } else {
        for (int i = ROOM_SIZE - 1; i >= 1 && e < 0; i--)
            if (*line[i] != TILE_WALL) e = i;
        if (e < 0) return;
        s = 0;
        for (int i = e - 1; i >= 0; i--)
            if (*line[i] == TILE_WALL) {
                s = i + 1;
                break;
            }
    }
    if (s >= e) return;  // a run of one cell is never gated
    for (int i = s; i <= e; i++) *line[i] = TILE_GATE;
}

void add_gate_column(int x, int from_bottom)
{
    unsigned char* line[ROOM_SIZE];
    for (int i = 0; i < ROOM_SIZE; i++) line[i] = &room_map[x][i];
    gate_run(line, from_bottom);
}

void add_gate_row(int y, int from_right)
{
    unsigned char* line[ROOM_SIZE];
    for (int i = 0; i < ROOM_SIZE; i++) line[i] = &room_map[i][y];
    gate_run(line, from_right);
}

void place_on_first_coin()
{
    // Scans the columns left to right, taking the lowest coin in each, and puts Pim on that coin's
    // cell, two units in. With no coin he stays where he is.
    for (int x = 0; x < ROOM_SIZE; x++)
        for (int y = ROOM_SIZE - 1; y >= 1; y--)
            if (room_map[x][y] == TILE_COIN) {
                player_x = 10 * x + 2;
                player_y = 10 * y;
                return;
            }
}

void explode_cell(int x, int y)
{
    // Only interior cells change. Anything other than empty or gate, walls included, becomes a
    // coin.
    if (x < 1 || x > 8 || y < 1 || y > 8) return;
    if (room_map[x][y] != TILE_EMPTY && room_map[x][y] != TILE_GATE) room_map[x][y] = TILE_COIN;
}

// The blast's cells as (column, row) offsets, each level's after the one
// below; blast_cells[level] is how many of them a bomb of that level reaches.
static const int blast_offsets[25][2] = {
    {0, 0},   {1, 0},   {-1, 0},  {0, 1},   {0, -1},                      // level 1
    {1, 1},   {1, -1},  {-1, 1},  {-1, -1},                               // level 2
    {2, 0},   {-2, 0},  {0, 2},   {0, -2},                                // level 3
    {2, 1},   {2, -1},  {-2, 1},  {-2, -1}, {1, 2}, {1, -2}, {-1, 2}, {-1, -2},  // level 4
    {3, 0},   {-3, 0},  {0, 3},   {0, -3},                                // level 5
};
// Indexed by bomb_level: levels 1 to 5 reach 5, 9, 13, 21 and 25 cells, so level 2 is the full 3
// by 3 square around the bomb.
static const int blast_cells[6] = {0, 5, 9, 13, 21, 25};

void detonate()
{
    for (int i = 0; i < blast_cells[bomb_level]; i++)
        explode_cell(bomb_x + blast_offsets[i][0], bomb_y + blast_offsets[i][1]);
}

// Every cell holding code from becomes code to.
static void replace_tiles(int from, int to)
{
    for (int x = 0; x < ROOM_SIZE; x++)
        for (int y = 0; y < ROOM_SIZE; y++)
            if (room_map[x][y] == from) room_map[x][y] = to;
}

void open_gates()
{
    // Gates become coins, not empty cells.
    replace_tiles(TILE_GATE, TILE_COIN);
}

void spikes_to_coins()
{
    replace_tiles(TILE_SPIKES, TILE_COIN);
}

int room_has_spikes()
{
    // Returns 1 at the first spike found.
    for (int x = 0; x < ROOM_SIZE; x++)
        for (int y = 0; y < ROOM_SIZE; y++)
            if (room_map[x][y] == TILE_SPIKES) return 1;
    return 0;
}
