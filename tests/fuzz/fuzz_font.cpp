// Font check (a valid BMP with a glyph box), then Allegro's font grabber and
// a line of text in the font.
#include "asset_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char why[200];
    if (!check_bmp_data(data, size, why, sizeof why)) return 0;
    const char* reason;
    FONT* f = font_from_memory(data, size, nullptr, &reason);
    if (!f) return 0;
    BITMAP* canvas = create_bitmap(64, 16);
    textout_ex(canvas, f, "Az~ !", 0, 0, makecol(1, 2, 3), -1);
    destroy_bitmap(canvas);
    destroy_font(f);
    return 0;
}
