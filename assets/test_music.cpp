#include "generators.h"

void generate_test_music(const std::string&) {}
