// Rendering under a real GL context: the frame's counter and end-of-game
// rule, the sky band, the ground cut-off, the scenery and ball culls, the
// line width and the eyes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "harness.h"
#include "play_fixture.h"
#include "x_windows.h"

namespace {

struct frame_rules : ::testing::Test {
    void SetUp() override
    {
        open_play_window();
        park_balls();
        memset(const_cast<char*>(key), 0, KEY_MAX);
        game_state = 2;
        talking = 1;
    }
    void keep_alive(int n)
    {
        for (int i = 0; i < ball_count; i++) ballz[i]->alive = i < n;
    }
};

TEST_F(frame_rules, CounterGlyphs)
{
    struct row {
        int living;
        int glyphs[7];
    } rows[] = {
        {666, {6, 6, 6, 10, 6, 6, 6}},
        {5, {0, 0, 5, 10, 6, 6, 6}},
        {0, {0, 0, 0, 10, 6, 6, 6}},
        {120, {1, 2, 0, 10, 6, 6, 6}},
    };
    for (const row& r : rows) {
        int glyphs[7];
        counter_glyphs(r.living, glyphs);
        for (int k = 0; k < 7; k++) EXPECT_EQ(glyphs[k], r.glyphs[k]) << r.living << " " << k;
    }
}

TEST_F(frame_rules, EndOfGameAndChatterTable)
{
    struct row {
        const char* what;
        int start_state, living, y_held;
        int end_state, end_talking;
    } rows[] = {
        {"all alive plays on", 2, 666, 0, 2, 1},
        {"100 alive still chatter", 2, 100, 0, 2, 1},
        {"99 alive stop the chatter", 2, 99, 0, 2, 0},
        {"the last ball gone finishes", 2, 0, 0, 3, 0},
        {"Y during play finishes", 2, 666, 1, 3, 0},
        {"Y on the title finishes at once", 1, 666, 1, 3, 0},
        {"the title stays without Y", 1, 666, 0, 1, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        game_state = r.start_state;
        keep_alive(r.living);
        key[KEY_Y] = r.y_held;
        draw();
        EXPECT_EQ(game_state, r.end_state);
        EXPECT_EQ(talking, r.end_talking);
    }
    // Releasing Y changes nothing.
    key[KEY_Y] = 1;
    draw();
    key[KEY_Y] = 0;
    draw();
    EXPECT_EQ(game_state, 3);
}

TEST_F(frame_rules, SkyBandFollowsThePitch)
{
    // Nothing of the world in view: a 1 by 1 ground whose corner lies beyond
    // the cull distance, one living ball (so play goes on) as far.
    keep_alive(1);
    place_ball(ballz[0], 0, 10, 0);
    BITMAP* ground = ground_bmp;
    ground_bmp = create_bitmap(1, 1);
    clear_to_color(ground_bmp, makecol(255, 0, 255));
    playerx = playerz = 1950;
    playery = 10;
    lookx = float(-M_PI / 8);
    looky = 0;
    game_state = 2;
    draw();
    ground_bmp = ground;
    const std::string window = wait_for_window(play_display, play_window_title, 5);
    ASSERT_NE(window, "");
    const screenshot shot = game_shot(play_display, window);
    // The band's brightest edge (0.9, 0.8 in green, blue) sits where y = 0
    // lands after the shift: 0.5 NDC down, about row 360.
    // Column 500 lies clear of the crosshair and the counter.
    int brightest = 0;
    for (int row = 0; row < 480; row++)
        if (shot.at(500, row)[2] > shot.at(500, brightest)[2]) brightest = row;
    EXPECT_NEAR(brightest, 480 * (1 + std::sin(1.333 * M_PI / 8)) / 2, 2.5);
    const uint8_t* top = shot.at(500, 100);  // above the band: the clear colour
    EXPECT_NEAR(top[0], 255, 2);
    EXPECT_NEAR(top[1], 204, 2);
    EXPECT_NEAR(top[2], 102, 2);
    const uint8_t* bottom = shot.at(500, 479);  // half way down the last quad
    EXPECT_NEAR(bottom[0], 128, 6);
    EXPECT_NEAR(bottom[2], 102, 6);
}

struct world_pass : frame_rules {
    void SetUp() override
    {
        frame_rules::SetUp();
        keep_alive(0);
        playerx = 0;
        playery = 10;
        playerz = 0;
        glLineWidth(12);
    }
};

// Top-down view of the whole world: x across the window, z up it.
void look_down_on_world()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 2000, 0, 2000, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    const GLfloat swap_y_z[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glLoadMatrixf(swap_y_z);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST_F(world_pass, GroundCellsAreCutByTheirCorner)
{
    // Cells of 500 units; the eye exactly 2000 from the corner of cell (0, 0).
    playerx = 2000;
    playerz = 0;
    look_down_on_world();
    glReadBuffer(GL_BACK);
    draw_tree();
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            const float cx = 500 * i - playerx, cz = 500 * j - playerz;
            const bool drawn = cx * cx + cz * cz < cull_distance_sq;
            uint8_t px[4];
            glReadPixels(int((500 * i + 250) * 0.32f), int((500 * j + 250) * 0.24f), 1, 1,
                         GL_RGBA, GL_UNSIGNED_BYTE, px);
            SCOPED_TRACE(testing::Message() << "cell " << i << "," << j);
            if (!drawn) {
                EXPECT_EQ(px[0], 255);
                EXPECT_EQ(px[2], 255);
                continue;
            }
            EXPECT_EQ(px[0], 0);
            EXPECT_NEAR(px[1], (i + j) % 2 ? 159 : 199, 1.5);  // 200/256, darker checkerboard
        }
    }
    glClearColor(1.0f, 0.8f, 0.4f, 0.0f);
}

TEST_F(world_pass, BallAtTheCullDistanceIsSkippedWhole)
{
    ball* b = ballz[0];
    struct row {
        float x;
        int alive, bleed;
        float point_size_after;  // 7 when nothing was drawn
    } rows[] = {
        {2000, 1, 0, 7},
        {1999.9f, 1, 0, 640 * 0.25f / 1999.9f},
        {2000, 0, 100, 7},      // bleeding beyond the distance: no blood either
        {1999.9f, 0, 100, 20},  // the blood's point size
        {1999.9f, 0, 0, 7},     // dead and done bleeding: nothing
    };
    for (const row& r : rows) {
        place_ball(b, r.x, 10, 0);
        b->alive = r.alive;
        b->bleed_timer = r.bleed;
        glPointSize(7);
        draw_furball(b);
        float size = 0;
        glGetFloatv(GL_POINT_SIZE, &size);
        EXPECT_FLOAT_EQ(size, r.point_size_after) << r.x << " " << r.alive << " " << r.bleed;
    }
}

TEST_F(world_pass, SceneryIsDrawnWithinTheCullDistanceWidenedByItsScale)
{
    // Drawn while dx^2 + dz^2 - 1024 scale^2 < 2000^2, in the ground plane
    // (the eye's height is left out): for scale 6 out to sqrt(4000000 +
    // 36864) = 2009.195, for scale 1 to sqrt(4001024) = 2000.256.
    static buffer* model = make_model(4, GL_POINTS);
    struct row {
        float x, z, scale;
        bool drawn;
    } rows[] = {
        {2005, 0, 6, true},      // 4020025 - 36864 = 3983161
        {2009.19f, 0, 6, true},  // 4036844.5 - 36864 = 3999980.5
        {2009.2f, 0, 6, false},  // 4036884.6 - 36864 = 4000020.6
        {0, -2009.19f, 6, true},
        {1420, 1420, 6, true},   // 4032800 - 36864 = 3995936
        {1421, 1421, 6, false},  // 4038482 - 36864 = 4001618
        {2000.2f, 0, 1, true},   // 4000800 - 1024 = 3999776
        {2000.3f, 0, 1, false},  // 4001200 - 1024 = 4000176
    };
    for (const row& r : rows) {
        ents[0] = {r.x, 0, r.z, r.scale, 0, model};
        num_ents = 1;
        glPointSize(7);
        draw_ents();
        float size = 0;
        glGetFloatv(GL_POINT_SIZE, &size);
        // A drawn instance sets the point size SCREEN_W x scale / eye distance.
        const double d = std::sqrt(double(r.x) * r.x + 10.0 * 10.0 + double(r.z) * r.z);
        EXPECT_NEAR(size, r.drawn ? 640 * r.scale / d : 7, 1e-3)
            << r.x << " " << r.z << " " << r.scale;
    }
    num_ents = 0;
}

TEST_F(world_pass, UltimateHairTrailsAndTheLineWidthAfterTheBalls)
{
    static buffer* hairy_model = make_model(2 * ultimate_segments_per_hair * 512, GL_LINES);
    ball* b = spawn_furball(0, 0, 0, hairy_model, 8, 1, 1, 1, 1);
    ballz[0] = b;
    place_ball(b, 20, 10, 0);
    for (int l = 0; l < trail_length; l++) b->trail[l][0] = 20 - 2 * l;  // came from -x
    b->scale = 2;
    draw_furball_ultimate(b);
    float width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 640 / 20.0f);
    for (int h : {0, 511}) {
        for (int l = 0; l < ultimate_segments_per_hair; l++) {
            const int v = 2 * (h * ultimate_segments_per_hair + l);
            EXPECT_FLOAT_EQ(b->mesh->vertices[v][0], -2.0f * l);
            EXPECT_FLOAT_EQ(b->mesh->vertices[v + 1][0], -2.0f * (l + 1));
            EXPECT_FLOAT_EQ(b->mesh->vertices[v + 1][1], 0);
        }
    }
    draw_ballz();
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, line_width_after_balls);
}

