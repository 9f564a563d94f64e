// The world map at full size: grass blades from the colour and height maps,
// the ground bitmap, and scenery placed from the entity map.
#include <cmath>

#include "world_fixture.h"
#include "sorvel.h"

namespace {

struct world_map : world_fixture {
    // Stand-ins for the scenery models, told apart by address.
    buffer models[8];
    void SetUp() override
    {
        world_fixture::SetUp();
        num_ents = 0;
        buffer** globals[] = {&tall_tree, &cactus, &palm, &stick, &pine, &hut, &church, &brickhouse};
        for (int m = 0; m < 8; m++) *globals[m] = &models[m];
    }
    // The instances point at this fixture's stand-ins: leave none behind.
    void TearDown() override
    {
        num_ents = 0;
        world_fixture::TearDown();
    }
    // Builds the world from the three maps; returns the grass and what was printed.
    buffer* build(const std::string& colour, const std::string& height, const std::string& entity,
                  int blades, std::string* out = nullptr)
    {
        buffer* b = nullptr;
        std::string printed = stdout_of([&] {
            b = generate_world_map(colour.c_str(), height.c_str(), entity.c_str(), blades);
        });
        if (out) *out = printed;
        return b;
    }
    std::string no_entities() { return plain("entities.bmp", 1, 1, {255, 0, 255}); }
};

}  // namespace

TEST_F(world_map, OneTexelWithHeightZeroGivesFourFlatBladesInTheWorld)
{
    std::string out;
    buffer* g = build(plain("c.bmp", 1, 1, {0, 200, 0}), plain("h.bmp", 1, 1, {0, 0, 0}),
                      no_entities(), 4, &out);
    ASSERT_EQ(g->count, 8);
    EXPECT_EQ(g->primitive, GL_LINES);
    for (int v = 0; v < 8; v += 2) {
        const float* foot = g->vertices[v];
        const float* tip = g->vertices[v + 1];
        EXPECT_EQ(foot[0], tip[0]);
        EXPECT_EQ(foot[2], tip[2]);
        EXPECT_EQ(foot[1], 0.0f);
        EXPECT_EQ(tip[1], 0.0f);
        for (float c : {foot[0], foot[2]}) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LT(c, 2000.0f);
        }
    }
    const std::string expected_start = "Creating grass from " + dir + "/c.bmp...\n"
                                       "Dimensions are: 1 x 1 x 4\n"
                                       "Beggining clouding...\n"
                                       "Generated 8 lines!\n";
    EXPECT_EQ(out, expected_start);
    // The colour map is kept as the ground.
    ASSERT_TRUE(ground_bmp);
    EXPECT_EQ(ground_bmp->w, 1);
    EXPECT_EQ(getpixel(ground_bmp, 0, 0), makecol(0, 200, 0));
}

TEST_F(world_map, ConstantHeightCarriesThePreviousBladeAcrossTexels)
{
    // Red 100: the first blade is 10 tall, every later one lies in
    // [10, 10 + 0.3 prev), so never reaches 10 / 0.7.
    buffer* g = build(plain("c.bmp", 3, 4, {10, 20, 30}), plain("h.bmp", 3, 4, {100, 7, 7}),
                      no_entities(), 4);
    ASSERT_EQ(g->count, 3 * 4 * 4 * 2);
    EXPECT_FLOAT_EQ(g->vertices[1][1], 10.0f);
    bool carried = false;
    for (int v = 3; v < g->count; v += 2) {
        const float prev = g->vertices[v - 2][1], top = g->vertices[v][1];
        EXPECT_GE(top, 10.0f);
        EXPECT_LE(top, 10.0f + 0.3f * prev);
        EXPECT_LT(top, 10.0f / 0.7f);
        carried = carried || top > 10.5f;
    }
    EXPECT_TRUE(carried);
}

