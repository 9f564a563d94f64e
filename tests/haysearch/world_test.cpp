// The world generator: its draws from rand, a seeded world checked against
// values worked out from the formulas, and the ranges every straw keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "haysearch.h"

TEST(HaysearchWorld, TakesExactly900125Draws)
{
    srand(5);
    for (int i = 0; i < 900125; i++) rand();
    int next = rand();
    srand(5);
    generate_world();
    EXPECT_EQ(rand(), next);
}

// Seed 7 draws 77 99 99 11 5 3 186 97 0 for the first straw, 21 148 7 9 8 for
// the target and 86 81 13 55 93 43 for the first cloud.
TEST(HaysearchWorld, SeededWorldMatchesTheFormulas)
{
    srand(7);
    generate_world();
    // Base (77, 99 sin²(77 pi/200) sin²(99 pi/200), 99); tip offsets 1, -5, -7.
    EXPECT_FLOAT_EQ(straw_verts[0][0], 77);
    EXPECT_FLOAT_EQ(straw_verts[0][1], 86.60912322998047f);
    EXPECT_FLOAT_EQ(straw_verts[0][2], 99);
    EXPECT_FLOAT_EQ(straw_verts[1][0], 78);
    EXPECT_FLOAT_EQ(straw_verts[1][1], 81.60912322998047f);
    EXPECT_FLOAT_EQ(straw_verts[1][2], 92);
    // Red 186/1000 + 0.2, green red / (97/1000 + 1.2), blue 0.
    EXPECT_FLOAT_EQ(straw_colors[0][0], 0.386f);
    EXPECT_FLOAT_EQ(straw_colors[0][1], 0.2976098656654358f);
    EXPECT_FLOAT_EQ(straw_colors[0][2], 0);

    // End A 5 above the surface at (21, 148); end B offset by (-3, -1, -2).
    EXPECT_FLOAT_EQ(target[0][0], 21);
    EXPECT_FLOAT_EQ(target[0][1], 10.575531959533691f);
    EXPECT_FLOAT_EQ(target[0][2], 148);
    EXPECT_FLOAT_EQ(target[1][0], 18);
    EXPECT_FLOAT_EQ(target[1][1], 9.575531959533691f);
    EXPECT_FLOAT_EQ(target[1][2], 146);

    // x0 58, y0 261, z0 -161, x1 193, z1 12, y1 178.
    const cloud& c = clouds[0];
    const float corners[4][3] = {{58, 261, -161}, {193, 261, 12}, {193, 178, 12}, {58, 178, -161}};
    for (int i = 0; i < 4; i++)
        for (int a = 0; a < 3; a++) EXPECT_FLOAT_EQ(c.corners[i][a], corners[i][a]) << i << a;
    const float hang[3] = {125.5f, 215.5f, -74.5f}, top[3] = {125.5f, 800, -74.5f};
    for (int a = 0; a < 3; a++) {
        EXPECT_FLOAT_EQ(c.hang[a], hang[a]);
        EXPECT_FLOAT_EQ(c.top[a], top[a]);
    }
}

