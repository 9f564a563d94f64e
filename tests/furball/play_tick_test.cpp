// The game tick: title and play controls, the whistle, walking, the bob.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "play_fixture.h"

namespace {

// Each case starts in play with the eye at (1000, 10, 1000) facing +x and no key or button down.
// The whistle is cooling down from 100 and chatter is on with 100 ticks to go, so one tick neither
// whistles nor chatters unless a case changes that.
struct tick : ::testing::Test {
    void SetUp() override
    {
        open_play_window();
        park_balls();
        // The cast drops the qualifier on the key array so memset can clear all KEY_MAX entries;
        // otherwise a key set by one table row would still be down in the next.
        memset(const_cast<char*>(key), 0, KEY_MAX);
        mouse_b = 0;
        mouse_y = 240;
        game_state = 2;
        state = 2;
        whistle_timeout = 100;
        talking = 1;
        talk_counter = 100;
        playerx = 1000;
        playery = 10;
        playerz = 1000;
        looky = 0;
        lookf = 0;
    }
};

TEST_F(tick, SpaceStartsPlayAndCannotWhistleBeforeTheCoolDown)
{
    game_state = 1;
    key[KEY_SPACE] = 1;
    timer_proc();
    EXPECT_EQ(game_state, 2);
    EXPECT_EQ(whistle_timeout, 100);  // the starting tick ran no play step
    EXPECT_EQ(talk_counter, 100);
    // Space held on: the whistle comes on the 101st play tick, then every 101.
    ballz[0]->phase = 1000;
    // A large phase keeps the ball far from the end of its course, so any rise in phase is read as
    // the whistle.
    int whistles = 0, first = 0;
    for (int t = 1; t <= 303; t++) {
        const float before = ballz[0]->phase;
        timer_proc();
        if (ballz[0]->phase > before) {
            whistles++;
            if (!first) first = t;
        }
    }
    // The cool-down of 100 runs out over play ticks 1 to 100, so the whistle sounds on tick 101
    // and again on 202 and 303: three in 303 ticks.
    EXPECT_EQ(first, 101);
    EXPECT_EQ(whistles, 3);
}

TEST_F(tick, WhistleTurnsEveryBallTowardsTheEyeAndLengthensItsCourse)
{
    whistle_timeout = 0;
    key[KEY_SPACE] = 1;
    ball* near_end = ballz[0];
    place_ball(near_end, 1000, 10, 900);  // due south in z of the eye
    near_end->phase = 0.05f;
    near_end->phase_speed = 0.1f;
    ballz[1]->alive = 0;
    place_ball(ballz[2], 1100, 10, 1000);
    ballz[2]->alive = 0;  // dead balls turn too
    timer_proc();
    EXPECT_EQ(whistle_timeout, 100);
    // Headings point from the ball to the eye: from z 900 the eye lies along +z (π/2), and from x
    // 1100 along -x (π).
    EXPECT_NEAR(near_end->heading, M_PI / 2, 1e-6);
    EXPECT_NEAR(ballz[2]->heading, M_PI, 1e-6);
    // The whistle adds 4π to the phase and the same tick takes off phase_speed: 0.05 + 4π - 0.1.
    EXPECT_NEAR(near_end->phase, 0.05 + 4 * M_PI - 0.1, 1e-5);  // no new course drawn
    // It keeps heading for where the eye stood for at least four more hops.
    near_end->speed = 1;
    near_end->hop_height = 10;
    key[KEY_SPACE] = 0;
    int ticks = 0;
    // The loop stops when one more step would end the course. At 0.1 a tick the added 4π lasts
    // about 125 ticks, and the bound of 123 allows two ticks of slack. At speed 1 each tick adds 1
    // to z.
    while (near_end->phase - near_end->phase_speed > 0) {
        timer_proc();
        ticks++;
    }
    EXPECT_GE(ticks, int(4 * M_PI / 0.1) - 2);
    EXPECT_NEAR(near_end->z, 900 + ticks, 1e-2);
}

// At heading 0, forward is +x and side steps are ±z. Up and Down give state 1, whose bob moves
// lookf by 0.1 with height 2. Every other row stays in state 2, with 0.2 and height 0.6. playery
// is 10 plus height times sin(lookf).
TEST_F(tick, WalkingTable)
{
    struct row {
        const char* what;
        std::vector<int> keys;
        float dx, dz;
        int end_state;
    } rows[] = {
        {"Up walks forward with the walking bob", {KEY_UP}, 1, 0, 1},
        {"W walks forward with the standing bob", {KEY_W}, 1, 0, 2},
        {"Down walks back", {KEY_DOWN}, -1, 0, 1},
        {"S walks back, standing bob", {KEY_S}, -1, 0, 2},
        {"Left steps to the screen's left", {KEY_LEFT}, 0, -1, 2},
        {"A is Left", {KEY_A}, 0, -1, 2},
        {"Right or D, one step for both", {KEY_RIGHT, KEY_D}, 0, 1, 2},
        {"Left with Right cancel out", {KEY_LEFT, KEY_RIGHT}, 0, 0, 2},
        {"Up and Left together", {KEY_UP, KEY_LEFT}, 1, -1, 1},
        {"Left Shift doubles", {KEY_UP, KEY_LSHIFT}, 2, 0, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        for (int k : r.keys) key[k] = 1;
        timer_proc();
        EXPECT_NEAR(playerx, 1000 + r.dx, 1e-4);
        EXPECT_NEAR(playerz, 1000 + r.dz, 1e-4);
        EXPECT_EQ(state, r.end_state);
        if (r.end_state == 1) {
            EXPECT_FLOAT_EQ(lookf, 0.1f);
            EXPECT_FLOAT_EQ(playery, 10 + 2 * std::sin(0.1f));
        } else {
            EXPECT_FLOAT_EQ(lookf, 0.2f);
            EXPECT_FLOAT_EQ(playery, 10 + 0.6f * std::sin(0.2f));
        }
    }
}

// At heading π/4 a step is about (0.707, 0.707). From x 1949.9, x is held at 1950 while z still
// moves. Backing from z 50.2 toward 49.49 holds z at 50 while x still moves back.
TEST_F(tick, WorldEdgeStopsOneAxisOnly)
{
    looky = float(M_PI / 4);
    key[KEY_UP] = 1;
    playerx = 1949.9f;
    playerz = 1000;
    timer_proc();
    EXPECT_EQ(playerx, 1950.0f);
    EXPECT_NEAR(playerz, 1000 + std::sin(M_PI / 4), 1e-4);
    key[KEY_UP] = 0;
    key[KEY_DOWN] = 1;
    playerx = 1000;
    playerz = 50.2f;
    timer_proc();
    EXPECT_EQ(playerz, 50.0f);
    EXPECT_NEAR(playerx, 1000 - std::cos(M_PI / 4), 1e-4);
}

// The pitch is (row - 320)·π/640: row 0 gives -π/2, row 240 gives -80π/640 = -π/8, and row 479
// gives 159π/640.
TEST_F(tick, PitchFromThePointerRowUsesTheScreenWidth)
{
    struct row {
        int mouse_row;
        double pitch;
    } rows[] = {{0, -M_PI / 2}, {240, -M_PI / 8}, {479, 159 * M_PI / 640}};
    for (const row& r : rows) {
        mouse_y = r.mouse_row;
        timer_proc();
        EXPECT_NEAR(lookx, r.pitch, 1e-6) << "row " << r.mouse_row;
    }
}

// On the title a tick takes no random draw and fires no shot. It leaves the eye and chatter alone,
// yet advances the bob at the standing rate of 0.2 and moves the ball its speed of 1 along +x.
TEST_F(tick, TitleScreenHopsAndBobsButNeitherWalksNorShoots)
{
    game_state = 1;
    key[KEY_UP] = 1;
    mouse_b = 1;
    ball* b = ballz[0];
    place_ball(b, 1000, 10, 1000);
    b->phase = 10;
    b->phase_speed = 0.5f;
    b->speed = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(draws_taken(3, timer_proc), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no shot
    EXPECT_EQ(playerx, 1000);
    EXPECT_FLOAT_EQ(lookf, 0.2f);
    EXPECT_EQ(talk_counter, 100);
    EXPECT_FLOAT_EQ(b->x, 1001);
}

// With talking on, a counter that runs out takes one draw r and reloads to r % 100 + 100, so 100
// to 199 ticks. With talking off nothing is drawn and the counter stays.
TEST_F(tick, ChatterReloadsDrawOnceAndStopWithTalking)
{
    talk_counter = 1;
    const int seed = 21;
    EXPECT_EQ(draws_taken(seed, timer_proc), 1);
    EXPECT_EQ(talk_counter, nth_rand(seed, 0) % 100 + 100);
    talking = 0;
    talk_counter = 1;
    EXPECT_EQ(draws_taken(seed, timer_proc), 0);
    EXPECT_EQ(talk_counter, 1);
}

TEST_F(tick, HeldButtonShootsEveryPlayTick)
{
    // The button is never released, so every play tick shoots. No parked ball is hit, giving one
    // miss line per tick.
    mouse_b = 1;
    testing::internal::CaptureStdout();
    for (int t = 0; t < 3; t++) timer_proc();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "No hit!\nNo hit!\nNo hit!\n");
}

}  // namespace
