#include "bmp_bytes.h"

void put16(bytes& b, size_t at, unsigned v)
{
    b[at] = v & 255;
    b[at + 1] = v >> 8 & 255;
}

void put32(bytes& b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

bytes make_bmp(int w, int h, int bits, const std::function<uint32_t(int, int)>& colour)
{
    int palette = bits == 8 ? 256 : 0, row = (w * bits + 31) / 32 * 4;
    uint32_t offset = 54 + 4 * palette;
    bytes b(offset + size_t(row) * h);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, offset);
    put32(b, 14, 40);
    put32(b, 18, w);
    put32(b, 22, h);
    put16(b, 26, 1);
    put16(b, 28, bits);
    for (int i = 0; i < palette; ++i) put32(b, 54 + 4 * i, uint32_t(i) * 0x010101);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            unsigned char* p = &b[offset + size_t(h - 1 - y) * row + size_t(x) * bits / 8];
            for (int k = 0; k < bits / 8; ++k) p[k] = bits == 8 ? c : c >> (8 * k) & 255;
        }
    return b;
}
