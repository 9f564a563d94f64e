#include "generators.h"

void generate_furball_world_assets(const std::string&) {}
