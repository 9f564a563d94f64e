// Reading OpenGL state back from the current context, for tests that check
// what a game's start-up left there.
#pragma once
#include <GL/gl.h>
#include <gtest/gtest.h>

inline GLint gl_integer(GLenum name)
{
    GLint v = -1;
    glGetIntegerv(name, &v);
    return v;
}

inline GLfloat gl_real(GLenum name)
{
    GLfloat v = -1;
    glGetFloatv(name, &v);
    return v;
}

// A colour state (the clear colour, the fog colour) against the floats the
// game passed.
inline void expect_gl_colour(GLenum name, float r, float g, float b, float a)
{
    GLfloat v[4] = {-1, -1, -1, -1};
    glGetFloatv(name, v);
    EXPECT_FLOAT_EQ(v[0], r) << name;
    EXPECT_FLOAT_EQ(v[1], g) << name;
    EXPECT_FLOAT_EQ(v[2], b) << name;
    EXPECT_FLOAT_EQ(v[3], a) << name;
}

// Blending by source alpha under an alpha test, as both 3D games draw.
inline void expect_alpha_blending(GLenum test_function, float test_reference)
{
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(gl_integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(gl_integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(gl_integer(GL_ALPHA_TEST_FUNC), GLint(test_function));
    EXPECT_FLOAT_EQ(gl_real(GL_ALPHA_TEST_REF), test_reference);
}
