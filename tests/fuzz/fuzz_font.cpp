// Font check (a valid BMP with a glyph box), then Allegro's font grabber.
#include "asset_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char why[200];
    if (!check_bmp_data(data, size, why, sizeof why)) return 0;
    BITMAP* bmp = bmp_from_memory(data, size, nullptr);
    if (!bmp) return 0;
    if (has_glyph_box(bmp)) {
        FONT* f = grab_font_from_bitmap(bmp);
        if (f) {
            textout_ex(bmp, f, "Az~ !", 0, 0, makecol(1, 2, 3), -1);
            destroy_font(f);
        }
    }
    destroy_bitmap(bmp);
    return 0;
}
