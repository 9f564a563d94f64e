// For tests that run a game's own start-up inside the test process: the
// place it starts in, and what can be read back of what it set up.
#pragma once
#include <GL/gl.h>

#include <atomic>
#include <initializer_list>
#include <string>

// Once per process (Allegro starts only once): a private Xvfb that lives
// until the process ends, a HOME whose ALSA default device is silent, and
// the game's generated asset directory as the working directory.
void enter_game_place(const std::string& game_assets);

// The rate at which Allegro runs proc, the game's timer, as the game set it
// up; 0 when it runs no such timer, or when the counter proc adds to has not
// moved within 30 s. (Counted against a clock, the rate would fall short on
// a loaded machine, whatever the game asked for.)
double ticks_per_second(void (*proc)(), const std::atomic<int>& tim);

// Each picture loaded into a texture of its own that repeats both ways.
void expect_own_repeating_textures(std::initializer_list<GLuint> textures);
