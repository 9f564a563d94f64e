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

// The most vertices a buffer may be built with: room for a model's whole box
// of cells (density points a cell) or for the grass (two vertices a blade).
// 128 x 128 x 128 cells, 48 MiB of vertex and colour arrays: about a hundred
// times the box of the largest shipped model and sixteen times the shipped
// grass, while pictures within the asset limits could otherwise ask for
// terabytes before a single point is made.
constexpr size_t max_buffer_vertices = size_t(1) << 21;

// A new buffer with in_vbo 0, count 0 and arrays for `capacity` vertices.
// A capacity above max_buffer_vertices, or arrays that cannot be had, end
// the program with a message naming `what` (the file whose size asked for
// it) and the capacity; nothing is allocated for a refused capacity.
buffer* new_buffer(size_t capacity, int primitive, const char* what);
