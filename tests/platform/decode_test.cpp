// Decoding the generated music: exact lengths and seamless loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bmp_bytes.h"
#include "harness.h"
#include "mp3_decoder.h"

static std::string music_file(const std::string& name)
{
    return game_asset_dir("test_music") + "/" + name;
}

// How many frames the generator synthesised for each piece.
static std::map<std::string, size_t> synthesised_frames()
{
    std::map<std::string, size_t> frames;
    std::ifstream list(music_file("frames.txt"));
    std::string name;
    size_t count;
    while (list >> name >> count) frames[name] = count;
    return frames;
}

// Frames of a whole non-looping decode, in chunks the size Allegro asks for.
static std::vector<uint16_t> decode_frames(const std::string& file, bool loop, size_t frames)
{
    mp3_decoder d;
    EXPECT_TRUE(open_mp3_decoder(d, file.c_str(), loop));
    std::vector<uint16_t> out(frames * 2);
    for (size_t at = 0; at < frames; at += 2048)
        decode_mp3(d, out.data() + 2 * at, std::min<size_t>(2048, frames - at));
    close_mp3_decoder(d);
    return out;
}

static size_t decoded_length(const std::string& file)
{
    mp3_decoder d;
    EXPECT_TRUE(open_mp3_decoder(d, file.c_str(), false));
    std::vector<uint16_t> chunk(2 * 2048);
    size_t total = 0, got;
    while ((got = decode_mp3(d, chunk.data(), 2048)) > 0) total += got;
    close_mp3_decoder(d);
    return total;
}

TEST(Decode, LengthIsExactlyWhatWasEncoded)
{
    std::map<std::string, size_t> frames = synthesised_frames();
    ASSERT_GE(frames.size(), 2u);
    for (const auto& [name, count] : frames) {
        if (name.find("22k") != std::string::npos) continue;
        // lame's header lets the decoder drop its delay and padding exactly.
        EXPECT_EQ(decoded_length(music_file(name)), count) << name;
    }
}

TEST(Decode, OtherRatesComeOutAt44100)
{
    std::map<std::string, size_t> frames = synthesised_frames();
    ASSERT_TRUE(frames.count("bright_22k.mp3"));
    double expected = frames["bright_22k.mp3"] * 44100.0 / 22050.0;
    EXPECT_NEAR(double(decoded_length(music_file("bright_22k.mp3"))), expected, 0.001 * expected);
}

static int channel(const std::vector<uint16_t>& pcm, size_t frame, int c)
{
    return int(pcm[2 * frame + c]) - 0x8000;
}

TEST(Decode, LoopWrapsWithoutGapOrClick)
{
    for (const auto& [name, count] : synthesised_frames()) {
        if (name.find("22k") != std::string::npos) continue;
        size_t extra = 44100;
        std::vector<uint16_t> pcm = decode_frames(music_file(name), true, count + extra);
        // After the wrap the file starts again, sample for sample: no gap.
        for (size_t i = 0; i < 2 * extra; i++)
            ASSERT_EQ(pcm[2 * count + i], pcm[i]) << name << " sample " << i << " after the wrap";
        // The step across the wrap is no larger than the music's usual steps:
        // within the 99th percentile of all its sample-to-sample steps.
        for (int c = 0; c < 2; c++) {
            std::vector<int> steps;
            for (size_t f = 1; f < count; f++)
                steps.push_back(std::abs(channel(pcm, f, c) - channel(pcm, f - 1, c)));
            std::sort(steps.begin(), steps.end());
            int usual = steps[steps.size() * 99 / 100];
            int wrap = std::abs(channel(pcm, count, c) - channel(pcm, count - 1, c));
            EXPECT_LE(wrap, usual) << name << " channel " << c;
            EXPECT_GT(steps.back(), 1000) << name << ": the music is not silence";
        }
    }
}

TEST(Decode, OnceModeEndsInSilence)
{
    size_t count = synthesised_frames()["dark.mp3"];
    std::vector<uint16_t> pcm = decode_frames(music_file("dark.mp3"), false, count + 4096);
    for (size_t i = 2 * count; i < pcm.size(); i++) ASSERT_EQ(pcm[i], silent_sample) << i;
}

// A chord of two tones (or silence), seconds long, as a 16-bit WAV.
static void write_tone_wav(const std::string& path, int rate, int channels, double seconds, bool silent)
{
    const size_t frames = size_t(std::lround(seconds * rate));
    bytes b = make_wav(channels, 16, rate, frames);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            double t = double(i) / rate;
            int v = silent ? 0 : int(8000 * (std::sin(2 * M_PI * 440 * t) + std::sin(2 * M_PI * (554 + 110 * c) * t)));
            put16(b, 44 + 2 * (i * channels + c), unsigned(v) & 0xffff);
        }
    write_bytes(path, b);
}

// lame's encoding of the tone, written next to the WAV.
static std::string lame_encode(const std::string& dir, const std::string& name, int rate, int channels,
                               bool silent, const std::string& options)
{
    const std::string wav = dir + "/" + name + ".wav", mp3 = dir + "/" + name;
    write_tone_wav(wav, rate, channels, 0.7, silent);
    const std::string command = "lame --quiet " + options + " " + wav + " " + mp3;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return mp3;
}

// What open_mp3_decoder prints on stderr (nothing when it opens) and how
// long it takes.
struct open_result {
    bool opened;
    std::string err;
    double seconds;
};

static open_result open_and_close(const std::string& file)
{
    mp3_decoder d;
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    bool opened = open_mp3_decoder(d, file.c_str(), false);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string err = testing::internal::GetCapturedStderr();
    close_mp3_decoder(d);
    return {opened, err, seconds};
}

