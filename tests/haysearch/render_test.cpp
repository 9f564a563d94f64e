// Frame rendering under a real OpenGL context (AllegroGL window in a private
// Xvfb): the aimed shot, the green recolouring of the heap and which
// textures are loaded flipped.
#include <GL/gl.h>
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "harness.h"
#include "x_windows.h"
#include "haysearch.h"

static xvfb server;

struct HaysearchRender : ::testing::Test {
    static void SetUpTestSuite()
    {
        server = start_xvfb();
        ASSERT_EQ(allegro_init(), 0);
        ASSERT_GE(open_game_window(), 0) << allegro_error;
        set_fixed_gl_state();
        set_world_arrays();
        set_alpha_blending();
    }
    void SetUp() override
    {
        in_intro = 0;
        won = recolor_index = 0;
        mouse_b = 0;
        memset((void*)key, 0, KEY_MAX);
    }
    void TearDown() override { mouse_b = 0; }
};

TEST_F(HaysearchRender, ShotThroughTheCentreFliesAlongTheViewAt10ATick)
{
    playerx = 50;
    playery = 30;
    playerz = 100;
    lookx = 0.3f;
    looky = 0.5f;
    mouse_x = 320;
    mouse_y = 240;
    mouse_b = 1;
    draw();
    mouse_b = 0;
    const double view[3] = {cos(lookx) * cos(looky), -sin(lookx), cos(lookx) * sin(looky)};
    const float eye[3] = {playerx, playery, playerz};
    for (int a = 0; a < 3; a++) {
        EXPECT_NEAR(shot_vel[a], 10 * view[a], 1e-3) << a;
        EXPECT_NEAR(shot_pos[a], eye[a] + 10 * view[a], 1e-3) << a;
    }
    float before[3];
    memcpy(before, shot_pos, sizeof before);
    draw();  // no button: the shot is left alone
    EXPECT_EQ(memcmp(before, shot_pos, sizeof before), 0);
    timer_proc();
    for (int a = 0; a < 3; a++) EXPECT_FLOAT_EQ(shot_pos[a], before[a] + shot_vel[a]) << a;
}

// Eye-space launch vectors: the horizontal factor is 1.3333, not 4/3.
TEST_F(HaysearchRender, LaunchVectorUnderTheIdentityCamera)
{
    struct aim {
        int mx, my;
        float dx, dy;
    };
    const aim aims[] = {{0, 240, -13.333f, 0}, {640, 240, 13.333f, 0}, {0, 0, -13.333f, 10},
                        {320, 480, 0, -10}};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (const aim& a : aims) {
        launch_shot(a.mx, a.my);
        EXPECT_NEAR(shot_vel[0], a.dx, 2e-5) << a.mx << "," << a.my;
        EXPECT_NEAR(shot_vel[1], a.dy, 2e-5) << a.mx << "," << a.my;
        EXPECT_FLOAT_EQ(shot_vel[2], -10);
        for (int i = 0; i < 3; i++) EXPECT_EQ(shot_pos[i], shot_vel[i]);  // eye at the origin
    }
    launch_shot(0, 0);
    double length = sqrt(shot_vel[0] * shot_vel[0] + shot_vel[1] * shot_vel[1] + 100.0);
    EXPECT_NEAR(length, 19.43, 0.01);
}

// The vertical launch component 10 t (1 - my / 240) with t the tangent of pi/4
// taken in single precision (1.0000000437): in these rows that excess moves
// the stored float one step off what t = 1 would give (tanf, or pi/4 in
// double). Expected floats from python3: math.tan of the float nearest pi/4,
// the product in double, rounded to float with struct.pack('f').
TEST_F(HaysearchRender, LaunchHeightTakesTheTangentOfSinglePrecisionQuarterPi)
{
    const struct {
        int my;
        float dy;
    } rows[] = {{1, 0x1.3eaaacp+3f}, {250, -0x1.aaaaacp-2f}, {400, -0x1.aaaaacp+2f}, {479, -0x1.3eaaacp+3f}};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (const auto& r : rows) {
        launch_shot(320, r.my);
        EXPECT_EQ(shot_vel[1], r.dy) << r.my << ": " << std::hexfloat << shot_vel[1];
    }
}

// A texel as text, so that a failure names the colours.
static std::string rgba_hex(const unsigned char* texel)
{
    char s[9];
    snprintf(s, sizeof s, "%02x%02x%02x%02x", texel[0], texel[1], texel[2], texel[3]);
    return s;
}

