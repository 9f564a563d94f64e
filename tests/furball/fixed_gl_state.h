// The fixed OpenGL state the furball programs set once after their mode:
// the same in both programs but for the fog distances.
#pragma once
#include "gl_query.h"

// Checks, through GL queries on the current context, the state that both furball programs set once
// after their graphics mode. That state is smooth shading, a GL_LESS depth test, face culling off,
// and line width 12 with point size 26. It also covers every listed hint at GL_FASTEST, line and
// point smoothing off, linear fog in its fixed colour, and vertex and colour arrays on. Only the
// fog start and end vary, so each caller passes its own. Every check is a non-fatal expectation.
inline void expect_fixed_gl_state(float fog_start_expected, float fog_end_expected)
{
    EXPECT_EQ(gl_integer(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(gl_integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(gl_integer(GL_CULL_FACE_MODE), GL_FRONT_AND_BACK);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(gl_real(GL_LINE_WIDTH), 12.0f);
    EXPECT_EQ(gl_real(GL_POINT_SIZE), 26.0f);
    for (GLenum hint : {GL_LINE_SMOOTH_HINT, GL_POINT_SMOOTH_HINT, GL_PERSPECTIVE_CORRECTION_HINT,
                        GL_POLYGON_SMOOTH_HINT, GL_FOG_HINT})
        EXPECT_EQ(gl_integer(hint), GL_FASTEST) << hint;
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(gl_integer(GL_FOG_MODE), GL_LINEAR);
    EXPECT_EQ(gl_real(GL_FOG_START), fog_start_expected);
    EXPECT_EQ(gl_real(GL_FOG_END), fog_end_expected);
    expect_gl_colour(GL_FOG_COLOR, 1.0f, 0.8f, 0.4f, 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
}
