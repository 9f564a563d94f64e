/*
 * Bursts particles out of a point, then moves them each tick under gravity until they drop below y
 * = 0, where each one tints a texel of ground_bmp. explode must start an array before update_blood
 * advances it, since update_blood skips any particle whose alive flag is 0.
 */
#include "blood.h"

#include <allegro.h>

#include "generation.h"
#include "world_map.h"

particle blood[blood_particles];

void explode(particle* particles, int count, float x, float y, float z)
{
    for (int i = 0; i < count; i++) {
        particle& p = particles[i];
        p.position[0] = x;
        p.position[1] = y;
        p.position[2] = z;
        // Only velocity and red are drawn; green and blue stay 0, so every stain pulls those
        // channels down.
        p.velocity[0] = jitter(4.0f);
        p.velocity[1] = jitter(8.0f);
        p.velocity[2] = jitter(4.0f);
        p.color[0] = 0.6f + jitter(0.4f);
        p.color[1] = 0;
        p.color[2] = 0;
        p.alive = 1;
    }
}

// Mixes the landing particle's colour into the ground texel under it; a
// landing outside the ground stains nothing.
static void stain_ground(const particle& p)
{
    const int w = ground_bmp->w, h = ground_bmp->h;
    // World x and z in [0, 2000] map onto the bitmap: x = 1000 on a 512-wide ground gives texel
    // 256.
    const int tx = static_cast<int>(p.position[0] * w / 2000.0f);
    const int tz = static_cast<int>(p.position[2] * h / 2000.0f);
    if (tx < 0 || tx >= w || tz < 0 || tz >= h) return;
    const int c = getpixel(ground_bmp, tx, tz);
    // Each channel becomes (old + colour * 128) / 1.5: old green 90 with colour 0 gives 60, so
    // repeated stains darken the ground toward red.
    putpixel(ground_bmp, tx, tz,
             makecol(static_cast<int>((getr(c) + p.color[0] * 128) / 1.5f),
                     static_cast<int>((getg(c) + p.color[1] * 128) / 1.5f),
                     static_cast<int>((getb(c) + p.color[2] * 128) / 1.5f)));
}

void update_blood(particle* particles, int count)
{
    for (int i = 0; i < count; i++) {
        particle& p = particles[i];
        if (!p.alive) continue;
        // Position moves by the velocity before gravity takes 0.6 from it, so a launch of 8 rises
        // 8, then 7.4, then 6.8.
        p.position[1] += p.velocity[1];
        p.velocity[1] -= 0.6f;
        p.position[0] += p.velocity[0];
        p.position[2] += p.velocity[2];
        // Clearing alive here means each particle stains the ground only once per burst.
        if (p.position[1] < 0) {
            p.alive = 0;
            stain_ground(p);
        }
    }
}