TEST_F(world_map, HandWorkedBladesOfTwoTexels)
{
    // Colour map 2 x 1: texel 0 (64, 128, 192), texel 1 (255, 0, 0); heights
    // 50 and 20; one blade per texel; cell 1000.
    const std::map<char, fixture_colour> c = {{'A', {64, 128, 192}}, {'H', {50, 0, 0}},
                                              {'L', {20, 0, 0}}};
    std::string colour = picture("c.bmp", {"AR"}, c), height = picture("h.bmp", {"HL"}, c);
    const unsigned seed = 99;
    int d[12];
    srand(seed);
    for (int& v : d) v = rand();
    srand(seed);
    buffer* g = build(colour, height, no_entities(), 1);
    ASSERT_EQ(g->count, 4);
    const float x0 = 0 + 1000.0f * expected_unit(d[0]), z0 = 0 + 1000.0f * expected_unit(d[1]);
    const float top0 = 0.1f * 50 + 0.3f * 0 * expected_unit(d[2]);
    const float x1 = 1000 + 1000.0f * expected_unit(d[6]), z1 = 0 + 1000.0f * expected_unit(d[7]);
    const float top1 = 0.1f * 20 + 0.3f * top0 * expected_unit(d[8]);
    const float expected[4][3] = {{x0, 0, z0}, {x0, top0, z0}, {x1, 0, z1}, {x1, top1, z1}};
    for (int v = 0; v < 4; v++)
        for (int a = 0; a < 3; a++) EXPECT_FLOAT_EQ(g->vertices[v][a], expected[v][a]) << v << a;
    const float tip0[3] = {64 / 256.0f + expected_jitter(d[3], 0.1f),
                           128 / 256.0f + expected_jitter(d[4], 0.1f),
                           192 / 256.0f + expected_jitter(d[5], 0.1f)};
    const float tip1[3] = {255 / 256.0f + expected_jitter(d[9], 0.1f),
                           0 + expected_jitter(d[10], 0.1f), 0 + expected_jitter(d[11], 0.1f)};
    for (int a = 0; a < 3; a++) {
        EXPECT_FLOAT_EQ(g->colors[1][a], tip0[a]);
        EXPECT_FLOAT_EQ(g->colors[0][a], tip0[a] * 0.5f);  // the foot: half the tip
        EXPECT_FLOAT_EQ(g->colors[3][a], tip1[a]);
        EXPECT_FLOAT_EQ(g->colors[2][a], tip1[a] * 0.5f);
    }
}

TEST_F(world_map, ANonSquareMapPlacesItsRowsByItsWidth)
{
    // Colour map 2 wide and 3 high: the width sets the cell on both axes, so
    // texel (i, j) starts at (1000 i, 1000 j) and the grass reaches 3000 deep.
    // Two blades a texel, column by column, each column from the top; blade n
    // takes draws 6n (x offset) and 6n + 1 (z offset).
    const int w = 2, h = 3, blades = 2;
    std::string colour = plain("c.bmp", w, h, {0, 200, 0}), height = plain("h.bmp", w, h, {0, 0, 0});
    const unsigned seed = 23;
    std::vector<int> d(w * h * blades * 6);
    srand(seed);
    for (int& v : d) v = rand();
    srand(seed);
    buffer* g = build(colour, height, no_entities(), blades);
    ASSERT_EQ(g->count, w * h * blades * 2);
    for (int i = 0; i < w; i++)
        for (int j = 0; j < h; j++)
            for (int n = 0; n < blades; n++) {
                const int blade = (i * h + j) * blades + n;
                const float x = 1000.0f * i + 1000.0f * expected_unit(d[6 * blade]);
                const float z = 1000.0f * j + 1000.0f * expected_unit(d[6 * blade + 1]);
                for (int v : {2 * blade, 2 * blade + 1}) {
                    SCOPED_TRACE(testing::Message() << "texel " << i << "," << j << " vertex " << v);
                    EXPECT_FLOAT_EQ(g->vertices[v][0], x);
                    EXPECT_FLOAT_EQ(g->vertices[v][2], z);
                }
            }
}

TEST_F(world_map, DrawsSixPerBladeThreePerEntityPixelAndOneMoreForMostKeys)
{
    // Entity map 3 x 3: a tree (angle draw), a church (no angle draw), a hut
    // (angle draw), the rest no key.
    const std::map<char, fixture_colour> keys = {{'T', {0, 255, 0}}, {'C', {255, 128, 128}},
                                                 {'H', {255, 0, 0}}};
    std::string e = picture("e.bmp", {"TMM", "MCM", "KMH"}, keys);
    std::string colour = plain("c.bmp", 2, 3, {0, 200, 0}), height = plain("h.bmp", 2, 3, {40, 0, 0});
    expect_draws(17, 2 * 3 * 4 * 6 + 9 * 3 + 2, [&] { build(colour, height, e, 4); });
    EXPECT_EQ(num_ents, 3);
}

