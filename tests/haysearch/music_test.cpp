// The music switches of the tick, heard through the real stream layer: its
// output goes to a file (ALSA's default device), compared with the decoded
// music files. Each switch must show up after the tick that makes it.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "fsound.h"
#include "harness.h"
#include "haysearch.h"
#include "music_match.h"

// Lets the layer play on until the capture holds a second more than now;
// returns the capture length before.
static size_t play_on(const std::string& pcm)
{
    size_t now = captured_frames(pcm);
    for (int i = 0; i < 200 && captured_frames(pcm) < now + rate; i++) sleep_seconds(0.05);
    return now;
}

TEST(HaysearchMusic, SpaceSwitchesToTheThemeAndEveryHitToTheOutro)
{
    std::string dir = make_temp_dir("haysearch_music");
    std::string pcm = dir + "/played.raw";
    setenv("HOME", make_capture_home(dir, pcm).c_str(), 1);
    // Allegro's sound drivers are driven by the background thread of its
    // X11 system driver.
    xvfb x = start_xvfb();
    ASSERT_EQ(allegro_init(), 0);
    ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
    std::string assets = game_asset_dir("haysearch");
    theme_stream = FSOUND_Stream_Open((assets + "/theme.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    intro_stream = FSOUND_Stream_Open((assets + "/intro.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    outro_stream = FSOUND_Stream_Open((assets + "/outro.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_TRUE(theme_stream && intro_stream && outro_stream);
    memset(target, 0, sizeof target);  // the resting shot hits it on every play tick
    FSOUND_Stream_Play(0, intro_stream);
    play_on(pcm);

    key[KEY_SPACE] = 1;
    size_t at_space = play_on(pcm);
    timer_proc();
    key[KEY_SPACE] = 0;
    ASSERT_EQ(in_intro, 0);
    size_t at_hit = play_on(pcm);
    timer_proc();
    ASSERT_EQ(won, 1);
    size_t at_second_hit = play_on(pcm);
    timer_proc();
    play_on(pcm);
    FSOUND_Close();
    allegro_exit();
    stop_xvfb(x);

    std::vector<float> capture = mono_capture(pcm);
    remove_tree(dir);
    std::vector<float> intro = decoded_mono(assets + "/intro.mp3", capture.size() + rate);
    std::vector<float> theme = decoded_mono(assets + "/theme.mp3", capture.size() + rate);
    std::vector<float> outro = decoded_mono(assets + "/outro.mp3", capture.size() + rate);

    size_t first_sound = 0;
    while (first_sound < capture.size() && capture[first_sound] == 0) first_sound++;
    double best;
    size_t intro_at = find_start(capture, first_sound > rate / 8 ? first_sound - rate / 8 : 0,
                                 first_sound + span, intro, best);
    ASSERT_GT(best, 0.9) << "the intro does not play first";
    int glitches = 0;
    size_t intro_end = follow(capture, intro_at + 8192, capture.size(), intro, 8192, glitches);
    EXPECT_GE(intro_end + rate / 4, at_space) << "the intro stopped before the Space tick";

    size_t theme_at = find_start(capture, intro_end - rate / 2, intro_end + span, theme, best);
    EXPECT_GT(best, 0.9) << "no theme after the Space tick";
    EXPECT_GE(theme_at, at_space);
    size_t theme_end = follow(capture, theme_at + 8192, capture.size(), theme, 8192, glitches);
    EXPECT_GE(theme_end + rate / 4, at_hit) << "the theme stopped before the hit";

    size_t outro_at = find_start(capture, theme_end - rate / 2, theme_end + span, outro, best);
    EXPECT_GT(best, 0.9) << "no outro after the hit";
    EXPECT_GE(outro_at, at_hit);
    // The second hit stops the stopped theme again and plays the playing
    // outro again: the outro goes on to the end of the capture.
    EXPECT_GT(capture.size(), at_second_hit + rate / 2);
    EXPECT_EQ(follow(capture, outro_at + 8192, capture.size(), outro, 8192, glitches),
              capture.size());
    printf("intro %zu-%zu, theme %zu-%zu, outro from %zu; %d skipped or repeated buffers\n",
           intro_at, intro_end, theme_at, theme_end, outro_at, glitches);
}
