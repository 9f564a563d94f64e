// The two ball models and the blood particles with their ground stains.
#include <cmath>

#include "world_fixture.h"
#include "sorvel.h"

namespace {

// Euclidean length of a 3-float vector; the colour checks compare a point's grey with this
// distance over R.
float length(const float* v)
{
    return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

}  // namespace

// Per grid point the casual model takes six draws for each of its per points. The hair model takes
// six for the root plus six per segment and stores two vertices per segment. For n 2 and per 4,
// the 8 grid points give 32 points from 192 draws and 64 hair vertices from 8 × 30 = 240 draws.
TEST(furball_models, CountsDrawsAndConsoleLines)
{
    struct row {
        int n, per;  // grid size; points (casual) or segments (ultimate)
    } rows[] = {{2, 1}, {2, 4}, {8, 1}, {8, 4}};
    for (const row& r : rows) {
        const int cube = r.n * r.n * r.n;
        buffer* casual = nullptr;
        buffer* ultimate = nullptr;
        std::string out = stdout_of([&] {
            expect_draws(21, cube * r.per * 6, [&] { casual = generate_furball_normal(8, r.per, r.n); });
            expect_draws(21, cube * (6 * r.per + 6),
                         [&] { ultimate = generate_furball_ultimate(1, r.per, r.n); });
        });
        EXPECT_EQ(casual->count, cube * r.per);
        EXPECT_EQ(casual->primitive, GL_POINTS);
        EXPECT_EQ(ultimate->count, 2 * r.per * cube);
        EXPECT_EQ(ultimate->primitive, GL_LINES);
        EXPECT_EQ(casual->in_vbo, 0);
        EXPECT_EQ(ultimate->in_vbo, 0);
        EXPECT_EQ(out, "Created furball of " + std::to_string(casual->count) + " points!\n" +
                           "Created furball of " + std::to_string(ultimate->count) + " points!\n");
    }
    // The game's models: 2048 casual points and 4096 hair vertices.
    EXPECT_EQ(generate_furball_normal(8, 4, 8)->count, 2048);
    EXPECT_EQ(generate_furball_ultimate(1, 4, 8)->count, 4096);
}

// With n = 2 every grid direction is (0, ±1, 0), so each casual point sits near (0, ±R, 0) within
// the jitter of 0.3R per axis. Hairs of R = 1 stay within 0.1 of the y axis.
TEST(furball_models, GridOfTwoGivesTwoClumpsAtThePoles)
{
    const float r = 8;
    buffer* casual = generate_furball_normal(r, 4, 2);
    for (int p = 0; p < casual->count; p++) {
        const float* v = casual->vertices[p];
        EXPECT_NEAR(std::fabs(v[1]), r, 0.3f * r + 1e-4f);
        EXPECT_LE(std::fabs(v[0]), 0.3f * r + 1e-4f);
        EXPECT_LE(std::fabs(v[2]), 0.3f * r + 1e-4f);
        // j = 0 (b = 0) is the upper pole: the first half of each i block.
        const int j = (p / 4 / 2) % 2;
        // Points run ((i·n + j)·n + k)·per + point, so with per 4 and n 2, points 0–7 have j 0,
        // points 8–15 have j 1, and so on.
        EXPECT_EQ(v[1] > 0, j == 0) << p;
    }
    buffer* ultimate = generate_furball_ultimate(1, 2, 2);
    for (int v = 0; v < ultimate->count; v++) {
        EXPECT_LE(std::fabs(ultimate->vertices[v][0]), 0.1f + 1e-5f);
        EXPECT_LE(std::fabs(ultimate->vertices[v][2]), 0.1f + 1e-5f);
    }
}

TEST(furball_models, DirectionsFormARoundedBoxNotASphere)
{
    // With many points per grid point the mean of a grid point's points is
    // R d(i, j, k): the corner (i 0, j 3, k 2) of n = 8 lies about 1.38 R out,
    // so its grey exceeds 1 even before the colour jitter.
    const float r = 8;
    const int per = 200, n = 8;
    buffer* b = generate_furball_normal(r, per, n);
    // ((0·8 + 3)·8 + 2)·200 = 5200, the first of the 200 points of this grid point.
    const int first = ((0 * n + 3) * n + 2) * per;
    double mean[3] = {0, 0, 0}, grey = 0;
    for (int p = first; p < first + per; p++) {
        for (int a = 0; a < 3; a++) mean[a] += b->vertices[p][a] / per;
        grey += b->colors[p][0] / per;
    }
    const double pi = 3.14159265358979, bb = pi * 3 / 7, cc = 2 * pi * 2 / 7;
    // With b = 3π/7 and c = 4π/7 this is about (0.975, 0.223, 0.950), of length √1.90 ≈ 1.38.
    const double d[3] = {sin(bb), cos(bb), sin(cc) * sin(bb)};
    for (int a = 0; a < 3; a++) EXPECT_NEAR(mean[a], r * d[a], 0.05 * r) << a;
    EXPECT_NEAR(std::hypot(std::hypot(mean[0], mean[1]), mean[2]) / r, 1.38, 0.05);
    // Grey follows distance over R, about 1.38 here; the loop below samples every 97th of the
    // 102400 points.
    EXPECT_GT(grey, 1.0);
    // And every grey is the point's distance over R plus less than 0.08.
    for (int p = 0; p < b->count; p += 97)
        EXPECT_NEAR(b->colors[p][1], length(b->vertices[p]) / r, 0.08f + 1e-5f);
}

TEST(furball_models, HairsRunOutwardInConnectedSegmentsFromGreyHalfToWhite)
{
    const float r = 1;
    const int s = 4, n = 8;
    buffer* b = generate_furball_ultimate(r, s, n);
    ASSERT_EQ(b->count, 2 * s * n * n * n);
    for (int h = 0; h < n * n * n; h++)
        for (int l = 0; l < s; l++) {
            // Segment l of hair h owns vertices 2(h·s + l) and the one after; h 1, l 2 gives 12
            // and 13. A later segment's inner end repeats the previous outer end exactly, which
            // joins the lines. Only the root's grey is near 0.5, and outer ends go to (l + 1)/s,
            // for s 4 that is 0.25, 0.5, 0.75 and 1, within 0.03.
            const int inner = 2 * (h * s + l), outer = inner + 1;
            if (l > 0)
                for (int a = 0; a < 3; a++) {
                    EXPECT_EQ(b->vertices[inner][a], b->vertices[inner - 1][a]);
                    EXPECT_EQ(b->colors[inner][a], b->colors[inner - 1][a]);
                }
            else
                for (int a = 0; a < 3; a++) EXPECT_NEAR(b->colors[inner][a], 0.5f, 0.03f + 1e-6f);
            for (int a = 0; a < 3; a++)
                EXPECT_NEAR(b->colors[outer][a], float(l + 1) / s, 0.03f + 1e-6f);
        }
    // Hair (i 0, j 3, k 2): the outer ends lie at R (1 + (l + 1) / s) along d.
    const double pi = 3.14159265358979, bb = pi * 3 / 7, cc = 2 * pi * 2 / 7;
    const double d[3] = {sin(bb), cos(bb), sin(cc) * sin(bb)};
    // h = (0·8 + 3)·8 + 2 = 26; with R 1 and s 4 the outer ends lie at 1.25, 1.5, 1.75 and 2 along
    // d, within 0.1R.
    const int h = (0 * n + 3) * n + 2;
    for (int l = 0; l < s; l++)
        for (int a = 0; a < 3; a++)
            EXPECT_NEAR(b->vertices[2 * (h * s + l) + 1][a], r * (1 + (l + 1.0) / s) * d[a],
                        0.1 * r + 1e-4);
}

TEST(furball_models, HandWorkedFirstPointAndFirstHair)
{
    // Grid point (0, 0, 0) has d = (0, 1, 0).
    const unsigned seed = 77;
    int d[18];
    // Reseeding before each generator lets d hold exactly the draws it takes. The casual point
    // uses d[0..2] for its position jitter of 0.3R and d[3..5] for its colour jitter of 0.08
    // around its distance over R.
    srand(seed);
    for (int& v : d) v = rand();
    const float r = 8;
    srand(seed);
    buffer* casual = generate_furball_normal(r, 1, 2);
    const float v[3] = {expected_jitter(d[0], 0.3f * r), r + expected_jitter(d[1], 0.3f * r),
                        expected_jitter(d[2], 0.3f * r)};
    const float grey = length(v) / r;
    for (int a = 0; a < 3; a++) {
        EXPECT_NEAR(casual->vertices[0][a], v[a], 1e-5f);
        EXPECT_NEAR(casual->colors[0][a], grey + expected_jitter(d[3 + a], 0.08f), 1e-5f);
    }
    srand(seed);
    // The hair takes d[0..5] for the root, d[6..11] for the first outer end and d[12..17] for the
    // tip. The second segment's inner end is a copy and takes no draw.
    buffer* hair = generate_furball_ultimate(r, 2, 2);
    const float expected[4][6] = {
        // root, grey 0.5
        {expected_jitter(d[0], 0.1f * r), r + expected_jitter(d[1], 0.1f * r),
         expected_jitter(d[2], 0.1f * r), 0.5f + expected_jitter(d[3], 0.03f),
         0.5f + expected_jitter(d[4], 0.03f), 0.5f + expected_jitter(d[5], 0.03f)},
        // first outer end at 1.5 R, grey 1/2
        {expected_jitter(d[6], 0.1f * r), 1.5f * r + expected_jitter(d[7], 0.1f * r),
         expected_jitter(d[8], 0.1f * r), 0.5f + expected_jitter(d[9], 0.03f),
         0.5f + expected_jitter(d[10], 0.03f), 0.5f + expected_jitter(d[11], 0.03f)},
        {0, 0, 0, 0, 0, 0},  // a copy of the previous vertex
        // tip at 2 R, grey 1
        {expected_jitter(d[12], 0.1f * r), 2 * r + expected_jitter(d[13], 0.1f * r),
         expected_jitter(d[14], 0.1f * r), 1 + expected_jitter(d[15], 0.03f),
         1 + expected_jitter(d[16], 0.03f), 1 + expected_jitter(d[17], 0.03f)},
    };
    for (int vtx : {0, 1, 3})
        for (int a = 0; a < 3; a++) {
            EXPECT_NEAR(hair->vertices[vtx][a], expected[vtx][a], 1e-5f) << vtx << a;
            EXPECT_NEAR(hair->colors[vtx][a], expected[vtx][3 + a], 1e-5f) << vtx << a;
        }
    // A copy carries no jitter of its own, so it is checked bit for bit against vertex 1.
    for (int a = 0; a < 3; a++) EXPECT_EQ(hair->vertices[2][a], hair->vertices[1][a]);
}

namespace {

// Each case gets a fresh 128×128 green ground, and the program's own ground pointer is put back in
// TearDown. The tests map 2000 world units onto the bitmap each way.
struct blood_test : testing::Test {
    BITMAP* kept_ground = nullptr;  // other tests of this program may rely on theirs
    void SetUp() override
    {
        start_memory_allegro();
        kept_ground = ground_bmp;
        ground_bmp = create_bitmap(128, 128);
        clear_to_color(ground_bmp, makecol(0, 200, 0));
    }
    void TearDown() override
    {
        destroy_bitmap(ground_bmp);
        ground_bmp = kept_ground;
    }
    // Builds a live particle with the given place and velocity and only red set; green and blue
    // stay 0 from the zeroed start.
    static particle flying(float x, float y, float z, float vx, float vy, float vz, float red)
    {
        particle p = {};
        p.position[0] = x;
        p.position[1] = y;
        p.position[2] = z;
        p.velocity[0] = vx;
        p.velocity[1] = vy;
        p.velocity[2] = vz;
        p.color[0] = red;
        p.alive = 1;
        return p;
    }
};

}  // namespace

TEST_F(blood_test, ExplodeDrawsFourPerParticleInOrder)
{
    particle ps[5] = {};
    const unsigned seed = 31;
    // Each particle takes four draws in order: x, y and z velocity with jitter scales 4, 8 and 4,
    // then red as 0.6 plus a jitter of 0.4. d holds the first eight, enough for particles 0 and 1,
    // and all five must have red in [0.2, 1).
    expect_draws(seed, 5 * 4, [&] { explode(ps, 5, 1, 2, 3); });
    srand(seed);
    int d[8];
    for (int& v : d) v = rand();
    for (int n = 0; n < 2; n++) {
        const particle& p = ps[n];
        EXPECT_EQ(p.alive, 1);
        EXPECT_EQ(p.position[0], 1);
        EXPECT_EQ(p.position[1], 2);
        EXPECT_EQ(p.position[2], 3);
        EXPECT_FLOAT_EQ(p.velocity[0], expected_jitter(d[4 * n], 4));
        EXPECT_FLOAT_EQ(p.velocity[1], expected_jitter(d[4 * n + 1], 8));
        EXPECT_FLOAT_EQ(p.velocity[2], expected_jitter(d[4 * n + 2], 4));
        EXPECT_FLOAT_EQ(p.color[0], 0.6f + expected_jitter(d[4 * n + 3], 0.4f));
        EXPECT_EQ(p.color[1], 0);
        EXPECT_EQ(p.color[2], 0);
    }
    for (const particle& p : ps) {
        EXPECT_GE(p.color[0], 0.2f);
        EXPECT_LT(p.color[0], 1.0f);
    }
}

TEST_F(blood_test, AParticleLandsMovingFirstThenFalling)
{
    particle p = flying(100, 3, 100, 0, -4, 0, 1);
    // The particle moves first, from y 3 by -4 to -1, then gravity takes 0.6 off its velocity
    // (-4.6). Being below 0, it dies and stains. A landing moves the texel a third of the way
    // toward (256·red, 0, 0), so green (0, 200, 0) with red 1 becomes (85, 133, 0).
    update_blood(&p, 1);
    EXPECT_EQ(p.alive, 0);
    EXPECT_FLOAT_EQ(p.position[1], -1);
    EXPECT_FLOAT_EQ(p.velocity[1], -4.6f);
    // 100 * 128 / 2000 = 6.4: texel (6, 6).
    EXPECT_EQ(getpixel(ground_bmp, 6, 6), makecol(85, 133, 0));
    EXPECT_EQ(getpixel(ground_bmp, 7, 6), makecol(0, 200, 0));
    // Exactly on the ground keeps flying.
    particle q = flying(100, 4, 100, 1, -4, 2, 1);
    // 4 - 4 leaves y at 0, which is not below the ground, and x and z advance by their velocities
    // of 1 and 2.
    update_blood(&q, 1);
    EXPECT_EQ(q.alive, 1);
    EXPECT_EQ(q.position[1], 0);
    EXPECT_EQ(q.position[0], 101);
    EXPECT_EQ(q.position[2], 102);
}

TEST_F(blood_test, LandingPlacesTruncateTowardZeroAndOutsideStainsNothing)
{
    // A texel is 2000/128 = 15.625 units, and the index is the place over that, truncated toward
    // zero. -0.1 gives -0.0064, so texel 0, and -texel + 0.5 gives about -0.97, also 0. -texel
    // gives -1 and 2000 gives 128, both off the map. 1999.9 gives 127.99, so 127, and (500, 1000)
    // gives (32, 64).
    const float texel = 2000.0f / 128;
    struct row {
        float x, z;
        int tx, tz;  // -1: nothing stained
    } rows[] = {
        {-0.1f, 10, 0, 0},           {2000, 10, -1, -1},         {2100, 10, -1, -1},
        {-texel, 10, -1, -1},        {-texel + 0.5f, 10, 0, 0},  {1999.9f, 1999.9f, 127, 127},
        {10, -0.1f, 0, 0},           {10, 2000, -1, -1},         {500, 1000, 32, 64},
    };
    for (const row& r : rows) {
        clear_to_color(ground_bmp, makecol(0, 200, 0));
        particle p = flying(r.x, 0.5f, r.z, 0, -1, 0, 1);
        update_blood(&p, 1);
        EXPECT_EQ(p.alive, 0);
        EXPECT_EQ(p.position[0], r.x);  // the landing place is kept, not clamped
        int stained = 0, sx = -1, sz = -1;
        for (int z = 0; z < 128; z++)
            for (int x = 0; x < 128; x++)
                if (getpixel(ground_bmp, x, z) != makecol(0, 200, 0)) {
                    stained++;
                    sx = x;
                    sz = z;
                }
        EXPECT_EQ(stained, r.tx < 0 ? 0 : 1) << r.x << "," << r.z;
        EXPECT_EQ(sx, r.tx) << r.x << "," << r.z;
        EXPECT_EQ(sz, r.tz) << r.x << "," << r.z;
    }
}

TEST_F(blood_test, StainsTendToDarkRedAndZScalesWithTheHeight)
{
    // Each of forty landings with red 0.9 moves red a third of the way toward 256 × 0.9 = 230.4,
    // ending just under it; green falls from 200 to 0.
    for (int n = 0; n < 40; n++) {
        particle p = flying(0, 0, 0, 0, -1, 0, 0.9f);
        update_blood(&p, 1);
    }
    const int c = getpixel(ground_bmp, 0, 0);
    EXPECT_NEAR(getr(c), 256 * 0.9, 3);  // truncation keeps it a little below
    EXPECT_EQ(getg(c), 0);
    EXPECT_EQ(getb(c), 0);
    // A ground 4 wide and 2 high: z 1500 gives row 1.5 -> 1, x 1500 column 3.
    destroy_bitmap(ground_bmp);
    // x scales by the bitmap's width and z by its height. From black, red 0.75 gives 256 × 0.75 /
    // 3 = 64.
    ground_bmp = create_bitmap(4, 2);
    clear_to_color(ground_bmp, makecol(0, 0, 0));
    particle p = flying(1500, 0, 1500, 0, -1, 0, 0.75f);
    update_blood(&p, 1);
    EXPECT_EQ(getpixel(ground_bmp, 3, 1), makecol(64, 0, 0));
}

TEST_F(blood_test, IdleParticlesAreLeftAloneWithoutDraws)
{
    particle ps[blood_particles] = {};
    ps[3] = flying(5, 50, 5, 1, 1, 1, 1);
    ps[3].alive = 0;
    const particle before = ps[3];
    // Particle 3 has a velocity but alive 0: the update must take no draw and leave its place and
    // velocity as they were.
    expect_draws(2, 0, [&] { update_blood(ps, blood_particles); });
    EXPECT_EQ(ps[3].position[1], before.position[1]);
    EXPECT_EQ(ps[3].velocity[1], before.velocity[1]);
    // The global pool starts idle, black and at the origin.
    for (const particle& p : blood) {
        EXPECT_EQ(p.alive, 0);
        EXPECT_EQ(p.position[0], 0);
        EXPECT_EQ(p.color[0], 0);
    }
}
