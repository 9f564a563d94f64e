// The frame's fixed GL state, the start pose and the tick counter.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "fixed_gl_state.h"
#include "gl_window.h"
#include "sorvel.h"

namespace {

TEST(frame, StartPoseAndInitialGlobals)
{
    // At 640 by 480 the integer halves give (240 - 320) * (pi/2) / 320 = -pi/8; the 641 by 481
    // case below shows the halves truncating to 240 and 320 while the divisor keeps 320.5.
    EXPECT_FLOAT_EQ(start_pitch(640, 480), float(-M_PI / 8));
    EXPECT_EQ(start_heading, 1.639519f);
    // The halves are taken in integer arithmetic.
    EXPECT_FLOAT_EQ(start_pitch(641, 481), float((240 - 320) * (M_PI / 2) / (641 * 0.5)));
    EXPECT_EQ(tim.load(), 0);
    EXPECT_EQ(game_state, 1);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(whistle_timeout, 100);
    EXPECT_EQ(talking, 1);
    EXPECT_EQ(talk_counter, 100);
}

TEST(frame, TimerCountsFromAnotherThreadWhileTicksAreTaken)
{
    // The timer thread adds 200000 ticks while this loop takes 100000, so exactly 100000 must
    // remain; any increment or decrement lost between the two threads would change the count.
    tim = 0;
    std::thread allegro_timer([] {
        for (int i = 0; i < 200000; i++) timer();
    });
    int taken = 0;
    while (taken < 100000)
        if (tim > 0) {
            tim--;
            taken++;
        }
    allegro_timer.join();
    EXPECT_EQ(tim.load(), 100000);
    // Resets the counter so later tests again see it start at 0.
    tim = 0;
}

TEST(frame, FixedGlState)
{
    open_gl_window();
    // A failed ASSERT inside open_gl_window only leaves that helper, so the fatal failure must be
    // checked here to stop the test.
    ASSERT_FALSE(HasFatalFailure());
    set_fixed_gl_state();
    expect_fixed_gl_state(1200.0f, 2000.0f);
}

}  // namespace