// The four textures loaded from 4 by 4 pictures with a red top row and a blue
// bottom row: only the fence is flipped, so its texture row 0 is the
// picture's bottom row; all four repeat.
TEST_F(HaysearchRender, OnlyTheFenceTextureIsLoadedFlipped)
{
    const std::string dir = make_temp_dir("haysearch_textures");
    BITMAP* picture = create_bitmap_ex(32, 4, 4);
    clear_to_color(picture, makeacol32(0, 255, 0, 255));
    hline(picture, 0, 0, 3, makeacol32(255, 0, 0, 255));
    hline(picture, 0, 3, 3, makeacol32(0, 0, 255, 255));
    const struct {
        const char* file;
        unsigned int* texture;
        bool flipped;
    } rows[] = {{"fencea.tga", &fence_tex, true},
                {"clouda.tga", &cloud_tex, false},
                {"introa.tga", &intro_tex, false},
                {"outroa.tga", &outro_tex, false}};
    for (const auto& r : rows)
        ASSERT_EQ(save_tga((dir + "/" + r.file).c_str(), picture, nullptr), 0) << r.file;
    destroy_bitmap(picture);
    char* cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    load_textures();
    ASSERT_EQ(chdir(cwd), 0);
    free(cwd);
    remove_tree(dir);
    const std::string red = "ff0000ff", blue = "0000ffff";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        glBindTexture(GL_TEXTURE_2D, *r.texture);
        GLint w = 0, h = 0, wrap_s = 0, wrap_t = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        ASSERT_EQ(w, 4);
        ASSERT_EQ(h, 4);
        unsigned char texels[4][4][4];
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        for (int x = 0; x < 4; x++) {
            EXPECT_EQ(rgba_hex(texels[0][x]), r.flipped ? blue : red) << "row 0, column " << x;
            EXPECT_EQ(rgba_hex(texels[3][x]), r.flipped ? red : blue) << "row 3, column " << x;
        }
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
        EXPECT_EQ(wrap_s, GL_REPEAT);
        EXPECT_EQ(wrap_t, GL_REPEAT);
        glDeleteTextures(1, r.texture);
    }
}

TEST_F(HaysearchRender, RecolourTurnsTheHeapGreenIn1000Frames)
{
    srand(3);
    generate_world();
    static float original[straw_count][3];
    memcpy(original, straw_colors, sizeof original);
    // Far above the world, beyond the far plane, the frames are cheap.
    playerx = playerz = 100;
    playery = 100000;
    lookx = -1.5f;
    won = 1;
    for (int frame = 1; frame <= 999; frame++) draw();
    EXPECT_EQ(won, 1);
    EXPECT_EQ(recolor_index, 99900);
    draw();
    EXPECT_EQ(won, 2);
    EXPECT_EQ(recolor_index, straw_count);
    for (int k = 0; k < straw_count; k++) {
        ASSERT_EQ(straw_colors[k][0], original[k][2]) << k;
        ASSERT_EQ(straw_colors[k][1], original[k][0]) << k;
        ASSERT_EQ(straw_colors[k][2], float(original[k][1] * 0.5)) << k;
    }
    // A further hit: nothing past the last entry, and won back to 2.
    static float green[straw_count][3];
    memcpy(green, straw_colors, sizeof green);
    won = 1;
    draw();
    EXPECT_EQ(won, 2);
    EXPECT_EQ(recolor_index, straw_count);
    EXPECT_EQ(memcmp(green, straw_colors, sizeof green), 0);
}

TEST_F(HaysearchRender, RecolourDoesAHundredEntriesAFrame)
{
    srand(4);
    generate_world();
    static float original[straw_count][3];
    memcpy(original, straw_colors, sizeof original);
    lookx = -1.5f;
    draw();  // won 0: nothing
    EXPECT_EQ(memcmp(original, straw_colors, sizeof original), 0);
    won = 1;
    draw();
    EXPECT_EQ(recolor_index, 100);
    EXPECT_EQ(straw_colors[99][1], original[99][0]);
    EXPECT_EQ(memcmp(original[100], straw_colors[100], sizeof(float) * 3 * (straw_count - 100)), 0);
}

// Ribbon pixels of the outro banner: its red with the blue taken away by the
// yellow the crosshair leaves as the current colour.
static int banner_pixels(const screenshot& s, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < 640; x++) {
            const uint8_t* p = s.at(x, y);
            n += p[0] > 150 && p[0] < 240 && p[1] < 80 && p[2] == 0;
        }
    return n;
}

TEST_F(HaysearchRender, OutroBannerCoversTheTopQuarterWithoutBlue)
{
    ASSERT_EQ(chdir(game_asset_dir("haysearch").c_str()), 0);
    glEnable(GL_TEXTURE_2D);
    load_textures();
    srand(5);
    generate_world();
    playerx = playerz = 20;
    playery = 10;
    lookx = 0;
    looky = 0.7853982f;
    mouse_x = 320;
    mouse_y = 400;
    draw();
    // The window where it stands.
    const std::string window = wait_for_game_window(server.display, 5);
    ASSERT_NE(window, "");
    screenshot before = game_shot(server.display, window);
    EXPECT_LT(banner_pixels(before, 0, 480), 200);
    won = 1;
    recolor_index = 0;
    draw();
    screenshot after = game_shot(server.display, window);
    EXPECT_GT(banner_pixels(after, 0, 120), 20000);
    EXPECT_LT(banner_pixels(after, 124, 480), 200);
    if (HasFailure()) save_png(after, "/tmp/haysearch_banner.png");
}
