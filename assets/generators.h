// Each game's part of the asset generator; dir is that game's asset directory.
#pragma once
#include <string>

void generate_furball_frame_assets(const std::string& dir);  // pictures and samples
void generate_furball_world_assets(const std::string& dir);  // silhouettes and maps
void generate_haysearch_assets(const std::string& dir);
void generate_platformer_assets(const std::string& dir);
void generate_test_music(const std::string& dir);  // pieces used by the music layer's tests
