// Shared set-up of the play tests: one Allegro with a real 640x480 AllegroGL
// window on a private Xvfb per test process, tiny models, parked balls and
// counting of rand() draws.
#pragma once
#include <functional>
#include <string>

#include "sorvel.h"

// Starts Xvfb, Allegro and the GL window once per process; the window's
// title is play_window_title. Also gives every sample global a silent sample
// and the world an empty grass buffer and a 4 by 4 ground map.
void open_play_window();
extern const char* const play_window_title;
extern std::string play_display;

// A model of count vertices, all at the origin, colours (1, 0.5, 0.25).
buffer* make_model(int count, int primitive);
// Fills ballz with casual balls (grid 8 on a small model) parked in a corner
// of the world, alive, at rest on a long course; returns ballz[0].
ball* park_balls();
// Makes ball b a living ball at (x, y, z) with every trail entry there.
void place_ball(ball* b, float x, float y, float z);

// How many rand() draws fn takes after srand(seed).
int draws_taken(unsigned seed, const std::function<void()>& fn);
// The n-th value (from 0) of rand() after srand(seed).
int nth_rand(unsigned seed, int n);
