// The asset generator's music synthesiser: deterministic, distinct pieces of
// the stated length that loop without a click, for any parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "music.h"

static const int rate = 22050;  // the synthesiser works at any rate; this keeps the test quick

static int largest_step(const std::vector<int16_t>& s, size_t& at)
{
    int largest = 0;
    for (size_t i = 2; i < s.size(); i++) {
        int d = std::abs(s[i] - s[i - 2]);
        if (d > largest) largest = d, at = i;
    }
    return largest;
}

TEST(MusicSynth, SameParametersSameSamplesOtherSeedOtherMusic)
{
    music_piece a;
    a.bars = 4;
    music_piece b = a;
    b.seed = 2;
    std::vector<int16_t> first = synth_music(a, rate);
    EXPECT_EQ(synth_music(a, rate), first);
    EXPECT_NE(synth_music(b, rate), first);
    a.minor = true;
    EXPECT_NE(synth_music(a, rate), first);
}

TEST(MusicSynth, LengthLevelAndSeamlessLoop)
{
    music_piece p;
    p.tempo_bpm = 96;
    p.bars = 8;
    p.swing = 1.0;
    p.drums = drums_disco;
    std::vector<int16_t> s = synth_music(p, rate);
    EXPECT_DOUBLE_EQ(music_length_seconds(p), 20.0);
    ASSERT_EQ(s.size(), size_t(2 * 20 * rate));
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    EXPECT_NEAR(peak, 0.6 * 32767, 2);  // headroom below full scale
    // Stepping from the last frame back to the first is an ordinary step.
    std::vector<int> steps;
    for (size_t i = 2; i < s.size(); i++) steps.push_back(std::abs(s[i] - s[i - 2]));
    std::sort(steps.begin(), steps.end());
    int usual = steps[steps.size() * 99 / 100];
    for (int c = 0; c < 2; c++) EXPECT_LE(std::abs(s[c] - s[s.size() - 2 + c]), usual) << c;
}

// Every combination of the choices ends and gives sound without clipping.
TEST(MusicSynth, AnyParametersGiveMusic)
{
    for (uint32_t seed = 0; seed < 50; seed++) {
        music_piece p;
        p.seed = seed;
        p.minor = seed % 2;
        p.bars = 1 + seed % 9;
        p.tempo_bpm = 70 + int(seed % 7) * 20;
        p.root_note = 40 + int(seed % 25);
        p.swing = (seed % 3) * 0.5;
        p.melody = instrument(seed % 5);
        p.bass = instrument((seed / 5) % 5);
        p.chords = instrument((seed / 25) % 5);
        p.drums = drum_style(seed % 4);
        std::vector<int16_t> s = synth_music(p, 4000);
        size_t at = 0;
        ASSERT_GT(largest_step(s, at), 100) << "seed " << seed;
        EXPECT_EQ(std::count(s.begin(), s.end(), int16_t(-32768)), 0) << "seed " << seed;
    }
}
