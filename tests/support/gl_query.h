// Reading OpenGL state back from the current context, for tests that check
// what a game's start-up left there.
#pragma once
#include <GL/gl.h>

#include <array>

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

inline std::array<GLfloat, 4> gl_reals4(GLenum name)
{
    std::array<GLfloat, 4> v = {-1, -1, -1, -1};
    glGetFloatv(name, v.data());
    return v;
}
