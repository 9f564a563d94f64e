// Frame rendering and the world pass.
#pragma once
#include "blood.h"

struct ball;

// Renders and presents one frame: end-of-game test, camera, sky, world pass,
// then the 2D layer of the screen state.
void draw();
// The counter text of living balls and the total as 7 glyph indices of the
// strip "nums.tga" (digits 0 to 9, then the colon).
void counter_glyphs(int living, int glyphs[7]);
// The world pass: ground, scenery, grass, balls, the global blood pool.
void draw_tree();
void draw_ents();
void draw_ballz();
void draw_furball(ball* b);
void draw_furball_normal(ball* b);
void draw_furball_ultimate(ball* b);
// Sized from the point size or line width the body left in OpenGL.
void draw_eyes(ball* b);
// Every particle of the array, flying or not, as one batch of points.
void draw_blood(particle* particles, int count);
