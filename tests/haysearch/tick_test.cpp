// The game tick: the intro orbit, the end of the intro, walking, looking
// down, the fence, the hit test and the music each switch leaves playing.
// Keys are Allegro's key array, set here; the three music streams are the
// game's files on the stream layer's silent driver.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fsound.h"
#include "haysearch.h"
#include "playing_streams.h"

static void open_music_once()
{
    static bool opened = false;
    if (opened) return;
    opened = true;
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    FSOUND_Init(44100, 32, 0);
    const std::string dir = HAYSEARCH_ASSET_DIR;
    theme_stream = FSOUND_Stream_Open((dir + "/theme.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    intro_stream = FSOUND_Stream_Open((dir + "/intro.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    outro_stream = FSOUND_Stream_Open((dir + "/outro.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_TRUE(theme_stream && intro_stream && outro_stream);
}

// The three streams, in the order failure messages number them.
struct music_streams {
    FSOUND_STREAM* s[3];
};
static music_streams music() { return {{intro_stream, theme_stream, outro_stream}}; }

// Only the given stream plays, as a switch to it leaves the music.
static void start_music(FSOUND_STREAM* stream)
{
    for (FSOUND_STREAM* s : music().s) FSOUND_Stream_Stop(s);
    FSOUND_Stream_Play(0, stream);
}

// The layer plays stream and neither of the other two (0 intro, 1 theme, 2 outro).
static testing::AssertionResult only_playing(FSOUND_STREAM* stream)
{
    music_streams m = music();
    int index = 0;
    while (index < 3 && m.s[index] != stream) index++;
    return plays_only(m.s, 3, index);
}

struct HaysearchTick : ::testing::Test {
    void SetUp() override
    {
        open_music_once();
        start_music(intro_stream);  // as start-up leaves it
        memset((void*)key, 0, KEY_MAX);
        in_intro = 1;
        won = recolor_index = state = 0;
        playerx = playerz = 20;
        playery = lookx = lookz = lookf = intro_angle = 0;
        looky = 0.7853982f;
        for (int a = 0; a < 3; a++) shot_pos[a] = shot_vel[a] = 0;
        // Far from the resting shot at the origin, so nothing is hit by chance.
        const float far[2][3] = {{150, 50, 150}, {155, 52, 153}};
        memcpy(target, far, sizeof target);
    }
    void TearDown() override { memset((void*)key, 0, KEY_MAX); }
    static void ticks(int n)
    {
        for (int i = 0; i < n; i++) timer_proc();
    }
    static void play()  // from the start of play, standing at the middle of the west side
    {
        start_music(theme_stream);
        in_intro = 0;
        playerx = 50;
        playerz = 100;
        looky = 0;
    }
};

TEST_F(HaysearchTick, IntroCirclesTheFieldFacingItsCentre)
{
    ticks(1);
    EXPECT_FLOAT_EQ(intro_angle, 0.02f);
    EXPECT_FLOAT_EQ(playerx, 199.98000f);
    EXPECT_FLOAT_EQ(playery, 100);
    EXPECT_FLOAT_EQ(playerz, 101.999867f);
    EXPECT_FLOAT_EQ(lookx, 0.7853982f);
    EXPECT_FLOAT_EQ(looky, 3.16159265f);

    // 157 steps of 0.02 come to about pi: the far side of the circle.
    ticks(156);
    EXPECT_NEAR(intro_angle, 3.14, 1e-4);
    EXPECT_NEAR(playerx, 0, 1e-3);
    EXPECT_NEAR(playerz, 100.159, 1e-3);
    EXPECT_NEAR(looky, 3.14 + M_PI, 1e-4);
    EXPECT_EQ(in_intro, 1);
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(only_playing(intro_stream));
}

TEST_F(HaysearchTick, ShotWaitsThroughTheIntroAndSpaceEndsIt)
{
    shot_vel[0] = 3;
    ticks(10);
    EXPECT_EQ(shot_pos[0], 0);
    key[KEY_SPACE] = 1;
    ticks(1);
    EXPECT_EQ(in_intro, 0);
    EXPECT_FLOAT_EQ(intro_angle, 0.22f);  // the ending tick still moves the camera
    EXPECT_EQ(shot_pos[0], 0);            // but not the shot
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(only_playing(theme_stream));
    ticks(1);
    EXPECT_EQ(shot_pos[0], 3);
    EXPECT_EQ(state, 2);
    EXPECT_FLOAT_EQ(intro_angle, 0.22f);
    EXPECT_TRUE(only_playing(theme_stream));
}

TEST_F(HaysearchTick, FirstPlayTickDropsOntoTheHeapInsideTheFence)
{
    ticks(1);  // the orbit starts at (199.98, 100, 102): outside 5 to 195
    key[KEY_SPACE] = 1;
    ticks(1);
    key[KEY_SPACE] = 0;
    ticks(1);
    EXPECT_EQ(playerx, 195);
    EXPECT_LT(playery, 11 + heap_height(199.96, 102));
    EXPECT_GT(playery, 9);
}

// Space held across the end of the intro and after.
TEST_F(HaysearchTick, LookingDownTakesWholeStepsWithoutAClamp)
{
    key[KEY_SPACE] = 1;
    ticks(1);  // ends the intro with the intro's pitch
    ticks(3);
    EXPECT_FLOAT_EQ(lookx, 0.7853982f);  // above pi/4 in double precision: no rise
    key[KEY_SPACE] = 0;
    const float fall[] = {0.5853982f, 0.3853982f, 0.1853982f, -0.0146018f, -0.0146018f};
    for (float expected : fall) {
        ticks(1);
        EXPECT_NEAR(lookx, expected, 2e-7);
    }
    key[KEY_SPACE] = 1;
    for (int i = 1; i <= 8; i++) {
        ticks(1);
        EXPECT_NEAR(lookx, -0.0146018 + 0.1 * i, 2e-6) << i;
    }
    ticks(2);
    EXPECT_NEAR(lookx, 0.7853982f, 2e-6);
    key[KEY_SPACE] = 0;
    ticks(5);
    EXPECT_NEAR(lookx, -0.0146, 1e-4);
    // One tick held: up to 0.0854, then down to -0.1146 where it rests.
    key[KEY_SPACE] = 1;
    ticks(1);
    EXPECT_NEAR(lookx, 0.0854, 1e-4);
    key[KEY_SPACE] = 0;
    ticks(3);
    EXPECT_NEAR(lookx, -0.1146, 1e-4);
}

TEST_F(HaysearchTick, WalkingTurningAndTheBob)
{
    play();
    key[KEY_UP] = 1;
    ticks(1);
    EXPECT_FLOAT_EQ(playerx, 51);
    EXPECT_FLOAT_EQ(playerz, 100);
    EXPECT_EQ(state, 1);
    EXPECT_FLOAT_EQ(lookf, 0.2f);
    EXPECT_NEAR(playery, 10 + 10.0 / 3 * sin(0.2) + heap_height(51, 100), 1e-4);

    key[KEY_UP] = 0;
    key[KEY_RIGHT] = 1;
    ticks(1);
    EXPECT_EQ(state, 2);
    EXPECT_FLOAT_EQ(looky, 0.1f);
    EXPECT_FLOAT_EQ(lookf, 0.3f);  // the phase runs on
    EXPECT_NEAR(playery, 10 + sin(0.3) + heap_height(51, 100), 1e-4);

    // Both directions cancel, and Up with Down still counts as walking.
    key[KEY_LEFT] = 1;
    key[KEY_UP] = 1;
    key[KEY_DOWN] = 1;
    ticks(1);
    EXPECT_NEAR(looky, 0.1f, 1e-7);
    EXPECT_NEAR(playerx, 51, 1e-5);
    EXPECT_EQ(state, 1);
}

struct fence_case {
    float x, z, heading;
    float want_x, want_z;
};

TEST_F(HaysearchTick, TheFenceKeepsThePlayerWithin5To195)
{
    const fence_case cases[] = {
        {195.5f, 100, 0, 195, 100},          // east
        {4.5f, 100, float(M_PI), 5, 100},    // west
        {100, 195.5f, float(M_PI / 2), 100, 195},
        {100, 4.5f, float(-M_PI / 2), 100, 5},
        {199.8f, 199.8f, float(M_PI / 4), 195, 195},  // a corner
    };
    for (const fence_case& c : cases) {
        SetUp();
        play();
        playerx = c.x;
        playerz = c.z;
        looky = c.heading;
        key[KEY_UP] = 1;
        ticks(1);
        EXPECT_NEAR(playerx, c.want_x, 1e-4) << c.x << "," << c.z;
        EXPECT_NEAR(playerz, c.want_z, 1e-4) << c.x << "," << c.z;
    }
    // Walked past 200 the heap adds nothing; the height is from before the clamp.
    SetUp();
    play();
    playerx = 199.5f;
    looky = 0;
    key[KEY_UP] = 1;
    ticks(1);
    EXPECT_EQ(playerx, 195);
    EXPECT_NEAR(playery, 10 + 10.0 / 3 * sin(0.2), 1e-5);
}

TEST_F(HaysearchTick, RestingShotHitsATargetNearTheOriginOnTheFirstPlayTick)
{
    struct hit_case {
        float a[3], b[3];
        int hit;
    };
    const hit_case cases[] = {
        {{3, 1, 2}, {5, 3, 4}, 1},    // midpoint (4, 2, 3)
        {{-4, 8, 0}, {-8, 10, 2}, 0}, // midpoint (-6, 9, 1): 10.86 away
        {{10, 0, 0}, {10, 0, 0}, 0},  // exactly 10: not below
        {{9, 0, 0}, {10.9f, 0, 0}, 1},
    };
    for (const hit_case& c : cases) {
        SetUp();
        memcpy(target[0], c.a, sizeof c.a);
        memcpy(target[1], c.b, sizeof c.b);
        key[KEY_SPACE] = 1;
        ticks(1);  // the intro ends: no test
        EXPECT_EQ(won, 0);
        EXPECT_TRUE(only_playing(theme_stream));
        key[KEY_SPACE] = 0;
        ticks(1);
        EXPECT_EQ(won, c.hit) << c.a[0] << " " << c.b[0];
        EXPECT_TRUE(only_playing(c.hit ? outro_stream : theme_stream)) << c.a[0] << " " << c.b[0];
    }
}

TEST_F(HaysearchTick, LaterHitsSetWonAgain)
{
    play();
    target[0][0] = target[1][0] = 50;
    target[0][1] = target[1][1] = 0;
    target[0][2] = target[1][2] = 0;
    shot_vel[0] = 10;
    ticks(4);  // at 40: 10 away
    EXPECT_EQ(won, 0);
    EXPECT_TRUE(only_playing(theme_stream));
    ticks(1);  // at 50
    EXPECT_EQ(won, 1);
    EXPECT_TRUE(only_playing(outro_stream));
    won = 2;
    recolor_index = straw_count;
    shot_pos[0] = 40;
    ticks(1);
    EXPECT_EQ(won, 1);
    EXPECT_EQ(recolor_index, straw_count);
    // The theme is stopped again and the playing outro goes on.
    EXPECT_TRUE(only_playing(outro_stream));
}
