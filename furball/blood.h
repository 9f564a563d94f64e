// Blood: particles burst from a shot ball that fall and stain the ground.
#pragma once
#include "detail_settings.h"

struct particle {
    float position[3];
    float color[3];
    float velocity[3];  // per tick
    int alive;          // 1 while flying
};

// The global pool; nothing ever bursts into it.
extern particle blood[blood_particles];

// Starts the first `count` particles at (x, y, z): four rand() draws each.
void explode(particle* particles, int count, float x, float y, float z);
// One tick of the first `count` particles: move, gravity, and a stain in
// ground_bmp where one lands.
void update_blood(particle* particles, int count);
