// Checked loading of the games' asset files. Every picture, sample, font and
// piece of music is validated before a library decodes it: a file that fails
// is reported in one line on stderr naming it and what is wrong, and the
// loader returns null (0 for a texture).
#pragma once
#include <allegro.h>
#include <GL/gl.h>

#include <cstddef>
#include <vector>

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

// Limits every asset is held to. The pixel count binds before the sides do
// (4096 x 4096 or 8192 x 2048 at most), and the file limit leaves room for
// the largest picture: 64 MiB of 32-bit pixels plus its header and palette.
constexpr size_t max_asset_bytes = 65u << 20;
constexpr int max_image_side = 8192;
constexpr long max_image_pixels = 16l << 20;

// The checks on bytes already in memory (what the loaders above run after
// reading a file): 1 when valid, else 0 with the reason written into why.
int check_bmp_data(const unsigned char* data, size_t size, char* why, int why_size);
int check_tga_data(const unsigned char* data, size_t size, char* why, int why_size);
int check_wav_data(const unsigned char* data, size_t size, char* why, int why_size);
int check_mp3_data(const unsigned char* data, size_t size, char* why, int why_size);
// 1 when Allegro's bitmap-font grabber finds at least one glyph box in bmp
// (it reads out of bounds on a bitmap without one).
int has_glyph_box(BITMAP* bmp);

// The library loads from memory, unchecked: callers check first.
BITMAP* bmp_from_memory(const unsigned char* data, size_t size, RGB* pal);
// Allegro gets a WAV that passed check_wav_data as the plain file of just
// its format and data chunks: wav is rewritten into that form in place (no
// second copy of the samples), then loaded.
SAMPLE* wav_from_memory(std::vector<unsigned char>& wav);
// The font of a checked BMP, refusing one without a glyph box: null with the
// reason in *why when there is none.
FONT* font_from_memory(const unsigned char* data, size_t size, RGB* pal, const char** why);
