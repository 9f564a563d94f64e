// The low-detail build keeps every buffer on its client arrays, whatever the
// driver offers.
#include <gtest/gtest.h>

#include "gl_window.h"
#include "sorvel.h"

TEST(low_detail_buffers, VboizeUploadsNothingAndPrintsNothing)
{
    open_gl_window();
    ASSERT_FALSE(HasFatalFailure());
    // The driver must offer buffer objects, so an empty result proves vboize declines the upload
    // rather than lacking the extension.
    ASSERT_EQ(isExtensionSupported("GL_ARB_vertex_buffer_object"), 1)
        << "the test wants a driver that offers buffer objects";
    buffer* b = make_buffer({1, 2, 3, 4, 5, 6}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, GL_LINES);
    float (*vertices)[3] = b->vertices;
    testing::internal::CaptureStdout();
    vboize(b);
    // Flushes stdio so anything vboize printed reaches the capture before it is read.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(b->in_vbo, 0);
    // The same pointer and values show the client arrays were neither freed nor replaced.
    EXPECT_EQ(b->vertices, vertices);
    EXPECT_EQ(b->vertices[1][2], 6.0f);
    EXPECT_EQ(b->colors[1][0], 0.4f);
    EXPECT_EQ(b->vertex_buffer_id, 0u);
}
