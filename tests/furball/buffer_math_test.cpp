// The buffer module's pure parts: the whole-word extension test and the
// small vector helpers.
#include <gtest/gtest.h>

#include <cmath>

#include <GL/glx.h>

#include "buffer.h"

TEST(WholeWord, ExtensionListTable)
{
    const char* vbo = "GL_ARB_vertex_buffer_object";
    struct row {
        const char* list;
        const char* name;
        int expected;
    } rows[] = {
        {"GL_ARB_vertex_buffer_objectX GL_EXT_fog", vbo, 0},          // prefix of a longer name
        {"GL_EXT_fog XGL_ARB_vertex_buffer_object", vbo, 0},          // suffix of a longer name
        {"GL_EXT_fog GL_ARB_vertex_buffer_object", vbo, 1},           // last word
        {"GL_ARB_vertex_buffer_object GL_EXT_fog", vbo, 1},           // first word
        {"A GL_ARB_vertex_buffer_object B", vbo, 1},                  // middle word
        {"GL_ARB_vertex_buffer_object", vbo, 1},                      // the only word
        {"XGL_ARB_vertex_buffer_object GL_ARB_vertex_buffer_object", vbo, 1},  // after a false hit
        {"GL_ARB_vertex_buffer_objects GL_ARB_vertex_buffer_object_x", vbo, 0},
        {"", vbo, 0},
        {"GL_EXT_fog GL_ARB_vertex", vbo, 0},
        {"GL_EXT_fog GL_ARB", "", 0},                                 // empty name
        {"GL_EXT_fog GL_ARB", "GL_EXT_fog GL_ARB", 0},                // name with a space
        {"GL_EXT_fog GL_ARB", "GL_ARB ", 0},
        {nullptr, vbo, 0},                                            // no extension string
    };
    for (const row& r : rows)
        EXPECT_EQ(has_whole_word(r.list, r.name), r.expected)
            << "list \"" << (r.list ? r.list : "(null)") << "\" name \"" << r.name << "\"";
}

TEST(WholeWord, NoContextMeansAbsent)
{
    // Without a current GL context the extension string is missing.
    if (glXGetCurrentContext()) GTEST_SKIP() << "a GL context is current in this process";
    EXPECT_EQ(isExtensionSupported("GL_ARB_vertex_buffer_object"), 0);
}

TEST(VectorHelpers, LengthDistanceDot)
{
    const float a[3] = {3, 4, 12}, b[3] = {1, -2, 0.5f}, zero[3] = {0, 0, 0};
    EXPECT_FLOAT_EQ(length3v(a), 13.0f);
    EXPECT_FLOAT_EQ(length3v(zero), 0.0f);
    EXPECT_FLOAT_EQ(dist3v(a, b), sqrtf(4 + 36 + 132.25f));
    EXPECT_FLOAT_EQ(dist3v(b, a), dist3v(a, b));
    EXPECT_FLOAT_EQ(dist3v(a, a), 0.0f);
    EXPECT_FLOAT_EQ(dot3v(a, b), 3 - 8 + 6.0f);
    EXPECT_FLOAT_EQ(dot3v(a, zero), 0.0f);
}