TEST_F(world_map, EveryKeyColourPlacesItsModelWithItsScaleAndAngleRule)
{
    struct row {
        fixture_colour key;
        int model;  // index in models
        float factor;
        int angle_kind;  // 0 any of 512 steps, 1 quarter turns, 2 always 90
    } rows[] = {
        {{0, 255, 0}, 0, 4, 0},   {{255, 255, 128}, 1, 2, 0}, {{0, 128, 0}, 2, 3, 0},
        {{128, 64, 64}, 3, 1.5f, 0}, {{0, 255, 255}, 4, 3, 0}, {{255, 0, 0}, 5, 2, 1},
        {{255, 128, 128}, 6, 6, 2}, {{128, 0, 0}, 7, 1.5f, 1},
    };
    std::string colour = plain("c.bmp", 4, 4, {0, 200, 0}), height = plain("h.bmp", 4, 4, {0, 0, 0});
    for (const row& r : rows) {
        num_ents = 0;
        // 6 by 5 pixels of the key, so the random parts show their range.
        std::string e = plain("e.bmp", 6, 5, r.key);
        srand(unsigned(r.model + 1));
        build(colour, height, e, 1);
        ASSERT_EQ(num_ents, 30) << "key " << r.key.r << "," << r.key.g << "," << r.key.b;
        for (int n = 0; n < num_ents; n++) {
            const ent& en = ents[n];
            EXPECT_EQ(en.model, &models[r.model]);
            EXPECT_EQ(en.y, 0.0f);
            EXPECT_GE(en.scale, r.factor);
            EXPECT_LT(en.scale, 2 * r.factor);
            if (r.angle_kind == 0) {
                EXPECT_GE(en.angle, 0.0f);
                EXPECT_LT(en.angle, 360.0f);
                const float steps = en.angle / (360.0f / 512.0f);
                EXPECT_NEAR(steps, std::round(steps), 1e-3f);
            } else if (r.angle_kind == 1) {
                EXPECT_TRUE(en.angle == 0 || en.angle == 90 || en.angle == 180 || en.angle == 270)
                    << en.angle;
            } else {
                EXPECT_EQ(en.angle, 90.0f);
            }
        }
    }
    // Colours near a key, and the unplaced models' colours, place nothing.
    num_ents = 0;
    const std::map<char, fixture_colour> near = {{'a', {0, 254, 0}}, {'b', {255, 128, 127}},
                                                 {'c', {1, 128, 0}}};
    build(colour, height, picture("e.bmp", {"abc", "KWM"}, near), 1);
    EXPECT_EQ(num_ents, 0);
}

TEST_F(world_map, HutsAndBrickHousesFaceTheirAngleDrawModuloFourQuarterTurns)
{
    // Replay of the draws: one texel of one blade takes draws 0 to 5; then the
    // entity map column by column, each from the top, three draws a pixel and
    // an angle draw after them for a hut or a brick house (none for a church):
    // hut (0, 0) 6-8 and its angle 9; empty (0, 1) 10-12; church (1, 0)
    // 13-15; brick house (1, 1) 16-18 and its angle 19.
    const std::map<char, fixture_colour> keys = {{'H', {255, 0, 0}}, {'C', {255, 128, 128}},
                                                 {'B', {128, 0, 0}}};
    const std::string e = picture("e.bmp", {"HC", "MB"}, keys);
    const std::string colour = plain("c.bmp", 1, 1, {0, 200, 0});
    const std::string height = plain("h.bmp", 1, 1, {0, 0, 0});
    bool half_turn_or_more[2] = {false, false};
    for (unsigned seed = 1; seed <= 24; seed++) {
        num_ents = 0;
        srand(seed);
        build(colour, height, e, 1);
        ASSERT_EQ(num_ents, 3);
        const int angle_draws[2] = {rand_after(seed, 9), rand_after(seed, 19)};
        const ent* placed[2] = {&ents[0], &ents[2]};
        EXPECT_EQ(placed[0]->model, &models[5]);  // hut
        EXPECT_EQ(placed[1]->model, &models[7]);  // brick house
        EXPECT_EQ(ents[1].angle, 90.0f);          // church
        for (int n = 0; n < 2; n++) {
            EXPECT_EQ(placed[n]->angle, (angle_draws[n] % 4) * 90.0f)
                << "seed " << seed << ", " << (n ? "brick house" : "hut");
            half_turn_or_more[n] = half_turn_or_more[n] || angle_draws[n] % 4 >= 2;
        }
    }
    // The seeds give both kinds angles of 180 or 270 as well.
    EXPECT_TRUE(half_turn_or_more[0] && half_turn_or_more[1]);
}

