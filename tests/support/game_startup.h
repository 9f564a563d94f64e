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

// Ticks the game's timer adds to its counter per second, over two seconds
// in which nothing takes from it.
double ticks_per_second(const std::atomic<int>& tim);

// Each picture loaded into a texture of its own that repeats both ways.
void expect_own_repeating_textures(std::initializer_list<GLuint> textures);
