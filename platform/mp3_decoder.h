// Incremental MP3 decoding into what Allegro's audio streams play: 44100 Hz
// interleaved stereo, unsigned 16-bit. A decoder holds one mpg123 handle and
// no decoded audio of its own; the caller's buffer receives every sample.
#pragma once
#include <mpg123.h>

#include <cstddef>
#include <cstdint>

constexpr int decoder_rate = 44100;
constexpr uint16_t silent_sample = 0x8000;  // zero in unsigned 16-bit

struct mp3_decoder {
    mpg123_handle* handle = nullptr;
    bool loop = true;
    bool finished = false;  // a decoder that does not loop has reached its end
};

// Checks the file (through check_mp3_file, then mpg123's own parse of every
// frame) and opens it at its start. On failure prints one line on stderr
// naming the file and returns false.
bool open_mp3_decoder(mp3_decoder& d, const char* file, bool loop);
void close_mp3_decoder(mp3_decoder& d);
void rewind_mp3_decoder(mp3_decoder& d);
// Fills frames stereo frames. A looping decoder wraps from the last sample
// straight to the first; otherwise, and after a decoding error, the rest is
// silence. Returns how many frames came from the file.
size_t decode_mp3(mp3_decoder& d, uint16_t* out, size_t frames);
