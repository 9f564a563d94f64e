/*
 * Opens an MP3 file with mpg123 set to a single output format, rejects files with no frames or
 * with fewer frames than their encoder tag promises, and then hands out decoded stereo frames on
 * demand. open_mp3_decoder must succeed before decode_mp3 or rewind_mp3_decoder is called, because
 * both use the handle as they find it. Every failure goes through fail, which closes the handle
 * again. Looping works by seeking back to the start whenever mpg123 reports the end.
 */
#include "mp3_decoder.h"

#include <cstdio>

#include "asset_check.h"

static bool fail(mp3_decoder& d, const char* file, const char* why)
{
    fprintf(stderr, "%s: cannot play music: %s\n", file, why);
    close_mp3_decoder(d);
    return false;
}

bool open_mp3_decoder(mp3_decoder& d, const char* file, bool loop)
{
    // Resetting first leaves the handle null, so a failure before mpg123_new makes fail's close do
    // nothing.
    d = mp3_decoder{};
    d.loop = loop;
    char why[256];
    if (!check_mp3_file(file, why, sizeof why)) return fail(d, file, why);
    int err = MPG123_OK;
    d.handle = mpg123_new(nullptr, &err);
    if (!d.handle) return fail(d, file, mpg123_plain_strerror(err));
    // Whatever the file's rate and channels, mpg123 hands out 44100 Hz stereo.
    mpg123_param(d.handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clearing every accepted format first leaves this one as the only output, so mpg123 converts
    // any other rate or channel count to it.
    mpg123_format_none(d.handle);
    mpg123_format(d.handle, decoder_rate, MPG123_STEREO, MPG123_ENC_UNSIGNED_16);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(d.handle, file) != MPG123_OK ||
        mpg123_getformat(d.handle, &rate, &channels, &encoding) != MPG123_OK)
        return fail(d, file, mpg123_strerror(d.handle));
    // An encoder tag states the exact length; a file holding fewer frames
    // than it promises was cut short.
    off_t promised = mpg123_length(d.handle);
    long delay = -1;
    double unused = 0;
    // A readable encoder delay of 0 or more is taken as the sign that the file carries an encoder
    // tag.
    bool tagged = mpg123_getstate(d.handle, MPG123_ENC_DELAY, &delay, &unused) == MPG123_OK &&
                  delay >= 0;
    // The scan reads every frame, which makes the next length exact and leaves the read position
    // at the end; hence the rewind before returning.
    if (mpg123_scan(d.handle) != MPG123_OK) return fail(d, file, mpg123_strerror(d.handle));
    off_t length = mpg123_length(d.handle);
    if (length <= 0) return fail(d, file, "no audio frames");
    if (tagged && length < promised) return fail(d, file, "truncated");
    rewind_mp3_decoder(d);
    return true;
}

void close_mp3_decoder(mp3_decoder& d)
{
    if (d.handle) mpg123_delete(d.handle);
    d.handle = nullptr;
}

void rewind_mp3_decoder(mp3_decoder& d)
{
    // A failed seek marks the decoder finished, so decode_mp3 then writes only silence.
    d.finished = mpg123_seek(d.handle, 0, SEEK_SET) < 0;
}

size_t decode_mp3(mp3_decoder& d, uint16_t* out, size_t frames)
{
    size_t filled = 0;
    bool wrapped_empty = false;  // a wrap that gave nothing: stop instead of spinning
    while (filled < frames && !d.finished) {
        size_t bytes = 0;
        // Each stereo frame is two 16-bit samples, 4 bytes, so the byte room is (frames - filled)
        // * 4 and out is indexed at 2 * filled.
        int r = mpg123_read(d.handle, out + 2 * filled, (frames - filled) * 4, &bytes);
        filled += bytes / 4;
        if (bytes > 0) wrapped_empty = false;
        // A read that ends again with no bytes right after a rewind would rewind for ever;
        // wrapped_empty allows one rewind until some audio arrives.
        if (r == MPG123_DONE && d.loop && !wrapped_empty) {
            rewind_mp3_decoder(d);
            wrapped_empty = true;
        } else if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            d.finished = true;
        }
    }
    // Example: 1024 frames asked, 300 decoded before a non-looping end: samples 600 to 2047 become
    // silence, and 300 is returned.
    for (size_t i = 2 * filled; i < 2 * frames; i++) out[i] = silent_sample;
    return filled;
}
