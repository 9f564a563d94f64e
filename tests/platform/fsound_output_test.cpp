// What really comes out of the sound device: ALSA's default routed to a file
// while fsound_probe plays a stream under a script, compared with the decoded
// file. The file device runs faster than real time, so positions are compared
// in captured frames, never in seconds of the wall clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"
#include "mp3_decoder.h"

static const size_t rate = 44100;
static const size_t window = 4096;  // frames compared at a time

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
    std::vector<float> mono(samples.size() / 2);
    for (size_t i = 0; i < mono.size(); i++) mono[i] = float(samples[2 * i]) + samples[2 * i + 1];
    return mono;
}

static std::vector<float> decoded_mono(const std::string& file, size_t frames)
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

// Normalised correlation of a window of a at p with a window of b at q.
static double correlation(const std::vector<float>& a, size_t p, const std::vector<float>& b,
                          size_t q)
{
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < window; i++) {
        ab += double(a[p + i]) * b[q + i];
        aa += double(a[p + i]) * a[p + i];
        bb += double(b[q + i]) * b[q + i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Where in the decoded music (from q_lo to q_hi) the captured window at p is.
static size_t find_in_music(const std::vector<float>& capture, size_t p,
                            const std::vector<float>& music, size_t q_lo, size_t q_hi,
                            double& best)
{
    best = -1;
    size_t at = q_lo;
    for (size_t q = q_lo; q <= q_hi && q + window <= music.size(); q++) {
        double c = correlation(capture, p, music, q);
        if (c > best) best = c, at = q;
    }
    return at;
}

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

// Every half second of the segment is the decoded music at one fixed offset:
// nothing skipped, repeated or restarted, and the samples' format is right.
static void expect_continuous(const std::vector<float>& capture, const segment& s,
                              const std::vector<float>& music)
{
    double best;
    size_t lag = find_in_music(capture, s.first + rate / 2, music, 0, rate / 2 + 8192, best);
    ASSERT_GT(best, 0.95);
    lag -= rate / 2;
    for (size_t k = rate / 2; s.first + k + window < s.last; k += rate / 2)
        EXPECT_GT(correlation(capture, s.first + k, music, k + lag), 0.95) << "at frame " << k;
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
    std::vector<float> capture = capture_probe(file, "play 1 play 1 stop 0.5");
    segment s = music_segment(capture);
    ASSERT_GT(s.last, s.first + rate);
    EXPECT_GT(s.total - s.last, rate / 8);
    expect_continuous(capture, s, decoded_mono(file, s.last - s.first + rate));
}

TEST(FsoundOutput, StopThenPlayStartsFromTheBeginning)
{
    std::string file = music_file("bright.mp3");
    std::vector<float> capture = capture_probe(file, "play 1 stop play 1 stop 0.5");
    segment s = music_segment(capture);
    ASSERT_GT(s.last, s.first + 2 * rate);
    std::vector<float> music = decoded_mono(file, s.last - s.first + rate);
    // The end of the captured music is music from well before where an
    // uninterrupted stream would be by then.
    size_t p = s.last - window;
    double best;
    size_t q = find_in_music(capture, p, music, 0, p - s.first + 8192, best);
    EXPECT_GT(best, 0.95);
    EXPECT_LT(q + rate / 2, p - s.first);
}
