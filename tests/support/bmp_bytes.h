// Asset files written byte by byte, so that a test controls every field
// (and can make a hostile one from a valid one).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

typedef std::vector<unsigned char> bytes;

// Little-endian fields at a byte offset.
void put16(bytes& b, size_t at, unsigned v);
void put32(bytes& b, size_t at, uint32_t v);

// A bottom-up BMP with a 40-byte header; pixel (x, y) gets colour(x, y)
// (an index for 8 bits, 0xRRGGBB otherwise); 8-bit files carry a grey ramp.
bytes make_bmp(int w, int h, int bits, const std::function<uint32_t(int, int)>& colour);
