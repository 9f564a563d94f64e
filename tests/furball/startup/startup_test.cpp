// The whole start-up of a furball program, run once in this process as the
// program runs it: in a private Xvfb, from the generated assets, its sound
// into ALSA's silent device. What it leaves in OpenGL, the start pose, the
// tick rate and the music it starts; then the sounds of Space on the title
// and in play, and the sounds and draws of a hit.
// Built once per program; the expected values are each program's own.
#include <gtest/gtest.h>

#include "sorvel.h"

#include <allegro/internal/aintern.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixed_gl_state.h"
#include "game_startup.h"

namespace {

#if FURBALL_LOWDETAIL
constexpr float expected_fog_start = 400, expected_fog_end = 500;
constexpr int particles_per_ball = 128;
#else
constexpr float expected_fog_start = 1200, expected_fog_end = 2000;
constexpr int particles_per_ball = 256;
#endif

// Allegro can start only once in a process: the first test starts the game,
// the others see what it left. 0 when the start-up succeeded.
int start_game_once()
{
    static int result = [] {
        enter_game_place("furball");
        static char program[] = "furball_game";
        char* argv[] = {program, nullptr};
        testing::internal::CaptureStdout();  // the start-up's progress lines
        int r = furball_start(argv);
        testing::internal::GetCapturedStdout();
        return r;
    }();
    return result;
}

struct furball_startup : ::testing::Test {
    void SetUp() override { ASSERT_EQ(start_game_once(), 0) << allegro_error; }
};

// A voice as Allegro plays it: its sample and the volume, pan and speed
// (per mille of the sample's own rate) play_sample gave it.
struct voice {
    int number;
    SAMPLE* sample;
    int volume, pan, speed;
};

std::vector<voice> playing_voices()
{
    std::vector<voice> voices;
    for (int v = 0; v < VIRTUAL_VOICES; v++)
        if (SAMPLE* s = voice_check(v))
            voices.push_back({v, s, voice_get_volume(v), voice_get_pan(v),
                              int(std::lround(voice_get_frequency(v) * 1000.0 / s->freq))});
    return voices;
}

const voice* voice_of(const std::vector<voice>& voices, const SAMPLE* s)
{
    for (const voice& v : voices)
        if (v.sample == s) return &v;
    return nullptr;
}

// Whether the voice starts its sample again at the end: it is moved just
// before the end and watched until it wraps round or stops.
bool loops(const voice& v)
{
    const int near_end = int(v.sample->len) - 64;
    voice_set_position(v.number, near_end);
    for (int i = 0; i < 500; i++) {
        if (voice_check(v.number) != v.sample) return false;
        const int at = voice_get_position(v.number);
        if (at >= 0 && at < near_end) return true;
        rest(5);
    }
    ADD_FAILURE() << "the voice neither stopped nor wrapped round";
    return false;
}

TEST_F(furball_startup, LeavesTheFixedStateBlendingAndTextures)
{
    expect_fixed_gl_state(expected_fog_start, expected_fog_end);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // The clear colour is the fog colour.
    expect_gl_colour(GL_COLOR_CLEAR_VALUE, 1.0f, 0.8f, 0.4f, 0.0f);
    expect_alpha_blending(GL_GREATER, 0.3f);
    // The three pictures, each its own texture, repeating.
    expect_own_repeating_textures({intro, outro, numbers});
}

TEST_F(furball_startup, LeavesTheStartPose)
{
    EXPECT_EQ(playerx, 150.0f);
    EXPECT_EQ(playery, 10.0f);
    EXPECT_EQ(playerz, 150.0f);
    EXPECT_FLOAT_EQ(lookx, float(-M_PI / 8));
    EXPECT_EQ(looky, 1.639519f);
    EXPECT_EQ(lookz, 0.0f);
}

TEST_F(furball_startup, CountsThirtyTicksASecond)
{
    EXPECT_NEAR(ticks_per_second(timer, tim), 30, 0.01);
}

TEST_F(furball_startup, PlaysTheThemeAloneLoopedAtFullVolumeCentredAtItsOwnSpeed)
{
    const std::vector<voice> voices = playing_voices();
    ASSERT_EQ(voices.size(), 1u) << "only the theme plays at the end of start-up";
    const voice& theme = voices[0];
    EXPECT_EQ(theme.sample, music);
    EXPECT_EQ(theme.volume, 255);
    EXPECT_EQ(theme.pan, 128);
    EXPECT_EQ(theme.speed, 1000);
    EXPECT_TRUE(loops(theme));
}

// Space held from the title on: the first tick plays "you know" alone, the
// 101st play tick the whistle; each once, at full volume, centred, at its
// own speed.
TEST_F(furball_startup, SpaceStartsPlayWithYouKnowAndWhistlesAfterTheCoolDown)
{
    auto expect_once_at_its_speed = [](const voice* v) {
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->volume, 255);
        EXPECT_EQ(v->pan, 128);
        EXPECT_EQ(v->speed, 1000);
        EXPECT_FALSE(loops(*v));
    };
    key[KEY_SPACE] = 1;
    timer_proc();
    std::vector<voice> voices = playing_voices();
    EXPECT_EQ(game_state, 2);
    EXPECT_EQ(voices.size(), 2u) << "the theme and \"you know\"";
    expect_once_at_its_speed(voice_of(voices, youknow));
    for (int tick = 1; tick <= 100; tick++) {
        timer_proc();
        EXPECT_EQ(voice_of(playing_voices(), whistle), nullptr) << "play tick " << tick;
    }
    timer_proc();
    key[KEY_SPACE] = 0;
    expect_once_at_its_speed(voice_of(playing_voices(), whistle));
}

