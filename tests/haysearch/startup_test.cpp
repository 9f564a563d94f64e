// The whole start-up of haysearch_game, run once in this process as the
// program runs it: in a private Xvfb, from the generated assets, its sound
// into ALSA's silent device. What it leaves in OpenGL, the start pose, the
// music stream that plays (the end-to-end test hears it) and the tick rate.
#include <GL/gl.h>
#include <allegro.h>
#include <gtest/gtest.h>

#include "game_startup.h"
#include "gl_query.h"
#include "haysearch.h"
#include "playing_streams.h"

namespace {

struct haysearch_startup : ::testing::Test {
    void SetUp() override
    {
        // Allegro can start only once in a process: the first test starts
        // the game, the others see what it left.
        static int result = [] {
            enter_game_place("haysearch");
            return haysearch_start();
        }();
        ASSERT_EQ(result, 0) << allegro_error;
    }
};

TEST_F(haysearch_startup, LeavesTheFixedStateTheStrawArraysBlendingAndTextures)
{
    EXPECT_EQ(gl_integer(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(gl_integer(GL_CULL_FACE_MODE), GL_FRONT_AND_BACK);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(gl_real(GL_LINE_WIDTH), 5.0f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // A sky blue behind everything.
    expect_gl_colour(GL_COLOR_CLEAR_VALUE, 0.4f, 0.6f, 0.8f, 0.0f);
    // The straws are drawn from the game's own arrays, three floats a
    // vertex and a colour, packed.
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    GLvoid* vertices = nullptr;
    GLvoid* colours = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &vertices);
    glGetPointerv(GL_COLOR_ARRAY_POINTER, &colours);
    EXPECT_EQ(vertices, static_cast<void*>(straw_verts));
    EXPECT_EQ(colours, static_cast<void*>(straw_colors));
    for (GLenum size : {GL_VERTEX_ARRAY_SIZE, GL_COLOR_ARRAY_SIZE}) EXPECT_EQ(gl_integer(size), 3);
    for (GLenum type : {GL_VERTEX_ARRAY_TYPE, GL_COLOR_ARRAY_TYPE}) EXPECT_EQ(gl_integer(type), GL_FLOAT);
    for (GLenum stride : {GL_VERTEX_ARRAY_STRIDE, GL_COLOR_ARRAY_STRIDE}) EXPECT_EQ(gl_integer(stride), 0);
    // Only fully opaque texels are drawn.
    expect_alpha_blending(GL_EQUAL, 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    // The four pictures, each its own texture, repeating.
    expect_own_repeating_textures({fence_tex, cloud_tex, intro_tex, outro_tex});
}

TEST_F(haysearch_startup, LeavesTheStartPose)
{
    EXPECT_EQ(playerx, 20.0f);
    EXPECT_EQ(playery, 0.0f);
    EXPECT_EQ(playerz, 20.0f);
    EXPECT_EQ(lookx, 0.0f);
    EXPECT_EQ(looky, 0.7853982f);
    EXPECT_EQ(lookz, 0.0f);
    EXPECT_EQ(in_intro, 1);
}

TEST_F(haysearch_startup, PlaysTheIntroMusicAlone)
{
    FSOUND_STREAM* music[3] = {intro_stream, theme_stream, outro_stream};
    ASSERT_TRUE(intro_stream && theme_stream && outro_stream);
    EXPECT_TRUE(plays_only(music, 3, 0));
}

TEST_F(haysearch_startup, CountsThirtyTicksASecond)
{
    EXPECT_NEAR(ticks_per_second(timer, tim), 30, 0.01);
}

}  // namespace
