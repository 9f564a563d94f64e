#include "generators.h"

void generate_platformer_assets(const std::string&) {}
