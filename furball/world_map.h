// The world: a 2000 by 2000 square on the x-z plane, its grass and ground from
// a colour map and a height map, its scenery placed from a colour-keyed map.
#pragma once
#include <allegro.h>

#include "buffer.h"

struct ent {
    float x, y, z;  // origin of the model; y is always 0
    float scale;
    float angle;  // degrees about the vertical axis
    buffer* model;
};

constexpr int max_ents = 1024;
extern ent ents[max_ents];
extern int num_ents;

extern buffer* grass;       // GL_LINES, foot then tip of every blade, world units
extern BITMAP* ground_bmp;  // the ground colours; blood stains it

// Builds the grass (the result), keeps the colour map as ground_bmp and
// appends the scenery instances of the entity map to ents.
buffer* generate_world_map(const char* colour_file, const char* height_file,
                           const char* entity_file, int blades);
