// The frame's fixed GL state, the start pose and the tick counter.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "gl_window.h"
#include "sorvel.h"

namespace {

TEST(frame, StartPoseAndInitialGlobals)
{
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
    tim = 0;
}

TEST(frame, FixedGlState)
{
    open_gl_window();
    ASSERT_FALSE(HasFatalFailure());
    set_fixed_gl_state();
    auto integer = [](GLenum e) {
        GLint v = -1;
        glGetIntegerv(e, &v);
        return v;
    };
    auto real = [](GLenum e) {
        GLfloat v = -1;
        glGetFloatv(e, &v);
        return v;
    };
    EXPECT_EQ(integer(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_FRONT_AND_BACK);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(real(GL_LINE_WIDTH), 12.0f);
    EXPECT_EQ(real(GL_POINT_SIZE), 26.0f);
    for (GLenum hint : {GL_LINE_SMOOTH_HINT, GL_POINT_SMOOTH_HINT, GL_PERSPECTIVE_CORRECTION_HINT,
                        GL_POLYGON_SMOOTH_HINT, GL_FOG_HINT})
        EXPECT_EQ(integer(hint), GL_FASTEST) << hint;
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(integer(GL_FOG_MODE), GL_LINEAR);
    EXPECT_EQ(real(GL_FOG_START), fog_start);
    EXPECT_EQ(real(GL_FOG_END), fog_end);
    GLfloat colour[4];
    glGetFloatv(GL_FOG_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.8f);
    EXPECT_FLOAT_EQ(colour[2], 0.4f);
    EXPECT_EQ(colour[3], 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
}

}  // namespace
