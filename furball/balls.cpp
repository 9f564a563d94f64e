// The furballs: 666 of them, made at start-up and hopping every tick.
#include "sorvel.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// update_ballz dereferences every entry, so create_ballz must fill them all first.
ball* ballz[ball_count];

ball* spawn_furball(float x, float y, float z, buffer* model, int grid, int ultimate, float red,
                    float green, float blue)
{
    // calloc zeroes every field, so heading, speed, hop_height and bleed_timer start at 0 and
    // every blood particle starts dead.
    ball* b = static_cast<ball*>(calloc(1, sizeof(ball)));
    buffer* mesh = static_cast<buffer*>(calloc(1, sizeof(buffer)));
    // The mesh gets its own arrays so tinting never alters the shared model.
    mesh->vertices = static_cast<float(*)[3]>(malloc(sizeof(float[3]) * model->count));
    mesh->colors = static_cast<float(*)[3]>(malloc(sizeof(float[3]) * model->count));
    memcpy(mesh->vertices, model->vertices, sizeof(float[3]) * model->count);
    // Each model colour is scaled by the tint: a grey of 0.5 with red 0.8 gives 0.4.
    for (int i = 0; i < model->count; i++) {
        mesh->colors[i][0] = model->colors[i][0] * red;
        mesh->colors[i][1] = model->colors[i][1] * green;
        mesh->colors[i][2] = model->colors[i][2] * blue;
    }
    mesh->count = model->count;
    mesh->primitive = model->primitive;
    mesh->in_vbo = 0;

    b->model = model;
    b->mesh = mesh;
    b->x = x;
    b->y = y;
    b->z = z;
    b->scale = 3.0f;
    b->grid_size = grid;
    b->alive = 1;
    b->ultimate = ultimate ? 1.0f : 0.0f;
    // The whole trail starts at the spawn point, so every entry holds a real position before the
    // first hop.
    for (int k = 0; k < trail_length; k++) {
        b->trail[k][0] = x;
        b->trail[k][1] = y;
        b->trail[k][2] = z;
    }
    return b;
}

// A fraction in [0, 1) from the low byte of one draw.
static float byte_fraction()
{
    // For example, a draw of 1000 gives 1000 % 256 = 232, or 0.90625.
    return (rand() % 256) / 256.0f;
}

void create_ballz()
{
    for (int i = 0; i < ball_count; i++) {
        // The kind is drawn in both builds so that both take eight draws a ball.
        const int kind = rand();
        // Ultimate only when ultimate_share is nonzero and the draw's low three bits are zero,
        // about one ball in eight.
        const int is_ultimate = ultimate_share && (kind & 7) == 0;
        const float red = byte_fraction();
        const float green = byte_fraction();
        const float blue = byte_fraction();
        // x and z land in [0, 2000) in steps of 2000 / 1024: a draw of 512 gives 1000.
        const float x = (rand() % 1024) / 1024.0f * 2000;
        const float z = (rand() % 1024) / 1024.0f * 2000;
        ball* b = spawn_furball(x, 10.0f, z, is_ultimate ? ultimate_furball : casual_furball, 8,
                                is_ultimate, red, green, blue);
        ballz[i] = b;
        b->phase = 0;
        // phase_speed falls in [0.05, 0.2), and in [0.01, 0.04) for ultimate balls once scaled
        // down.
        b->phase_speed = byte_fraction() * 0.15 + 0.05;
        if (is_ultimate) {
            b->phase_speed *= 0.2f;
            b->scale = byte_fraction() * 3 + 1;
        } else {
            b->scale = byte_fraction() * 0.15 + 0.2;
        }
        b->bleed_timer = 0;
        // The whole address: pointers here are wider than eight hex digits.
        if (i == 8) printf("mine is %08" PRIxPTR "!\n", reinterpret_cast<uintptr_t>(b->mesh));
    }
}

// Keeps a coordinate inside the same 0 to 2000 range the spawn positions are drawn from.
static float clamp_to_world(float v)
{
    if (v < 0) return 0;
    if (v > 2000) return 2000;
    return v;
}

static void hop(ball* b)
{
    // Phase starts at 0, so the first tick always draws a hop; each new hop costs four rand()
    // draws.
    b->phase -= b->phase_speed;
    if (b->phase <= 0) {
        // Phase restarts at 2π or 3π, giving two or three arches of |sin|; 3π at speed 0.1 lasts
        // about 94 ticks.
        b->phase = (rand() % 2 + 2) * M_PI;
        b->speed = byte_fraction() * 1.5;
        b->heading = byte_fraction() * 2 * M_PI;
        b->hop_height = byte_fraction() * 40 + 10;
    }
    b->x += cos(b->heading) * b->speed;
    b->z += sin(b->heading) * b->speed;
    // Casual balls rest at 8 * scale, ultimate ones at scale, and each arch rises up to
    // hop_height, between 10 and 50.
    const float base = b->ultimate == 0 ? 8 * b->scale : b->scale;
    b->y = base + fabs(sin(b->phase) * b->hop_height);
    // Clamping leaves heading unchanged, so a ball at an edge slides along it until its next hop.
    b->x = clamp_to_world(b->x);
    b->z = clamp_to_world(b->z);
    // Shifts entries back one, dropping the oldest, before entry 0 takes the new position.
    for (int k = trail_length - 1; k > 0; k--) memcpy(b->trail[k], b->trail[k - 1], sizeof b->trail[k]);
    b->trail[0][0] = b->x;
    b->trail[0][1] = b->y;
    b->trail[0][2] = b->z;
}

void update_ballz()
{
    for (ball* b : ballz) {
        if (b->alive) {
            hop(b);
        } else if (b->bleed_timer) {
            update_blood(b->particles, blood_particles);
            b->bleed_timer--;
        }
    }
}

void update_vudevado()
{
}
