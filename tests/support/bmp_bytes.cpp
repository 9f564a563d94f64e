/*
 * Builds asset files in memory byte by byte. put16, put32 and put_be32 overwrite fields in a
 * vector that is already long enough, while append_chunk_header grows the vector. make_wav and
 * make_bmp put whole files together from these, and write_bytes saves one to disk.
 */
#include "bmp_bytes.h"

#include <cstdio>

void put16(bytes& b, size_t at, unsigned v)
{
    // The low byte comes first: 0x1234 becomes 0x34, 0x12. b has to hold at least at + 2 bytes,
    // because nothing here grows it.
    b[at] = v & 255;
    b[at + 1] = v >> 8 & 255;
}

void put32(bytes& b, size_t at, uint32_t v)
{
    // Two 16-bit halves, low half first, give the full little-endian order.
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

void write_bytes(const std::string& path, const bytes& b)
{
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
}

void put_be32(bytes& b, size_t at, uint32_t v)
{
    // With i = 0 the shift is 24, so the most significant byte lands at `at`.
    for (int i = 0; i < 4; ++i) b[at + i] = v >> (24 - 8 * i) & 255;
}

void append_chunk_header(bytes& b, const char* tag, uint32_t length)
{
    b.insert(b.end(), tag, tag + 4);
    // The four length bytes are made room for first, because put32 only overwrites bytes that
    // already exist.
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, length);
}

bytes make_wav(int channels, int bits, int rate, size_t frames)
{
    // This is the bytes per frame: 2 channels of 16 bits give 4.
    unsigned align = channels * bits / 8;
    bytes b;
    // 36 = 4 for "WAVE" + 8 for the fmt header + 16 for its body + 8 for the data header, plus the
    // data itself.
    append_chunk_header(b, "RIFF", uint32_t(36 + frames * align));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    append_chunk_header(b, "fmt ", 16);
    size_t fmt = b.size();
    b.resize(fmt + 16);
    put16(b, fmt, 1);
    put16(b, fmt + 2, channels);
    put32(b, fmt + 4, rate);
    put32(b, fmt + 8, rate * align);
    put16(b, fmt + 12, align);
    put16(b, fmt + 14, bits);
    append_chunk_header(b, "data", uint32_t(frames * align));
    for (size_t i = 0; i < frames * align; ++i) b.push_back((i * 131) >> 2 & 255);
    return b;
}

bytes make_bmp(int w, int h, int bits, const std::function<uint32_t(int, int)>& colour)
{
    // Each row is padded to a multiple of 4 bytes: w = 3 at 24 bits is 72 bits, and (72 + 31) / 32
    // * 4 = 12 bytes.
    int palette = bits == 8 ? 256 : 0, row = (w * bits + 31) / 32 * 4;
    // The 54 is the 14-byte file header plus the 40-byte info header; each palette entry takes 4
    // bytes.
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
            // Rows are stored bottom-up, so image row y is file row h - 1 - y.
            unsigned char* p = &b[offset + size_t(h - 1 - y) * row + size_t(x) * bits / 8];
            // At 8 bits one byte holds the index; otherwise the low byte comes first, so 0xRRGGBB
            // is stored as B, G, R.
            for (int k = 0; k < bits / 8; ++k) p[k] = bits == 8 ? c : c >> (8 * k) & 255;
        }
    return b;
}
