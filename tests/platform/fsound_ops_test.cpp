// The five operations in every order the games use them, and in the orders
// they must survive, with Allegro's silent sound driver.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <string>

#include "fsound.h"
#include "harness.h"

static std::string music_file(const std::string& name)
{
    return game_asset_dir("test_music") + "/" + name;
}

static double cpu_seconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Allegro without a display or sound card: install_sound falls back to the
// silent driver, whose streams hand out two buffers and then none.
struct FsoundOps : testing::Test {
    void SetUp() override { ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0); }
    void TearDown() override
    {
        FSOUND_Close();
        allegro_exit();
    }
};

TEST_F(FsoundOps, BeforeInitEverythingIsHarmless)
{
    testing::internal::CaptureStderr();
    FSOUND_STREAM* s = FSOUND_Stream_Open(music_file("bright.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s, nullptr);
    EXPECT_NE(err.find("bright.mp3"), std::string::npos) << err;
    EXPECT_EQ(FSOUND_Stream_Play(0, nullptr), -1);
    EXPECT_EQ(FSOUND_Stream_Stop(nullptr), 0);
    EXPECT_EQ(stream_playing(nullptr), 0);
    FSOUND_Close();
    FSOUND_Close();
}

TEST_F(FsoundOps, PlayStopSequenceAndAfterClose)
{
    EXPECT_EQ(FSOUND_Init(44100, 32, 0), 1);
    FSOUND_STREAM* theme = FSOUND_Stream_Open(music_file("bright.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    FSOUND_STREAM* outro = FSOUND_Stream_Open(music_file("dark.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(outro, nullptr);
    EXPECT_EQ(stream_playing(theme), 0) << "opened, not started";
    EXPECT_EQ(FSOUND_Stream_Play(0, theme), 0);
    EXPECT_EQ(stream_playing(theme), 1);
    sleep_seconds(0.1);
    // The search game's second hit: stop the stopped stream, play the playing one.
    EXPECT_EQ(FSOUND_Stream_Stop(theme), 1);
    EXPECT_EQ(FSOUND_Stream_Play(0, outro), 0);
    EXPECT_EQ(FSOUND_Stream_Stop(theme), 1);
    EXPECT_EQ(FSOUND_Stream_Play(0, outro), 0);
    EXPECT_EQ(stream_playing(theme), 0);
    EXPECT_EQ(stream_playing(outro), 1);
    EXPECT_EQ(FSOUND_Stream_Stop(outro), 1);
    EXPECT_EQ(FSOUND_Stream_Stop(outro), 1);
    EXPECT_EQ(stream_playing(outro), 0);
    // The platform game's intro restarts its stream three ticks in a row.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(FSOUND_Stream_Stop(theme), 1);
        EXPECT_EQ(FSOUND_Stream_Play(0, theme), 0);
        EXPECT_EQ(stream_playing(theme), 1);
    }
    EXPECT_EQ(FSOUND_Stream_Play(0, nullptr), -1);
    EXPECT_EQ(FSOUND_Stream_Stop(nullptr), 0);
    FSOUND_Close();
    // Old handles are unknown now; nothing is touched through them.
    EXPECT_EQ(FSOUND_Stream_Play(0, theme), -1);
    EXPECT_EQ(FSOUND_Stream_Stop(outro), 0);
    EXPECT_EQ(stream_playing(theme), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FSOUND_Stream_Open(music_file("dark.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0), nullptr);
    testing::internal::GetCapturedStderr();
    FSOUND_Close();
    // And the layer starts again.
    EXPECT_EQ(FSOUND_Init(44100, 32, 0), 1);
    FSOUND_STREAM* again = FSOUND_Stream_Open(music_file("dark.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FSOUND_Stream_Play(0, again), 0);
}

TEST_F(FsoundOps, ThreeStreamsOfOneFile)
{
    FSOUND_Init(44100, 32, 0);
    FSOUND_STREAM* s[3];
    for (FSOUND_STREAM*& p : s) {
        p = FSOUND_Stream_Open(music_file("bright.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
        ASSERT_NE(p, nullptr);
    }
    EXPECT_NE(s[0], s[1]);
    EXPECT_NE(s[1], s[2]);
    for (FSOUND_STREAM* p : s) {
        EXPECT_EQ(FSOUND_Stream_Play(0, p), 0);
        EXPECT_EQ(FSOUND_Stream_Stop(p), 1);
    }
}

// The silent driver never offers a buffer again: the feeder must sleep, not spin.
TEST_F(FsoundOps, SilentDriverDoesNotSpin)
{
    FSOUND_Init(44100, 32, 0);
    FSOUND_STREAM* s = FSOUND_Stream_Open(music_file("bright.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_NE(s, nullptr);
    FSOUND_Stream_Play(0, s);
    double before = cpu_seconds();
    sleep_seconds(1.0);
    EXPECT_LT(cpu_seconds() - before, 0.3);
}

TEST_F(FsoundOps, OnlyWholeFiles)
{
    FSOUND_Init(44100, 32, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FSOUND_Stream_Open(music_file("bright.mp3").c_str(), FSOUND_LOOP_NORMAL, 100, 0), nullptr);
    EXPECT_EQ(FSOUND_Stream_Open(nullptr, FSOUND_LOOP_NORMAL, 0, 0), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("bright.mp3"), std::string::npos) << err;
}