// The encoder tag's frame count as it stands in a mono MPEG-2 first frame:
// after 4 bytes of header, 9 of side information, "Info" or "Xing" and 4 of
// flags.
static uint32_t mono_mpeg2_tag_count(const std::string& b)
{
    uint32_t count = 0;
    for (int i = 21; i < 25; ++i) count = count << 8 | (unsigned char)b[i];
    return count;
}

// Files as lame writes them, of every rate and channel count the music may
// have, CBR and VBR, with CRC or an ID3v2 tag: each plays its 0.7 s, the
// encoder delay and padding trimmed, resampled to 44100 Hz. (At 8000 Hz
// lame has room for its tag only in a frame of 32 kbit/s or more.) lame's
// VBR of silence at 22050 Hz is, after the tag's frame of 208 bytes, all
// frames of the shortest length, 26 bytes: its tag promises exactly what
// the bytes can hold.
TEST(Decode, LameFilesOfEveryLayoutPlayTheirWholeLength)
{
    const struct {
        const char* name;
        int rate, channels;
        bool silent;
        const char* options;
        bool tag_at_bound = false;
    } encodes[] = {
        {"cbr_44100_stereo.mp3", 44100, 2, false, "-b 128 --cbr"},
        {"vbr_44100_mono.mp3", 44100, 1, false, "-m m -V 2"},
        {"crc_id3v2_44100.mp3", 44100, 2, false, "-p --id3v2-only --tt Loop"},
        {"vbr_48000_stereo.mp3", 48000, 2, false, "-V 4"},
        {"cbr_32000_mono.mp3", 32000, 1, false, "-m m -b 48"},
        {"cbr_22050_mono.mp3", 22050, 1, false, "-m m -b 64"},
        {"vbr_22050_stereo_id3v2.mp3", 22050, 2, false, "-V 6 --add-id3v2 --tt Loop"},
        {"vbr_11025_mono.mp3", 11025, 1, false, "-m m -V 7"},
        {"cbr_8000_mono.mp3", 8000, 1, false, "-m m -b 32"},
        {"vbr_8000_mono_silence.mp3", 8000, 1, true, "-m m -V 9 -b 8 -F"},
        {"vbr_22050_mono_silence.mp3", 22050, 1, true, "-m m -V 9 -b 8", true},
    };
    const std::string dir = make_temp_dir("decode_lame");
    for (const auto& e : encodes) {
        SCOPED_TRACE(e.name);
        const std::string mp3 = lame_encode(dir, e.name, e.rate, e.channels, e.silent, e.options);
        if (e.tag_at_bound) {
            const std::string b = read_file(mp3);
            ASSERT_EQ((b.size() - 208) % 26, 0u);
            ASSERT_EQ(mono_mpeg2_tag_count(b), (b.size() - 208) / 26);
        }
        open_result r = open_and_close(mp3);
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.err, "");
        // Resampling may round by a frame of the file's rate.
        const double frames = std::lround(0.7 * e.rate) * 44100.0 / e.rate,
                     slack = e.rate == 44100 ? 0 : 44100.0 / e.rate + 1;
        EXPECT_NEAR(double(decoded_length(mp3)), frames, slack);
    }
    remove_tree(dir);
}

// The file of 0.7 s, mono at 22050 Hz, 64 kbit/s, whose encoder tag is
// patched: refused at once, also where libmpg123 would first step through
// every frame promised (about 47 s for 0xfffffff0). Its first frame, the
// tag's, is 72 x 64000 / 22050 = 208 bytes, the shortest at that rate
// 72 x 8000 / 22050 = 26: the bytes after the tag's frame hold at most
// (size - 208) / 26 frames. A count that fits but exceeds the frames present
// is left to the decoder's own length check.
TEST(Decode, EncoderTagPromisingMoreThanTheFileHoldsIsRefusedAtOnce)
{
    const std::string dir = make_temp_dir("decode_tag");
    const std::string mp3 = lame_encode(dir, "intro.mp3", 44100, 1, false, "-m m -b 64 --resample 22050");
    const std::string b = read_file(mp3);
    ASSERT_GT(b.size(), 208u);
    ASSERT_EQ(b.substr(0, 3), std::string("\xff\xf3\x80", 3)) << "MPEG-2 layer III, 64 kbit/s, 22050 Hz, unpadded";
    ASSERT_EQ(b.substr(13, 4), "Info") << "the tag after 4 bytes of header and 9 of side information";
    ASSERT_EQ(b[20] & 1, 1) << "a frame count present";
    const uint32_t after = uint32_t(b.size() - 208), fit = after / 26;
    ASSERT_LT(mono_mpeg2_tag_count(b), fit) << "lame's own count is of fewer frames than fit";
    const std::string too_many = "truncated: its encoder tag promises %u frames, more than the " +
                                 std::to_string(after) + " bytes after the tag's frame can hold (" +
                                 std::to_string(fit) + " at most)";
    const struct {
        uint32_t promised;
        const char* why;  // "" when it plays
    } cases[] = {{0xfffffff0u, too_many.c_str()}, {0x10000000u, too_many.c_str()}, {fit + 1, too_many.c_str()},
                 {fit, "truncated"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.promised);
        bytes patched(b.begin(), b.end());
        put_be32(patched, 21, c.promised);
        const std::string path = dir + "/patched.mp3";
        write_bytes(path, patched);
        open_result r = open_and_close(path);
        EXPECT_FALSE(r.opened);
        char why[300];
        snprintf(why, sizeof why, c.why, c.promised);
        EXPECT_EQ(r.err, path + ": cannot play music: " + why + "\n");
        EXPECT_LT(r.seconds, 10) << "a stall";
    }
    remove_tree(dir);
}
