// Operations on the current room's grid, room_map[x][y]. Coordinates are
// tile columns and rows; a range includes both ends and is empty when the
// last is below the first.
#pragma once

// Cell i of the opening of a side: top [i][0], right [9][i], bottom [i][9],
// left [0][i].
unsigned char& side_cell(int side, int i);

void fill_column(int x, int y0, int y1, int code);
void fill_row(int y, int x0, int x1, int code);
void fill_rect(int x0, int y0, int x1, int y1, int code);
// Platforms along row y, except under a wall, platform or thread.
void add_platform_row(int y, int x0, int x1);
// Threads along row y (1 to 8), only where neither the cell above nor the
// one below is a wall, platform or thread.
void add_thread_row(int y, int x0, int x1);
// At most one spikes tile in column x, by the rule of the story stage.
void add_spike_in_column(int x);
// A block of code at [x][y] with spikes on top, when the cell above is empty.
void add_spiked_block(int x, int y, int code);
// Turn one run of two or more non-wall cells of a column or row into gates.
void add_gate_column(int x, int from_bottom);
void add_gate_row(int y, int from_right);
// Puts Pim on the lowest coin of the leftmost column holding one (rows 1 to 9).
void place_on_first_coin();
void explode_cell(int x, int y);
// The bomb's blast at (bomb_x, bomb_y), its reach set by bomb_level.
void detonate();
void open_gates();
void spikes_to_coins();
int room_has_spikes();
