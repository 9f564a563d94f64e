// Decoding the generated music: exact lengths and seamless loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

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
