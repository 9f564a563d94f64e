// A real AllegroGL window on a private Xvfb for the tests that need a GL
// context: one per test program, opened with the game's own mode settings.
#pragma once
#include <alleggl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "buffer.h"

#include "harness.h"

inline bool open_gl_window_once()
{
    static xvfb server = start_xvfb();
    if (allegro_init() != 0) return false;
    install_allegro_gl();
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_Z_DEPTH, 24);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_DOUBLEBUFFER | AGL_Z_DEPTH | AGL_WINDOWED);
    return set_gfx_mode(GFX_OPENGL, 640, 480, 0, 0) == 0;
}

inline void open_gl_window()
{
    static bool opened = open_gl_window_once();
    ASSERT_TRUE(opened) << allegro_error;
}

// The back buffer's pixels, RGB, bottom row first (read before any flip).
inline std::vector<unsigned char> read_back_buffer()
{
    std::vector<unsigned char> px(640 * 480 * 3);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// A buffer of n vertices with its arrays on the heap, as the generators make
// them (vboize frees them).
inline buffer* make_buffer(const std::vector<float>& vertices, const std::vector<float>& colors,
                           int primitive)
{
    buffer* b = static_cast<buffer*>(calloc(1, sizeof(buffer)));
    size_t n = vertices.size() / 3;
    b->vertices = static_cast<float(*)[3]>(malloc(n * sizeof(float[3]) + 1));
    b->colors = static_cast<float(*)[3]>(malloc(n * sizeof(float[3]) + 1));
    memcpy(b->vertices, vertices.data(), n * sizeof(float[3]));
    memcpy(b->colors, colors.data(), n * sizeof(float[3]));
    b->count = int(n);
    b->primitive = primitive;
    return b;
}
