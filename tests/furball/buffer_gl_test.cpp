// Point buffers in a real GL context: the extension test, the upload into
// buffer objects, the distance cut-off, the point size and the transform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gl_window.h"
#include "sorvel.h"

namespace {

// Fixture for every test below. The window is opened once per suite, and each test starts from the
// same projection, identity modelview, client arrays on, a black colour buffer and an eye at the
// origin.
struct buffer_gl : ::testing::Test {
    static void SetUpTestSuite() { open_gl_window(); }
    void SetUp() override
    {
        // If opening the window failed fatally in SetUpTestSuite, stop here rather than make GL
        // calls without a context.
        ASSERT_FALSE(HasFatalFailure());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // 80 pixels a unit, x to the right, y up, looking down -z.
        glOrtho(-4, 4, -3, 3, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // With the depth test off, every drawn point reaches the colour buffer, so pixel checks
        // depend only on where and in what colour things were drawn.
        glDisable(GL_DEPTH_TEST);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // draw_buffer_ex sizes points by distance to the eye, so each test sets the player
        // position itself; zeroing it here keeps one test's eye from leaking into the next.
        playerx = playery = playerz = 0;
    }
    // Reads back the point size draw_buffer_ex left in GL state, which is how these tests see the
    // size it computed.
    static float point_size()
    {
        float s = 0;
        glGetFloatv(GL_POINT_SIZE, &s);
        return s;
    }
};

TEST_F(buffer_gl, ExtensionTestOnTheDriversString)
{
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(list, nullptr);
    // Only the full name matches: a shortened name, one without the GL_ start and the empty string
    // all give 0.
    EXPECT_EQ(isExtensionSupported("GL_ARB_vertex_buffer_object"), 1);
    EXPECT_EQ(isExtensionSupported("GL_ARB_vertex_buffer"), 0);
    EXPECT_EQ(isExtensionSupported("ARB_vertex_buffer_object"), 0);
    EXPECT_EQ(isExtensionSupported(""), 0);
}

TEST_F(buffer_gl, PointSizeFromDistanceAndCutOff)
{
    buffer* b = make_buffer({0, 0, 0}, {1, 1, 1}, GL_POINTS);
    playerz = 100;
    draw_buffer_ex(b, 0, 0, 0, 2, 1, 1, 1, 0);  // 640 * 2 / 100
    EXPECT_FLOAT_EQ(point_size(), 12.8f);
    draw_buffer_ex(b, 0, 0, 0, 2, 5, 7, 2, 0);  // only sx enters; the factor multiplies
    EXPECT_FLOAT_EQ(point_size(), 25.6f);
    draw_buffer(b, 0, 0, 0, 0.5f, 0);  // one scale for all three axes, factor 1
    EXPECT_FLOAT_EQ(point_size(), 3.2f);

    // Far enough to fall under 0.01 pixel: nothing drawn, the size stays.
    glPointSize(7);
    glClear(GL_COLOR_BUFFER_BIT);
    playerz = 1000;
    draw_buffer_ex(b, 0, 0, 0, 0.01f, 1, 1, 1, 0);  // 0.0064
    EXPECT_FLOAT_EQ(point_size(), 7.0f);
    std::vector<unsigned char> px = read_back_buffer();
    // Every byte still zero means only the clear colour is there, so no point was drawn.
    EXPECT_EQ(std::count(px.begin(), px.end(), 0), long(px.size())) << "something was drawn";

    // Exactly 0.01 is drawn.
    playerz = 64000;
    // 640 * 1 / 64000 = 0.01, exactly on the cut-off, so this one is drawn.
    draw_buffer_ex(b, 0, 0, 0, 1, 1, 1, 1, 0);
    EXPECT_FLOAT_EQ(point_size(), 0.01f);

    // A line buffer sets the point size as well.
    buffer* line = make_buffer({0, 0, 0, 1, 0, 0}, {1, 1, 1, 1, 1, 1}, GL_LINES);
    playerz = 320;
    draw_buffer_ex(line, 0, 0, 0, 3, 1, 1, 1, 0);
    // 640 * 3 / 320 = 6.
    EXPECT_FLOAT_EQ(point_size(), 6.0f);
}

// Window pixel of a world point under the test's orthographic view.
void expect_single_point_at(const std::vector<unsigned char>& px, float wx, float wy,
                            const std::string& what)
{
    // The window centre plus 80 pixels a unit, matching the fixture's view; for example world (2,
    // 0.5) lands at 480, 280.
    int cx = int(320 + wx * 80), cy = int(240 + wy * 80);
    long lit = 0, lit_near = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (px[(size_t(y) * 640 + x) * 3 + 1] > 128) {
                lit++;
                // The check below needs every lit pixel within 3 of the expected centre, so a
                // second point drawn elsewhere fails even if one is also near.
                lit_near += std::abs(x - cx) <= 3 && std::abs(y - cy) <= 3;
            }
    EXPECT_GT(lit, 0) << what;
    EXPECT_EQ(lit_near, lit) << what << ": expected the point at window " << cx << "," << cy;
}

TEST_F(buffer_gl, TurnsAboutTheVerticalBeforeScalingAlongWorldAxes)
{
    struct row {
        float model[3], at[3], scale[3], angle, world_x, world_y;
        const char* what;
    } rows[] = {
        // (0,0,1) turned 90 degrees is (1,0,0), then stretched by 2 along x.
        {{0, 0, 1}, {0, 0, 0}, {2, 1, 1}, 90, 2, 0, "turn then scale"},
        {{0, 1, 1}, {0, 0, 0}, {2, 0.5f, 1}, 90, 2, 0.5f, "y scaled after the turn"},
        {{1, 0, 0}, {-1, 1, 0}, {1.5f, 1, 1}, 0, 0.5f, 1, "moved after scaling"},
        {{1, 0, 0}, {0.5f, -1, 0}, {2, 2, 2}, 180, -1.5f, -1, "half turn"},
    };
    for (const row& r : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        buffer* b = make_buffer({r.model[0], r.model[1], r.model[2]}, {0, 1, 0}, GL_POINTS);
        playerx = r.at[0];
        playery = r.at[1];
        // With the eye over the point and scale[0] * 640 / 3 away in z, the size rule 640 * scale
        // / distance gives 3 pixels; scale 2 puts the eye at about 426.7.
        playerz = r.at[2] + 640 * r.scale[0] / 3;  // a 3-pixel point
        draw_buffer_ex(b, r.at[0], r.at[1], r.at[2], r.scale[0], r.scale[1], r.scale[2], 1,
                       r.angle);
        expect_single_point_at(read_back_buffer(), r.world_x, r.world_y, r.what);
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // The identity has ones only at indices 0, 5, 10 and 15, where i % 5 == 0; anything else
        // means a pushed matrix was not popped.
        for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << "matrix left pushed";
    }
}

// Seeded points and lines spread over the view, with colours.
buffer* scattered(int n, int primitive, unsigned seed)
{
    // A fixed seed makes two calls with the same arguments build the same buffer, which the pixel
    // comparison below relies on.
    srand(seed);
    std::vector<float> v, c;
    for (int i = 0; i < 3 * n; i++) {
        // rand() % 512 / 256 - 1 spans -1 to just under 1; times 2.5 this stays inside the 8 by 6
        // view.
        v.push_back((rand() % 512 / 256.0f - 1) * 2.5f);
        c.push_back(rand() % 256 / 255.0f);
    }
    return make_buffer(v, c, primitive);
}

TEST_F(buffer_gl, UploadPrintsMovesTheDataAndFreesTheArrays)
{
    if (!isExtensionSupported("GL_ARB_vertex_buffer_object")) GTEST_SKIP() << "no buffer objects";
    // 0 covers an empty buffer: its objects must still exist with size 0.
    for (int n : {300, 1, 0}) {
        buffer* b = scattered(n, GL_POINTS, 7);
        // Copied before vboize, which frees the arrays and nulls the pointers checked below.
        std::vector<float> vertices(&b->vertices[0][0], &b->vertices[0][0] + 3 * n);
        std::vector<float> colors(&b->colors[0][0], &b->colors[0][0] + 3 * n);
        testing::internal::CaptureStdout();
        vboize(b);
        // Flush so text still held in stdio reaches the capture before it ends.
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Vboizing buffer with " + std::to_string(n) + " elements\nRemoving arrays...\nDone!\n");
        EXPECT_EQ(b->in_vbo, 1);
        EXPECT_EQ(b->vertices, nullptr);
        EXPECT_EQ(b->colors, nullptr);
        ASSERT_NE(b->vertex_buffer_id, 0u);
        ASSERT_NE(b->color_buffer_id, 0u);
        EXPECT_NE(b->vertex_buffer_id, b->color_buffer_id);
        for (auto [id, expected] : {std::pair{b->vertex_buffer_id, &vertices}, {b->color_buffer_id, &colors}}) {
            GLint size = -1;
            glBindBuffer(GL_ARRAY_BUFFER, id);
            glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
            // Three floats of 4 bytes per element; 300 elements give 3600 bytes.
            EXPECT_EQ(size, n * 12);
            std::vector<float> stored(3 * n);
            if (n) glGetBufferSubData(GL_ARRAY_BUFFER, 0, n * 12, stored.data());
            EXPECT_EQ(stored, *expected);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

TEST_F(buffer_gl, BufferObjectsDrawTheSamePixelsAsClientArrays)
{
    if (!isExtensionSupported("GL_ARB_vertex_buffer_object")) GTEST_SKIP() << "no buffer objects";
    for (int primitive : {GL_POINTS, GL_LINES}) {
        buffer* arrays = scattered(400, primitive, 11);
        // Same seed as arrays, so both hold the same points and only how they are drawn differs.
        buffer* uploaded = scattered(400, primitive, 11);
        testing::internal::CaptureStdout();
        vboize(uploaded);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(uploaded->in_vbo, 1);
        std::vector<unsigned char> frames[2];
        int i = 0;
        for (buffer* b : {arrays, uploaded}) {
            glClear(GL_COLOR_BUFFER_BIT);
            playerz = 200;
            // An offset, unequal scales and a 30 degree turn run the whole transform in both
            // drawing modes.
            draw_buffer_ex(b, 0.2f, -0.1f, 0, 1.2f, 0.9f, 1, 1, 30);
            frames[i++] = read_back_buffer();
        }
        // More than 1000 non-zero bytes, so the equality below cannot pass on two empty frames.
        EXPECT_GT(frames[0].size() - std::count(frames[0].begin(), frames[0].end(), 0), 1000u);
        EXPECT_TRUE(frames[0] == frames[1]) << "primitive " << primitive;
        // Drawing from buffer objects leaves none bound.
        GLint bound = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
    }
}

}  // namespace
