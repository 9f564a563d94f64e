// Comparing the sound a game really played (ALSA's default device routed to
// a file) with the decoded music files, window by window.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"
#include "mp3_decoder.h"

inline constexpr size_t rate = 44100;
inline constexpr size_t span = 4096;  // frames compared at a time

inline size_t captured_frames(const std::string& pcm)
{
    struct stat st;
    return stat(pcm.c_str(), &st) == 0 ? size_t(st.st_size) / 4 : 0;
}

// Waits until the capture holds at least frames stereo frames: the game may
// play slower than real time on a loaded machine. False when the game ends
// first or on timeout.
inline bool wait_for_capture(const std::string& pcm, size_t frames, const game_process& g,
                             double timeout_seconds)
{
    const double end = now_seconds() + timeout_seconds;
    while (captured_frames(pcm) < frames) {
        if (!game_running(g) || now_seconds() > end) return captured_frames(pcm) >= frames;
        sleep_seconds(0.1);
    }
    return true;
}

// Both channels of captured stereo samples summed into one.
inline std::vector<float> mono_of(const std::vector<int16_t>& s)
{
    std::vector<float> mono(s.size() / 2);
    for (size_t i = 0; i < mono.size(); i++) mono[i] = float(s[2 * i]) + s[2 * i + 1];
    return mono;
}

inline std::vector<float> mono_capture(const std::string& pcm)
{
    return mono_of(read_pcm(pcm));
}

// The file decoded as the layer plays it, looping, for frames frames.
inline std::vector<float> decoded_mono(const std::string& file, size_t frames)
{
    mp3_decoder d;
    EXPECT_TRUE(open_mp3_decoder(d, file.c_str(), true));
    std::vector<uint16_t> pcm(2 * frames);
    decode_mp3(d, pcm.data(), frames);
    close_mp3_decoder(d);
    std::vector<float> mono(frames);
    for (size_t i = 0; i < frames; i++)
        mono[i] = float(int(pcm[2 * i]) - 0x8000) + float(int(pcm[2 * i + 1]) - 0x8000);
    return mono;
}

// Normalised correlation of a window of a at p with a window of b at q,
// taking every step-th sample.
inline double correlation(const std::vector<float>& a, size_t p, const std::vector<float>& b,
                          size_t q, size_t step = 1)
{
    if (p + span > a.size() || q + span > b.size()) return 0;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < span; i += step) {
        ab += double(a[p + i]) * b[q + i];
        aa += double(a[p + i]) * a[p + i];
        bb += double(b[q + i]) * b[q + i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Where the captured window at p lies in music, between q_lo and q_hi.
inline size_t find_in(const std::vector<float>& capture, size_t p, const std::vector<float>& music,
               size_t q_lo, size_t q_hi, double& best)
{
    best = -1;
    size_t at = q_lo;
    for (size_t q = q_lo; q <= q_hi; q++) {
        double c = correlation(capture, p, music, q);
        if (c > best) best = c, at = q;
    }
    return at;
}

// Follows the music through the capture from p (music offset q) in quarter
// seconds while it matches, up to the capture position end. Re-finds the
// offset when the output skipped or repeated a buffer (counted in glitches;
// the window over such a seam matches nowhere, and the next one confirms
// it). Returns where the music stopped matching, or end; a miss in the last
// window, with none after it to tell, counts as such a seam: a game the
// machine held back skips a buffer as readily at the capture's end.
inline size_t follow(const std::vector<float>& capture, size_t p, size_t end,
              const std::vector<float>& music, size_t q, int& glitches)
{
    const size_t step = rate / 4, reach = 65536;
    size_t miss = end;
    for (; p + span < end; p += step, q += step) {
        if (correlation(capture, p, music, q) > 0.9) {
            miss = end;
            continue;
        }
        double best;
        size_t found = find_in(capture, p, music, q > reach ? q - reach : 0, q + reach, best);
        if (best > 0.9) {
            q = found;
            glitches++;
            miss = end;
        } else if (miss != end) {
            return miss;
        } else {
            miss = p;
        }
    }
    return end;
}

// Where music begins from its start in the capture, searched from p_lo to
// p_hi; best is the correlation found.
inline size_t find_start(const std::vector<float>& capture, size_t p_lo, size_t p_hi,
                         const std::vector<float>& music, double& best)
{
    best = -1;
    size_t at = p_lo;
    for (size_t p = p_lo; p < p_hi; p++) {
        double c = correlation(capture, p + 8192, music, 8192);
        if (c > best) best = c, at = p;
    }
    return at;
}
