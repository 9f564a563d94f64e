// TGA check, then SOIL's decoder (the part of a texture load that reads the
// file; the GL upload needs no fuzzing).
#include "asset_check.h"

#include <SOIL/SOIL.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char why[200];
    if (!check_tga_data(data, size, why, sizeof why)) return 0;
    int w, h, channels;
    unsigned char* pixels = SOIL_load_image_from_memory(data, int(size), &w, &h, &channels, SOIL_LOAD_RGBA);
    if (pixels) SOIL_free_image_data(pixels);
    return 0;
}
