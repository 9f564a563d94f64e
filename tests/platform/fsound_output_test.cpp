// What really comes out of the sound device: ALSA's default routed to a file
// while fsound_probe plays a stream under a script, compared with the decoded
// file. The file device runs faster than real time, so positions are compared
// in captured frames, never in seconds of the wall clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "harness.h"
#include "mp3_decoder.h"
#include "music_match.h"


static std::string music_file(const std::string& name)
{
    return game_asset_dir("test_music") + "/" + name;
}

// Mono (left + right) of the captured signed PCM.
static std::vector<float> capture_probe(const std::string& file, const std::string& script)
{
    xvfb x = start_xvfb();
    std::string dir = make_temp_dir("fsound_output");
    std::string pcm = dir + "/out.raw";
    std::string home = make_capture_home(dir, pcm);
    game_process g = start_game(FSOUND_PROBE, dir,
                                {"DISPLAY=" + x.display, "HOME=" + home, "PROBE_FILE=" + file,
                                 "PROBE_SCRIPT=" + script});
    int status = wait_game(g, 60);
    EXPECT_EQ(status, 0) << read_file(g.err_file);
    EXPECT_NE(read_file(g.out_file).find("init 1\n"), std::string::npos) << read_file(g.out_file);
    std::vector<int16_t> samples = read_pcm(pcm);
    stop_xvfb(x);
    remove_tree(dir);
    return mono_of(samples);
}

// Where in the decoded music (from q_lo to q_hi) the captured window at p
// is: a coarse search on every 8th offset and sample, then a fine one.
static size_t find_in_music(const std::vector<float>& capture, size_t p,
                            const std::vector<float>& music, size_t q_lo, size_t q_hi,
                            double& best)
{
    const size_t coarse = 8;
    best = -1;
    size_t at = q_lo;
    for (size_t q = q_lo; q <= q_hi && q + span <= music.size(); q += coarse) {
        double c = correlation(capture, p, music, q, coarse);
        if (c > best) best = c, at = q;
    }
    best = -1;
    size_t fine = at;
    for (size_t q = at > coarse ? at - coarse : 0; q <= at + coarse && q + span <= music.size(); q++) {
        double c = correlation(capture, p, music, q);
        if (c > best) best = c, fine = q;
    }
    return fine;
}

// A jump back in the music larger than this is a restart. On a busy machine
// the fast file device can outrun the feeder and replay a buffer or two,
// which moves the music back by far less.
static const long restart_jump = 100000;

// The captured music: from the first to the last sample that is not silence.
struct segment {
    size_t first = 0, last = 0, total = 0;
};

static segment music_segment(const std::vector<float>& capture)
{
    segment s;
    s.total = capture.size();
    size_t i = 0;
    while (i < capture.size() && capture[i] == 0) i++;
    s.first = i;
    for (size_t j = i; j < capture.size(); j++)
        if (capture[j] != 0) s.last = j;
    return s;
}

// Every half second of the segment is the decoded music (so the samples'
// format is right), running on from its start without skipping ahead or
// starting again.
static void expect_continuous(const std::vector<float>& capture, const segment& s,
                              const std::vector<float>& music)
{
    double best;
    long lag = long(find_in_music(capture, s.first + rate / 2, music, 0, rate / 2 + 8192, best)) -
               long(rate / 2);
    ASSERT_GT(best, 0.95);
    ASSERT_LT(lag, 8192);
    for (size_t k = rate / 2; s.first + k + span < s.last; k += rate / 2) {
        long expected = long(k) + lag;
        if (correlation(capture, s.first + k, music, size_t(expected)) > 0.95) continue;
        long q = long(find_in_music(capture, s.first + k, music,
                                    size_t(std::max(0l, expected - 3 * restart_jump)),
                                    size_t(expected), best));
        EXPECT_GT(best, 0.95) << "not the music at frame " << k;
        EXPECT_LT(expected - q, restart_jump) << "the music started again at frame " << k;
        lag = q - long(k);
    }
}

TEST(FsoundOutput, PlaysTheMusicThenSilenceAfterStop)
{
    std::string file = music_file("bright.mp3");
    std::vector<float> capture = capture_probe(file, "play 2 stop 1");
    segment s = music_segment(capture);
    ASSERT_GT(s.last, s.first + rate) << "less than a second of music came out";
    double sum = 0;
    for (size_t i = s.first; i < s.last; i++) sum += double(capture[i]) * capture[i];
    EXPECT_GT(std::sqrt(sum / double(s.last - s.first)), 500.0);
    // After the stop the device kept running, silent, for a while.
    EXPECT_GT(s.total - s.last, rate / 4) << "no silence after the stop";
    expect_continuous(capture, s, decoded_mono(file, s.last - s.first + rate));
}

TEST(FsoundOutput, PlayOnAPlayingStreamLetsItGoOn)
{
    std::string file = music_file("dark.mp3");
    std::vector<float> capture = capture_probe(file, "play 2 play 1 stop 0.5");
    segment s = music_segment(capture);
    ASSERT_GT(s.last, s.first + rate);
    EXPECT_GT(s.total - s.last, rate / 8);
    expect_continuous(capture, s, decoded_mono(file, s.last - s.first + rate));
}

TEST(FsoundOutput, StopThenPlayStartsFromTheBeginning)
{
    std::string file = music_file("bright.mp3");
    std::vector<float> capture = capture_probe(file, "play 2 stop play 1 stop 0.5");
    segment s = music_segment(capture);
    ASSERT_GT(s.last, s.first + 2 * rate);
    std::vector<float> music = decoded_mono(file, s.last - s.first + rate);
    // The end of the captured music is music from well before where an
    // uninterrupted stream would be by then.
    size_t p = s.last - span;
    double best;
    size_t q = find_in_music(capture, p, music, 0, p - s.first + 8192, best);
    EXPECT_GT(best, 0.95);
    EXPECT_GT(long(p - s.first) - long(q), restart_jump);
}
