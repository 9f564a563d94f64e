#include "generators.h"

void generate_haysearch_assets(const std::string&) {}