TEST_F(world_map, InstancesSitInTheirEntityCellPlusLessThanOneColourCell)
{
    // Entity map twice as wide as the colour map: 2000 / 4 per entity pixel,
    // offsets up to one colour-map cell (1000), i.e. two entity cells.
    std::string colour = plain("c.bmp", 2, 2, {0, 200, 0}), height = plain("h.bmp", 2, 2, {0, 0, 0});
    std::string e = picture("e.bmp", {"MMMM", "MMMG", "MMMM", "MGMM"});
    const unsigned seed = 4;
    bool beyond_own_cell = false;
    for (unsigned s = seed; s < seed + 20; s++) {
        num_ents = 0;
        srand(s);
        build(colour, height, e, 1);
        ASSERT_EQ(num_ents, 2);
        // Scan order: column by column from the left, each from the top.
        const int cells[2][2] = {{1, 3}, {3, 1}};
        for (int n = 0; n < 2; n++) {
            const float x0 = 500.0f * cells[n][0], z0 = 500.0f * cells[n][1];
            EXPECT_GE(ents[n].x, x0);
            EXPECT_LT(ents[n].x, x0 + 1000.0f);
            EXPECT_GE(ents[n].z, z0);
            EXPECT_LT(ents[n].z, z0 + 1000.0f);
            beyond_own_cell = beyond_own_cell || ents[n].x >= x0 + 500 || ents[n].z >= z0 + 500;
        }
    }
    EXPECT_TRUE(beyond_own_cell);
}

TEST_F(world_map, OnlyTheFirst1024KeyPixelsInScanOrderArePlaced)
{
    // 40 by 30 = 1200 pixels, the first 1100 in scan order (column by column,
    // each from the top) trees. Keys past the 1024th still draw their three
    // numbers but no angle.
    BITMAP* b = create_bitmap(40, 30);
    clear_to_color(b, makecol(255, 0, 255));
    int keys = 0;
    for (int i = 0; i < 40 && keys < 1100; i++)
        for (int j = 0; j < 30 && keys < 1100; j++, keys++) putpixel(b, i, j, makecol(0, 255, 0));
    std::string e = save("e.bmp", b);
    destroy_bitmap(b);
    // A colour map 40 wide makes the offsets less than one entity cell (50).
    std::string colour = plain("c.bmp", 40, 1, {0, 200, 0}), height = plain("h.bmp", 40, 1, {0, 0, 0});
    expect_draws(8, 40 * 6 + 1200 * 3 + 1024, [&] { build(colour, height, e, 1); });
    ASSERT_EQ(num_ents, 1024);
    // Entry n is the n-th key pixel: column n / 30, row n % 30.
    for (int n : {0, 29, 30, 1023}) {
        EXPECT_GE(ents[n].x, 50.0f * (n / 30)) << n;
        EXPECT_LT(ents[n].x, 50.0f * (n / 30) + 50) << n;
        EXPECT_GE(ents[n].z, 50.0f * (n % 30)) << n;
        EXPECT_LT(ents[n].z, 50.0f * (n % 30) + 50) << n;
    }
}

TEST_F(world_map, MissingMapEndsWithAMessageNamingIt)
{
    std::string colour = plain("c.bmp", 1, 1, {0, 200, 0});
    const std::string missing = dir + "/grassheight_missing.bmp";
    EXPECT_EXIT(build(colour, missing, no_entities(), 1), testing::ExitedWithCode(1),
                "grassheight_missing\\.bmp");
}

TEST_F(world_map, HeightMapSmallerThanTheColourMapReadsAsTallOutside)
{
    // Outside the height map reads as the empty colour, red 255: as tall as
    // the tallest texel, the same as Allegro's own out-of-range read.
    buffer* g = build(plain("c.bmp", 2, 1, {0, 200, 0}), plain("h.bmp", 1, 1, {0, 0, 0}),
                      no_entities(), 1);
    ASSERT_EQ(g->count, 4);
    EXPECT_EQ(g->vertices[1][1], 0.0f);
    EXPECT_GE(g->vertices[3][1], 25.5f);
}

TEST_F(world_map, GrassOfAtMost2097152VerticesBuildsAndOneColumnMoreIsRefused)
{
    // Two vertices a blade: 512 x 512 texels of 4 blades are 2 x 512 x 512 x 4
    // = 2^21 vertices, the cap; one column more needs 2 x 513 x 512 x 4.
    const std::string height = plain("h.bmp", 513, 512, {10, 0, 0});
    buffer* g = build(plain("c.bmp", 512, 512, {0, 200, 0}), height, no_entities(), 4);
    EXPECT_EQ(g->count, 2097152);
    free(g->vertices);
    free(g->colors);
    free(g);
    const std::string wide = plain("c.bmp", 513, 512, {0, 200, 0});
    EXPECT_EXIT(build(wide, height, no_entities(), 4), testing::ExitedWithCode(1),
                wide + ": too large to build \\(room for 2101248 vertices, at most 2097152\\)\n"
                       "Cannot load asset \"" + wide + "\"");
}