// The points the eyes of b send to GL, as world positions with their colours,
// read through GL feedback under a box projection that maps the world one to
// one onto the window.
struct fed_point {
    float world[3], colour[3];
};
std::vector<fed_point> eye_points(ball* b)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-320, 320, -240, 240, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    std::vector<GLfloat> fed(1024);
    glFeedbackBuffer(GLsizei(fed.size()), GL_3D_COLOR, fed.data());
    glRenderMode(GL_FEEDBACK);
    draw_eyes(b);
    const int n = glRenderMode(GL_RENDER);
    std::vector<fed_point> points;
    // Each point: its token, window x, y, depth, then RGBA.
    for (int k = 0; k + 7 < n && fed[k] == GL_POINT_TOKEN; k += 8) {
        const GLfloat* p = &fed[k + 1];
        points.push_back({{p[0] - 320, p[1] - 240, (0.5f - p[2]) * 200}, {p[3], p[4], p[5]}});
    }
    EXPECT_EQ(int(points.size()) * 8, n) << "only points expected";
    return points;
}

TEST_F(world_pass, PupilsSitFurtherOutThanTheEyesInXAndZOnly)
{
    // Heading with cos 0.6 and sin 0.8; the ball at (10, 20, 30), scale 2.
    // Offsets by hand: an ordinary ball's eyes (12 cos, 10, +-8 sin) =
    // (7.2, 10, +-6.4), pupils (8.64, 10, +-7.68); an ultimate ball's eyes
    // (1.2 cos, 1.5, +-sin) = (0.72, 1.5, +-0.8), pupils (0.864, 1.5, +-0.96).
    struct row {
        const char* what;
        int ultimate;
        float eye[3], pupil[3];  // the first eye; the second has z negated
    } rows[] = {
        {"ordinary", 0, {7.2f, 10, 6.4f}, {8.64f, 10, 7.68f}},
        {"ultimate", 1, {0.72f, 1.5f, 0.8f}, {0.864f, 1.5f, 0.96f}},
    };
    const float centre[3] = {10, 20, 30}, scale = 2;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ball* b = ballz[0];
        place_ball(b, centre[0], centre[1], centre[2]);
        b->scale = scale;
        b->ultimate = r.ultimate;
        b->heading = std::atan2(0.8f, 0.6f);
        glPointSize(5);   // an ordinary ball's size s
        glLineWidth(12);  // an ultimate ball's s: a quarter of it
        const std::vector<fed_point> points = eye_points(b);
        ASSERT_EQ(points.size(), 4u);
        for (int p = 0; p < 4; p++) {
            const bool pupil = p >= 2;
            const float* offset = pupil ? r.pupil : r.eye;
            const float mirror[3] = {1, 1, p % 2 ? -1.0f : 1.0f};
            SCOPED_TRACE(p);
            for (int a = 0; a < 3; a++) {
                EXPECT_NEAR(points[p].world[a], centre[a] + scale * mirror[a] * offset[a], 1e-3) << a;
                EXPECT_EQ(points[p].colour[a], pupil ? 0.0f : 1.0f);
            }
        }
    }
}

}  // namespace
