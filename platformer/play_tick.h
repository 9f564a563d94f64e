// The play tick: Pim's movement and collisions, the tiles he touches, the
// change of room at the edges, the clock, the pop-up and the actions that
// wait for it, bombs and the ability keys.
#pragma once
#include <allegro.h>

void timer_proc();

// Starts a pop-up showing one cell of a sheet (icons or tiles), centred on
// screen pixel (x, y), peaking at about peak_pixels wide. It replaces any
// pop-up still showing.
void start_popup(BITMAP* sheet, int cell_x, int cell_y, int x, int y, int life, int peak_pixels);

// The pop-up's scale, turn and half width for its current life.
void shape_popup();
