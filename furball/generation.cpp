/*
 * Shared start-up helpers: bitmap loading that ends the program on failure, pixel reads that treat
 * anything outside the bitmap as empty, and buffer allocation that refuses oversized or failed
 * requests by ending the program.
 */
#include "generation.h"

#include <cstdio>

#include "asset_check.h"

BITMAP* load_required_bmp(const char* file)
{
    return static_cast<BITMAP*>(require_asset(checked_load_bmp(file, nullptr), file));
}

int empty_colour()
{
    // makecol packs for the current colour depth, so this depends on the mode already set.
    return makecol(255, 0, 255);
}

int pixel_or_empty(BITMAP* bmp, int x, int y)
{
    if (x < 0 || y < 0 || x >= bmp->w || y >= bmp->h) return empty_colour();
    return getpixel(bmp, x, y);
}

buffer* new_buffer(size_t capacity, int primitive, const char* what)
{
    if (capacity > max_buffer_vertices) {
        fprintf(stderr, "%s: too large to build (room for %zu vertices, at most %zu)\n", what,
                capacity, max_buffer_vertices);
        require_asset(nullptr, what);
    }
    // A zero capacity still allocates one vertex, so malloc never sees a zero size.
    size_t n = capacity ? capacity : 1;
    float(*vertices)[3] = static_cast<float(*)[3]>(malloc(n * sizeof(float[3])));
    float(*colors)[3] = static_cast<float(*)[3]>(malloc(n * sizeof(float[3])));
    if (!vertices || !colors) {
        fprintf(stderr, "%s: not enough memory to build (room for %zu vertices)\n", what, capacity);
        require_asset(nullptr, what);
    }
    // calloc leaves count and in_vbo at zero.
    buffer* b = static_cast<buffer*>(calloc(1, sizeof(buffer)));
    b->vertices = vertices;
    b->colors = colors;
    b->primitive = primitive;
    return b;
}
