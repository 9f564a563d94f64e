// What the start-up generators share: the two random offsets, checked bitmap
// loading and reading, and allocation of a new buffer's arrays.
#pragma once
#include <allegro.h>

#include <cstddef>
#include <cstdlib>

#include "buffer.h"

// Symmetric jitter: one rand() call, from -s up to just below s in 512 steps.
inline float jitter(float s)
{
    return (static_cast<float>(rand() % 512) / 256.0f - 1.0f) * s;
}

// One-sided offset of a drawn number: from 0 up to just below 1 in 512 steps.
inline float unit_offset(int r)
{
    return static_cast<float>(r % 512) / 512.0f;
}

// Loads a bitmap the world needs; a file that is missing, unreadable or of
// absurd size ends the program with a message naming it.
BITMAP* load_required_bmp(const char* file);

// A pixel, with reads outside the bitmap giving the empty colour (magenta),
// so views of unequal size simply add nothing.
int pixel_or_empty(BITMAP* bmp, int x, int y);
int empty_colour();

// A new buffer with in_vbo 0, count 0 and arrays for `capacity` vertices.
// A capacity the arrays cannot hold ends the program with a message naming
// `what` (the file the size came from).
buffer* new_buffer(size_t capacity, int primitive, const char* what);
