// Asset files written byte by byte, so that a test controls every field
// (and can make a hostile one from a valid one).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef std::vector<unsigned char> bytes;

// Little-endian fields at a byte offset.
void put16(bytes& b, size_t at, unsigned v);
void put32(bytes& b, size_t at, uint32_t v);
// A big-endian one, as MPEG audio writes them.
void put_be32(bytes& b, size_t at, uint32_t v);

// A RIFF chunk header: the tag's four bytes, then the length.
void append_chunk_header(bytes& b, const char* tag, uint32_t length);
// A plain PCM WAV: "fmt " of 16 bytes, then the data chunk of frames frames
// (filled with a pattern; its samples start at byte 44).
bytes make_wav(int channels, int bits, int rate, size_t frames);

// Writes b as the whole file at path.
void write_bytes(const std::string& path, const bytes& b);

// A bottom-up BMP with a 40-byte header; pixel (x, y) gets colour(x, y)
// (an index for 8 bits, 0xRRGGBB otherwise); 8-bit files carry a grey ramp.
bytes make_bmp(int w, int h, int bits, const std::function<uint32_t(int, int)>& colour);