// A hit draws for its particles first (four draws each), then the slash's
// speed, then the death cry; nothing more.
TEST_F(furball_startup, HitDrawsTheSlashSpeedThenTheCryAfterTheParticles)
{
    const int burst = 4 * particles_per_ball;
    const unsigned seed = 2718;
    srand(seed);
    std::vector<int> r(burst + 3);
    for (int& v : r) v = rand();
    const int speed = 900 + r[burst] % 200, cry = r[burst + 1] % 8;
    // The seed tells the two orders apart in both values.
    ASSERT_NE(speed, 900 + r[burst + 1] % 200);
    ASSERT_NE(cry, r[burst] % 8);

    for (ball* b : ballz) b->alive = 0;
    ball* target = ballz[7];
    target->alive = 1;
    // 50 units ahead of the eye, straight along the view.
    target->x = playerx + 50 * std::cos(lookx) * std::cos(looky);
    target->y = playery - 50 * std::sin(lookx);
    target->z = playerz + 50 * std::cos(lookx) * std::sin(looky);

    srand(seed);
    testing::internal::CaptureStdout();
    shoot();
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::vector<voice> voices = playing_voices();
    EXPECT_EQ(rand(), r[burst + 2]) << "the hit takes exactly its draws";
    ASSERT_EQ(target->alive, 0) << printed;

    const voice* s = voice_of(voices, slash);
    ASSERT_NE(s, nullptr) << "no slash";
    EXPECT_EQ(s->speed, speed);
    const voice* d = voice_of(voices, die[cry]);
    ASSERT_NE(d, nullptr) << "not the cry die" << cry + 1 << ".wav";
    EXPECT_EQ(d->speed, 1000);
    const voice* f = voice_of(voices, shot);
    ASSERT_NE(f, nullptr) << "no shot sound";
    EXPECT_EQ(f->speed, 1000);
    for (const voice* v : {s, d, f}) {
        EXPECT_EQ(v->volume, 255);
        EXPECT_EQ(v->pan, 128);
        EXPECT_FALSE(loops(*v)) << "each plays once";
    }
}

}  // namespace
