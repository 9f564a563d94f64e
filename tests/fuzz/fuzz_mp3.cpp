// MP3 check, then libmpg123 decoding the whole input, fed from memory, to
// the format the music layer asks for.
#include "asset_check.h"

#include <mpg123.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char why[200];
    if (!check_mp3_data(data, size, why, sizeof why)) return 0;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) return 0;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_UNSIGNED_16);
    if (mpg123_open_feed(h) == MPG123_OK && mpg123_feed(h, data, size) == MPG123_OK) {
        static unsigned char out[32768];
        size_t done = 0;
        int r;
        do r = mpg123_read(h, out, sizeof out, &done);
        while (r == MPG123_OK || r == MPG123_NEW_FORMAT);
    }
    mpg123_delete(h);
    return 0;
}
