// Allegro without a display for the fuzz targets: bitmaps and samples only,
// loaded at the 32-bit depth the games draw in.
#include <allegro.h>

#include <cerrno>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    return 0;
}
