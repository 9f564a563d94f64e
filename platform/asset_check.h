// Checked loading of the games' asset files. Every picture, sample, font and
// piece of music is validated before a library decodes it: a file that fails
// is reported in one line on stderr naming it and what is wrong, and the
// loader returns null (0 for a texture).
#pragma once
#include <allegro.h>
#include <GL/gl.h>

BITMAP* checked_load_bmp(const char* file, RGB* pal);
SAMPLE* checked_load_wav(const char* file);
FONT* checked_load_bitmap_font(const char* file, RGB* pal, void* param);
// Same arguments and result as SOIL_load_OGL_texture; needs a GL context.
GLuint checked_load_texture(const char* file, int force_channels, unsigned int reuse_texture_id,
                            unsigned int flags);
// Checks an MP3 file for the music layer; on failure writes the reason
// into why and returns 0.
int check_mp3_file(const char* file, char* why, int why_size);

// For a required asset: when p is null, ends the program in order with a
// message naming the file (the reason was printed by the loader).
void* require_asset(void* p, const char* file);
unsigned int require_texture(unsigned int texture, const char* file);
