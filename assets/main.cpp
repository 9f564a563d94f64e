// Writes every asset file of every game, one directory per game under the
// root given as the only argument.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "art.h"
#include "generators.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT_ROOT\n", argv[0]);
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "asset generator: cannot start Allegro\n");
        return 1;
    }
    std::string root = argv[1];
    std::string furball = root + "/furball", haysearch = root + "/haysearch",
                platformer = root + "/platformer", music = root + "/test_music";
    for (const std::string& d : {furball, haysearch, platformer, music}) make_dirs(d);
    generate_furball_frame_assets(furball);
    generate_furball_world_assets(furball);
    generate_haysearch_assets(haysearch);
    generate_platformer_assets(platformer);
    generate_test_music(music);
    return 0;
}
