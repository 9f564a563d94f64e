// The 666 furballs: their records, their creation and their hopping walk.
#pragma once
#include "blood.h"
#include "buffer.h"
#include "detail_settings.h"

constexpr int ball_count = 666;

struct ball {
    buffer* model;  // the shared model it was made from
    buffer* mesh;   // its own tinted copy of the model
    float x, y, z;
    float scale;
    float ultimate;  // 1.0 ultimate, 0.0 casual
    float heading;   // radians; moves along (cos, sin) in x and z
    float speed;     // units per tick
    float hop_height;
    float trail[trail_length][3];  // entry 0 the latest position
    int grid_size;
    int alive;
    int bleed_timer;  // ticks of bleeding left
    particle particles[blood_particles];
    float phase;  // hop phase, counting down
    float phase_speed;
};

extern ball* ballz[ball_count];

ball* spawn_furball(float x, float y, float z, buffer* model, int grid, int ultimate, float red,
                    float green, float blue);
// Eight rand() draws per ball, in index order.
void create_ballz();
// One tick of every ball: living ones hop, shot ones bleed.
void update_ballz();
void update_vudevado();