static uint32_t bits(float v)
{
    uint32_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

// Straws of seed 7 whose base lies below 5 units: rounding the height less 10
// to a float before adding the draw would put the tip one float step off.
// The literals come from a separate replay in python3: glibc's rand()
// written out anew (srand's 31 words, 310 discarded, then r[i] = r[i-3] +
// r[i-31] mod 2^32, output r[i] >> 1), the nine draws of every straw in
// order, each value worked out in double from the floats before it and
// rounded to float with struct.pack('f'). That replay agrees with every
// straw of the seed.
TEST(HaysearchWorld, TipsAreRoundedOnceFromTheStoredBase)
{
    static const struct {
        int k;
        float base[3], tip[3];
    } straws[] = {
        // x 170, z 136, s 4; tip offsets 3, 8, 4
        {2, {170, 0x1.2cea96p-1f, 136}, {163, -0x1.698ab4p+0f, 130}},
        // x 3, z 4, s 26; tip offsets 16, 9, 2
        {9, {3, 0x1.dd098p-13f, 4}, {9, -0x1.ffe23p-1f, -4}},
        // x 180, z 22, s 1; tip offsets 2, 14, 4
        {19, {180, 0x1.670a2p-7f, 22}, {172, 0x1.00b386p+2f, 16}},
        // x 18, z 183, s 53; tip offsets 19, 9, 1
        {21, {18, 0x1.26228cp-2f, 183}, {27, -0x1.6ceebap-1f, 174}},
    };
    srand(7);
    generate_world();
    for (const auto& s : straws) {
        const float* base = straw_verts[2 * s.k];
        const float* tip = straw_verts[2 * s.k + 1];
        for (int a = 0; a < 3; a++) {
            EXPECT_EQ(bits(base[a]), bits(s.base[a])) << "straw " << s.k << " axis " << a << ": " << std::hexfloat << base[a];
            EXPECT_EQ(bits(tip[a]), bits(s.tip[a])) << "straw " << s.k << " axis " << a << ": " << std::hexfloat << tip[a];
        }
    }
}

TEST(HaysearchWorld, SameSeedSameWorld)
{
    static float verts[straw_vertex_count][3], colors[straw_count][3];
    srand(99);
    generate_world();
    std::copy(&straw_verts[0][0], &straw_verts[0][0] + 3 * straw_vertex_count, &verts[0][0]);
    std::copy(&straw_colors[0][0], &straw_colors[0][0] + 3 * straw_count, &colors[0][0]);
    float first_target = target[1][2];
    srand(99);
    generate_world();
    EXPECT_TRUE(std::equal(&verts[0][0], &verts[0][0] + 3 * straw_vertex_count, &straw_verts[0][0]));
    EXPECT_TRUE(std::equal(&colors[0][0], &colors[0][0] + 3 * straw_count, &straw_colors[0][0]));
    EXPECT_EQ(target[1][2], first_target);
}

static bool is_whole(float v)
{
    return v == std::floor(v);
}

TEST(HaysearchWorld, EveryStrawKeepsItsRanges)
{
    srand(12345);
    generate_world();
    bool tip_outside = false, tip_below = false;
    for (int k = 0; k < straw_count; k++) {
        const float* b = straw_verts[2 * k];
        const float* t = straw_verts[2 * k + 1];
        ASSERT_TRUE(is_whole(b[0]) && b[0] >= 0 && b[0] <= 199) << k;
        ASSERT_TRUE(is_whole(b[2]) && b[2] >= 0 && b[2] <= 199) << k;
        ASSERT_GE(b[1], 0) << k;
        ASSERT_LE(b[1], 0.99 * heap_height(b[0], b[2]) + 1e-4) << k;
        if (b[0] == 0 || b[2] == 0) {
            ASSERT_LT(std::fabs(b[1]), 1e-9) << k;
        }
        for (int a = 0; a < 3; a++) {
            // Whole offsets, but the tip's height is rounded to a float.
            float off = t[a] - b[a];
            ASSERT_TRUE(off >= -10.0001f && off <= 9.0001f) << k << " axis " << a << " offset " << off;
        }
        tip_outside |= t[0] < 0 || t[0] > 200 || t[2] < 0 || t[2] > 200;
        tip_below |= t[1] < 0;
        const float* c = straw_colors[k];
        ASSERT_TRUE(c[0] >= 0.2f && c[0] <= 0.999f) << k;
        ASSERT_TRUE(c[1] >= c[0] / 1.3990001 && c[1] <= c[0] / 1.1999999) << k;
        ASSERT_TRUE(c[2] >= 0 && c[2] <= 0.199f) << k;
    }
    EXPECT_TRUE(tip_outside);
    EXPECT_TRUE(tip_below);

    EXPECT_NEAR(target[0][1], heap_height(target[0][0], target[0][2]) + 5, 1e-4);
    for (int a = 0; a < 3; a++) {
        float off = target[1][a] - target[0][a];
        EXPECT_TRUE(off >= -10.0001f && off <= 9.0001f) << a;
    }
    for (const cloud& c : clouds) {
        float x0 = c.corners[0][0], z0 = c.corners[0][2], y0 = c.corners[0][1];
        EXPECT_EQ(std::fmod(x0 + 200, 3.0f), 0);
        EXPECT_TRUE(x0 >= -200 && x0 <= 397 && y0 >= 180 && y0 <= 279 && z0 >= -200 && z0 <= 397);
        float dx = c.corners[1][0] - x0, dz = c.corners[1][2] - z0, dy = y0 - c.corners[2][1];
        EXPECT_TRUE(dx >= 80 && dx <= 179 && dz >= 80 && dz <= 179 && dy >= 40 && dy <= 119);
        EXPECT_EQ(c.top[1], 800);
        EXPECT_EQ(c.top[0], c.hang[0]);
        EXPECT_EQ(c.top[2], c.hang[2]);
    }
}
