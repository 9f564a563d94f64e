// The program's frame: start-up, asset loading, the fixed-step main loop,
// the music switch and the shut-down.
#pragma once

// Start-up in its order, up to the starting state. Returns 0 when the
// program cannot run (the reason has been written to stderr); a missing or
// wrong asset ends the program here with a message naming it.
int start_up(const char* argv0);
void load_data();
// Sets sheet_error when the tile and icon sheets do not divide into 4 by 4
// and 3 by 3 cells of one size.
void check_sheets();
// The first room's entry and the story's start; the entry takes the first
// two draws of the seeded sequence.
void set_starting_state();
// Runs until Esc, or until Ctrl-C, kill or hang-up asks the program to end.
void main_loop();
void shut_down();
// Makes stream index (0 to 5) the one that plays.
void play_music(int index);
// Allegro's timer callback, 60 times a second.
void timer();
