#include "asset_check.h"

#include <SOIL/SOIL.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

static int is_regular_file(const char* file)
{
    struct stat st;
    if (stat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
        fprintf(stderr, "%s: missing or not a regular file\n", file);
        return 0;
    }
    return 1;
}

BITMAP* checked_load_bmp(const char* file, RGB* pal)
{
    return is_regular_file(file) ? load_bmp(file, pal) : nullptr;
}

SAMPLE* checked_load_wav(const char* file)
{
    return is_regular_file(file) ? load_wav(file) : nullptr;
}

FONT* checked_load_bitmap_font(const char* file, RGB* pal, void* param)
{
    return is_regular_file(file) ? load_bitmap_font(file, pal, param) : nullptr;
}

GLuint checked_load_texture(const char* file, int force_channels, unsigned int reuse_texture_id,
                            unsigned int flags)
{
    if (!is_regular_file(file)) return 0;
    return SOIL_load_OGL_texture(file, force_channels, reuse_texture_id, flags);
}

int check_mp3_file(const char* file, char* why, int why_size)
{
    struct stat st;
    if (stat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
        snprintf(why, why_size, "missing or not a regular file");
        return 0;
    }
    return 1;
}

[[noreturn]] static void fail(const char* file)
{
    fprintf(stderr, "Cannot load asset \"%s\"; exiting.\n", file);
    exit(1);
}

void* require_asset(void* p, const char* file)
{
    if (!p) fail(file);
    return p;
}

unsigned int require_texture(unsigned int texture, const char* file)
{
    if (!texture) fail(file);
    return texture;
}
