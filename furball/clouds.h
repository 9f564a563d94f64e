// Scenery models: clouds of coloured points built from silhouette bitmaps, in
// which magenta marks empty pixels. One model unit per pixel; each model
// stands on y = 0 and is centred on the vertical axis.
#pragma once
#include "buffer.h"

// Lathe: the half-profile from the middle column rightwards, revolved about
// the vertical axis.
buffer* generate_cloud_single(const char* file, int density);
// The cells lying inside both the front and the side silhouette.
buffer* generate_cloud_double(const char* front_file, const char* side_file, int density);
// As the two-view cloud, also masked by a top view (column x, row z).
buffer* generate_cloud_triple(const char* front_file, const char* side_file, const char* top_file,
                              int density);

extern buffer* tall_tree;
extern buffer* withered_bush;  // built but never placed
extern buffer* cactus;
extern buffer* palm;
extern buffer* stick;
extern buffer* pine;
extern buffer* hut;
extern buffer* fence;  // built but never placed
extern buffer* church;
extern buffer* brickhouse;

// Builds the ten models above, in that order, from their silhouette files.
void generate_scenery_models();
