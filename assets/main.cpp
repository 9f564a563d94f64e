// Writes the asset files of one game (or of the music layer's tests) into
// their own directory under the root: asset_generator ROOT NAME writes
// ROOT/NAME. One set per run, so a build generates only the sets it needs.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "art.h"
#include "generators.h"

using generator = void (*)(const std::string& dir);

static const std::map<std::string, generator> asset_sets = {
    {"furball",
     [](const std::string& dir) {
         generate_furball_frame_assets(dir);
         generate_furball_world_assets(dir);
     }},
    {"haysearch", generate_haysearch_assets},
    {"platformer", generate_platformer_assets},
    {"test_music", generate_test_music},
};

int main(int argc, char** argv)
{
    auto set = argc == 3 ? asset_sets.find(argv[2]) : asset_sets.end();
    if (set == asset_sets.end()) {
        fprintf(stderr, "usage: %s OUTPUT_ROOT furball|haysearch|platformer|test_music\n", argv[0]);
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "asset generator: cannot start Allegro\n");
        return 1;
    }
    std::string dir = std::string(argv[1]) + "/" + set->first;
    make_dirs(dir);
    set->second(dir);
    return 0;
}
