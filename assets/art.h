// Small picture and sound writers of the asset generator. Everything here is
// deterministic: the same calls write the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct rgba {
    uint8_t r, g, b, a;
};

constexpr rgba magenta = {255, 0, 255, 255};

struct image {
    int w = 0, h = 0;
    std::vector<rgba> px;  // row-major, row 0 at the top
    image() = default;
    image(int width, int height, rgba fill) : w(width), h(height), px(size_t(width) * height, fill) {}
    rgba& at(int x, int y) { return px[size_t(y) * w + x]; }
    const rgba& at(int x, int y) const { return px[size_t(y) * w + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

void put(image& im, int x, int y, rgba c);  // clipped
void fill_rect(image& im, int x0, int y0, int x1, int y1, rgba c);  // inclusive corners
void fill_circle(image& im, int cx, int cy, int r, rgba c);
void draw_line(image& im, int x0, int y0, int x1, int y1, rgba c);
// Draws text with Allegro's built-in 8x8 font, each font pixel a scale x scale block.
void draw_text(image& im, int x, int y, int scale, rgba c, const std::string& text);
int text_width(const std::string& text, int scale);

// Classic bottom-up 24-bit BMP with a 40-byte header (what Allegro reads).
void save_bmp24(const std::string& path, const image& im);
// Uncompressed 32-bit true-colour TGA, top-left origin, with alpha.
void save_tga32(const std::string& path, const image& im);
// 16-bit PCM WAV; samples interleaved when channels is 2.
void save_wav16(const std::string& path, const std::vector<int16_t>& samples, int rate,
                int channels);

// Creates a directory and its parents; exits with a message on failure.
void make_dirs(const std::string& path);
