/*
 * Draws clipped shapes and text into `image` buffers, and serialises images to BMP or TGA and
 * sample arrays to WAV. Each saver builds the whole file as a little-endian byte vector with put16
 * and put32, then hands it to write_all. Any failure to open, close or create a directory prints a
 * message and exits the process with status 1, so callers never see an error return.
 */
#include "art.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void put(image& im, int x, int y, rgba c)
{
    // Coordinates outside the image are silently dropped, so fill_rect, fill_circle and draw_line
    // may reach past the edges.
    if (im.inside(x, y)) im.at(x, y) = c;
}

void fill_rect(image& im, int x0, int y0, int x1, int y1, rgba c)
{
    // Both corners are inclusive; if x0 > x1 or y0 > y1, nothing is drawn.
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) put(im, x, y, c);
}

void fill_circle(image& im, int cx, int cy, int r, rgba c)
{
    // Scans the bounding square and keeps points within the radius. For example, r = 1 draws the
    // centre and its four neighbours but not the corners, since 1 + 1 > 1.
    for (int y = -r; y <= r; y++)
        for (int x = -r; x <= r; x++)
            if (x * x + y * y <= r * r) put(im, cx + x, cy + y, c);
}

void draw_line(image& im, int x0, int y0, int x1, int y1, rgba c)
{
    // Bresenham's line with dy kept negative, so err = dx + dy balances both axes. Each step moves
    // x, y or both, and both endpoints are drawn.
    int dx = abs(x1 - x0), dy = -abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
        put(im, x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

int text_width(const std::string& text, int scale)
{
    // Each glyph of the 8x8 font is 8 pixels wide. For example, "FURBALL" at scale 6 is 7 * 8 * 6
    // = 336.
    return int(text.size()) * 8 * scale;
}

void draw_text(image& im, int x, int y, int scale, rgba c, const std::string& text)
{
    // Render with Allegro's own font into an 8-bit bitmap, then scale up.
    BITMAP* b = create_bitmap_ex(8, text_width(text, 1), 8);
    clear_to_color(b, 0);
    // Glyph pixels get index 1 on a background of 0, and -1 leaves the text background
    // transparent. The loop below then keys off any nonzero pixel.
    textout_ex(b, font, text.c_str(), 0, 0, 1, -1);
    for (int ty = 0; ty < b->h; ty++)
        for (int tx = 0; tx < b->w; tx++)
            if (getpixel(b, tx, ty))
                fill_rect(im, x + tx * scale, y + ty * scale, x + tx * scale + scale - 1,
                          y + ty * scale + scale - 1, c);
    destroy_bitmap(b);
}

static FILE* open_out(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "asset generator: cannot write %s: %s\n", path.c_str(), strerror(errno));
        exit(1);
    }
    return f;
}

static void close_out(FILE* f, const std::string& path)
{
    // Buffered write errors can first surface at fclose, so its result decides success.
    if (fclose(f) != 0) {
        fprintf(stderr, "asset generator: cannot write %s\n", path.c_str());
        exit(1);
    }
}

static void put16(std::vector<uint8_t>& o, uint32_t v)
{
    o.push_back(v & 255);
    o.push_back((v >> 8) & 255);
}

static void put32(std::vector<uint8_t>& o, uint32_t v)
{
    put16(o, v & 0xffff);
    put16(o, v >> 16);
}

static void write_all(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = open_out(path);
    fwrite(bytes.data(), 1, bytes.size(), f);
    close_out(f, path);
}

void save_bmp24(const std::string& path, const image& im)
{
    // Rows are padded to 4 bytes. For example, w = 5 gives 15 bytes, rounded up to 16.
    int row = (im.w * 3 + 3) & ~3;
    std::vector<uint8_t> o;
    o.push_back('B');
    o.push_back('M');
    // The header is 54 bytes: 14 for the file header plus 40 for the info header.
    put32(o, 54 + row * im.h);
    put32(o, 0);
    put32(o, 54);
    put32(o, 40);
    put32(o, im.w);
    put32(o, im.h);
    put16(o, 1);
    put16(o, 24);
    put32(o, 0);
    put32(o, row * im.h);
    put32(o, 2835);
    put32(o, 2835);
    put32(o, 0);
    put32(o, 0);
    // A positive height means the file is stored bottom row first, while image row 0 is the top.
    for (int y = im.h - 1; y >= 0; y--) {
        for (int x = 0; x < im.w; x++) {
            const rgba& c = im.at(x, y);
            o.push_back(c.b);
            o.push_back(c.g);
            o.push_back(c.r);
        }
        for (int p = im.w * 3; p < row; p++) o.push_back(0);
    }
    write_all(path, o);
}

void save_tga32(const std::string& path, const image& im)
{
    // Image type 2 is uncompressed true colour; the zero fields mean no colour map and an origin
    // of (0, 0).
    std::vector<uint8_t> o = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(o, im.w);
    put16(o, im.h);
    o.push_back(32);
    o.push_back(0x28);  // 8 alpha bits, top-left origin
    // Pixels are written top row first in B, G, R, A order, matching the top-left origin flag.
    for (const rgba& c : im.px) {
        o.push_back(c.b);
        o.push_back(c.g);
        o.push_back(c.r);
        o.push_back(c.a);
    }
    write_all(path, o);
}

void save_wav16(const std::string& path, const std::vector<int16_t>& samples, int rate,
                int channels)
{
    // Each sample takes 2 bytes; with 2 channels, samples.size() already counts both interleaved
    // channels.
    uint32_t data = uint32_t(samples.size() * 2);
    std::vector<uint8_t> o = {'R', 'I', 'F', 'F'};
    put32(o, 36 + data);
    for (char ch : std::string("WAVEfmt ")) o.push_back(uint8_t(ch));
    put32(o, 16);
    put16(o, 1);
    put16(o, channels);
    put32(o, rate);
    // Byte rate: for 44100 Hz stereo, 44100 * 2 * 2 = 176400.
    put32(o, rate * channels * 2);
    put16(o, channels * 2);
    put16(o, 16);
    for (char ch : std::string("data")) o.push_back(uint8_t(ch));
    put32(o, data);
    for (int16_t s : samples) put16(o, uint16_t(s));
    write_all(path, o);
}

void make_dirs(const std::string& path)
{
    // Starting at 1 keeps a leading '/' from producing mkdir(""). Each prefix ending before a '/',
    // then the full path, is created in order. EEXIST is ignored, so existing parents are
    // accepted.
    for (size_t i = 1; i <= path.size(); i++) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
                fprintf(stderr, "asset generator: cannot create %s: %s\n", part.c_str(),
                        strerror(errno));
                exit(1);
            }
        }
    }
}
