// BMP check, then Allegro's BMP loader on what it accepts.
#include "asset_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char why[200];
    if (!check_bmp_data(data, size, why, sizeof why)) return 0;
    PALETTE pal;
    BITMAP* bmp = bmp_from_memory(data, size, pal);
    if (bmp) destroy_bitmap(bmp);
    return 0;
}
