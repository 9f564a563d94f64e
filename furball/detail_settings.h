// The values in which furball_game and furball_game_lowdetail differ. The
// column is chosen when the module is compiled (FURBALL_LOWDETAIL 0 or 1);
// nothing reads a detail value at run time.
#pragma once

#ifndef FURBALL_LOWDETAIL
#error "FURBALL_LOWDETAIL must be defined to 0 (full detail) or 1 (low detail)"
#endif

#if FURBALL_LOWDETAIL
constexpr float cull_distance_sq = 250000.0f;
constexpr double far_plane = 500.0;
constexpr float fog_start = 400.0f;
constexpr float fog_end = 500.0f;
constexpr bool use_vbo = false;
constexpr bool halve_grass_maps = true;
constexpr int blades_per_texel = 2;
constexpr int casual_points_per_grid_point = 1;
constexpr int ultimate_segments_per_hair = 1;
constexpr int trail_length = 2;
constexpr bool ultimate_share = false;  // the draw is made, its value ignored
constexpr int blood_particles = 128;
constexpr float line_width_after_balls = 24.0f;
#else
constexpr float cull_distance_sq = 4000000.0f;
constexpr double far_plane = 2000.0;
constexpr float fog_start = 1200.0f;
constexpr float fog_end = 2000.0f;
constexpr bool use_vbo = true;
constexpr bool halve_grass_maps = false;
constexpr int blades_per_texel = 4;
constexpr int casual_points_per_grid_point = 4;
constexpr int ultimate_segments_per_hair = 4;
constexpr int trail_length = 5;
constexpr bool ultimate_share = true;  // one ball in eight: (draw & 7) == 0
constexpr int blood_particles = 256;
constexpr float line_width_after_balls = 12.0f;
#endif

// The hair drawing reads trail entries 0..ultimate_segments_per_hair and a
// casual ball reads entry 1.
static_assert(trail_length == ultimate_segments_per_hair + 1, "trail too short for the hairs");
static_assert(trail_length >= 2, "casual balls read trail entry 1");
static_assert(fog_end == far_plane, "fog must end at the far plane");
static_assert(fog_end * fog_end == cull_distance_sq, "cull distance must match the fog end");
static_assert(fog_start < fog_end, "fog must start before it ends");
