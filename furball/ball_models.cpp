#include "ball_models.h"

#include <cmath>
#include <cstdio>

#include "generation.h"

buffer* ultimate_furball;
buffer* casual_furball;

// The direction of grid point (i, j, k): x from angle a and z from the
// independent angle c, both scaled by sin b. Not a point of the unit sphere,
// which gives the balls their fuzzy rounded-box look.
static void grid_direction(int i, int j, int k, int n, float d[3])
{
    const float pi = 3.14159265f;
    const float a = 2.0f * pi * i / (n - 1);
    const float b = pi * j / (n - 1);
    const float c = 2.0f * pi * k / (n - 1);
    d[0] = cosf(a) * sinf(b);
    d[1] = cosf(b);
    d[2] = sinf(c) * sinf(b);
}

// A position r * d jittered by up to `spread` per axis, drawn x, y, z.
static void jittered_position(float* v, const float d[3], float r, float spread)
{
    for (int axis = 0; axis < 3; axis++) v[axis] = r * d[axis] + jitter(spread);
}

static void jittered_grey(float* c, float grey, float spread)
{
    for (int ch = 0; ch < 3; ch++) c[ch] = grey + jitter(spread);
}

buffer* generate_furball_normal(float radius, int points, int n)
{
    buffer* b = new_buffer(size_t(n) * n * n * points, GL_POINTS, "the casual ball model");
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < n; k++) {
                float d[3];
                grid_direction(i, j, k, n, d);
                for (int p = 0; p < points; p++) {
                    float* v = b->vertices[b->count];
                    jittered_position(v, d, radius, 0.3f * radius);
                    const float grey = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / radius;
                    jittered_grey(b->colors[b->count], grey, 0.08f);
                    b->count++;
                }
            }
    printf("Created furball of %i points!\n", b->count);
    return b;
}

buffer* generate_furball_ultimate(float radius, int segments, int n)
{
    buffer* b =
        new_buffer(size_t(2) * segments * n * n * n, GL_LINES, "the ultimate ball model");
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < n; k++) {
                float d[3];
                grid_direction(i, j, k, n, d);
                for (int l = 0; l < segments; l++) {
                    float* inner = b->vertices[b->count];
                    float* inner_colour = b->colors[b->count];
                    if (l == 0) {
                        jittered_position(inner, d, radius, 0.1f * radius);
                        jittered_grey(inner_colour, 0.5f, 0.03f);
                    } else {
                        // The previous segment's outer end, without new draws.
                        for (int ch = 0; ch < 3; ch++) {
                            inner[ch] = b->vertices[b->count - 1][ch];
                            inner_colour[ch] = b->colors[b->count - 1][ch];
                        }
                    }
                    const float step = static_cast<float>(l + 1) / segments;
                    jittered_position(b->vertices[b->count + 1], d, radius * (1.0f + step),
                                      0.1f * radius);
                    jittered_grey(b->colors[b->count + 1], step, 0.03f);
                    b->count += 2;
                }
            }
    printf("Created furball of %i points!\n", b->count);
    return b;
}
