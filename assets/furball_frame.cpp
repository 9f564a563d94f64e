#include "generators.h"

void generate_furball_frame_assets(const std::string&) {}
