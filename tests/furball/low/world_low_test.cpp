// The low-detail world: grass maps halved right after loading, the entity
// map at its own size, no buffer uploaded.
#include "world_fixture.h"
#include "sorvel.h"

#include <algorithm>

namespace {

struct low_world : world_fixture {
    buffer tree_model;
    void SetUp() override
    {
        world_fixture::SetUp();
        num_ents = 0;
        tall_tree = &tree_model;
    }
    buffer* build(const std::string& colour, const std::string& height, const std::string& entity,
                  std::string* out = nullptr)
    {
        buffer* b = nullptr;
        std::string printed = stdout_of([&] {
            b = generate_world_map(colour.c_str(), height.c_str(), entity.c_str(), blades_per_texel);
        });
        if (out) *out = printed;
        return b;
    }
    std::string no_entities() { return plain("entities.bmp", 1, 1, {255, 0, 255}); }
};

}  // namespace

TEST_F(low_world, MapsOf256HalveTo128WithTwoBladesATexel)
{
    std::string out;
    buffer* g = build(plain("grassmap.bmp", 256, 256, {0, 200, 0}),
                      plain("grassheight.bmp", 256, 256, {50, 50, 50}), no_entities(), &out);
    ASSERT_TRUE(ground_bmp);
    EXPECT_EQ(ground_bmp->w, 128);
    EXPECT_EQ(ground_bmp->h, 128);
    EXPECT_EQ(g->count, 65536);  // 32768 blades
    EXPECT_EQ(g->in_vbo, 0);
    EXPECT_NE(g->vertices, nullptr);
    EXPECT_EQ(out, "Creating grass from " + dir + "/grassmap.bmp...\n"
                   "Dimensions are: 128 x 128 x 2\n"
                   "Beggining clouding...\n"
                   "Generated 65536 lines!\n");
    // Blades stand in cells of 2000 / 128.
    float max_x = 0;
    for (int v = 0; v < g->count; v++) max_x = std::max(max_x, g->vertices[v][0]);
    EXPECT_GT(max_x, 2000 - 2000 / 128.0f);
    EXPECT_LT(max_x, 2000.0f);
}

TEST_F(low_world, OddSidesLoseTheirRemainderAndEachMapHalvesByItsOwnSize)
{
    struct row {
        int w, h, hw, hh;  // colour map, height map
        int gw, gh;        // resulting ground
    } rows[] = {{257, 9, 257, 9, 128, 4}, {3, 2, 3, 2, 1, 1}, {8, 8, 4, 4, 4, 4}};
    for (const row& r : rows) {
        std::string out;
        buffer* g = build(plain("c.bmp", r.w, r.h, {10, 20, 30}),
                          plain("h.bmp", r.hw, r.hh, {100, 0, 0}), no_entities(), &out);
        EXPECT_EQ(ground_bmp->w, r.gw);
        EXPECT_EQ(ground_bmp->h, r.gh);
        EXPECT_EQ(g->count, r.gw * r.gh * 2 * 2);
        EXPECT_NE(out.find("Dimensions are: " + std::to_string(r.gw) + " x " +
                           std::to_string(r.gh) + " x 2\n"),
                  std::string::npos);
        // The 8-by-8 colour map with a 4-by-4 height map: the half height
        // copy (2 by 2) reads as empty, red 255, outside its size.
        if (r.hw == 4) {
            EXPECT_GE(g->vertices[2 * 2 * 4 - 1][1], 25.5f);
        } else {
            EXPECT_FLOAT_EQ(g->vertices[1][1], 10.0f);
        }
    }
}

TEST_F(low_world, TheHalfColourMapIsTheScaledWholeMap)
{
    // Four 2-by-2 blocks of colour halve to four pixels of those colours,
    // which become the ground and the grass tips.
    std::string colour = picture("c.bmp", {"RRGG", "RRGG", "BBWW", "BBWW"});
    buffer* g = build(colour, plain("h.bmp", 4, 4, {0, 0, 0}), no_entities());
    ASSERT_EQ(ground_bmp->w, 2);
    EXPECT_EQ(getpixel(ground_bmp, 0, 0), makecol(255, 0, 0));
    EXPECT_EQ(getpixel(ground_bmp, 1, 0), makecol(0, 255, 0));
    EXPECT_EQ(getpixel(ground_bmp, 0, 1), makecol(0, 0, 255));
    EXPECT_EQ(getpixel(ground_bmp, 1, 1), makecol(255, 255, 255));
    // Texel (1, 0) is the third (i 1, j 0): blades 4 and 5, tips at 9 and 11.
    EXPECT_NEAR(g->colors[9][1], 255 / 256.0f, 0.1f + 1e-5f);
    EXPECT_NEAR(g->colors[9][0], 0, 0.1f + 1e-5f);
}

TEST_F(low_world, EntityMapKeepsItsSizeAndGridPositions)
{
    // Entity pixel (5, 3) of an 8-wide map stands at (1250, 750) plus less
    // than one cell of the half colour map: 2000 / 2 = 1000.
    std::string e = picture("e.bmp", {"MMMMMMMM", "MMMMMMMM", "MMMMMMMM", "MMMMMGMM"});
    bool beyond_full_cell = false;
    for (unsigned seed = 1; seed <= 20; seed++) {
        num_ents = 0;
        srand(seed);
        build(plain("c.bmp", 4, 4, {0, 200, 0}), plain("h.bmp", 4, 4, {0, 0, 0}), e);
        ASSERT_EQ(num_ents, 1);
        EXPECT_EQ(ents[0].model, &tree_model);
        EXPECT_GE(ents[0].x, 1250.0f);
        EXPECT_LT(ents[0].x, 1250.0f + 1000);
        EXPECT_GE(ents[0].z, 750.0f);
        EXPECT_LT(ents[0].z, 750.0f + 1000);
        // At full size the offset stays under 2000 / 4 = 500.
        beyond_full_cell = beyond_full_cell || ents[0].x >= 1750 || ents[0].z >= 1250;
    }
    EXPECT_TRUE(beyond_full_cell);
}

TEST_F(low_world, AMapSideOfOnePixelEndsStartUpWithAMessageNamingTheMap)
{
    struct row {
        int w, h, hw, hh;
        const char* named;
    } rows[] = {
        {1, 8, 8, 8, "grassmap\\.bmp"},
        {8, 1, 8, 8, "grassmap\\.bmp"},
        {8, 8, 8, 1, "grassheight\\.bmp"},
        {8, 8, 1, 1, "grassheight\\.bmp"},
    };
    for (const row& r : rows) {
        std::string colour = plain("grassmap.bmp", r.w, r.h, {0, 200, 0});
        std::string height = plain("grassheight.bmp", r.hw, r.hh, {0, 0, 0});
        std::string e = no_entities();
        EXPECT_EXIT(build(colour, height, e), testing::ExitedWithCode(1), r.named)
            << r.w << "x" << r.h << " / " << r.hw << "x" << r.hh;
    }
}

TEST_F(low_world, CloudsAreNeverUploaded)
{
    // No GL context exists here: a call into the upload would not even get
    // the extension string, and nothing may be printed for it.
    std::string f = picture("f.bmp", {"WW"}), s = picture("s.bmp", {"WW"}), t = picture("t.bmp", {"WW", "WW"});
    std::string lathe = picture("l.bmp", {"WWW"});
    buffer* b[3];
    std::string out = stdout_of([&] {
        b[0] = generate_cloud_single(lathe.c_str(), 1);
        b[1] = generate_cloud_double(f.c_str(), s.c_str(), 1);
        b[2] = generate_cloud_triple(f.c_str(), s.c_str(), t.c_str(), 1);
    });
    for (buffer* c : b) {
        EXPECT_EQ(c->in_vbo, 0);
        EXPECT_NE(c->vertices, nullptr);
        EXPECT_GT(c->count, 0);
    }
    EXPECT_EQ(out.find("Vboizing"), std::string::npos);
}

TEST_F(low_world, TheGrassCapCountsTheHalvedMaps)
{
    // 2048 x 1024 maps halve to 1024 x 512 texels of 2 blades: 2 x 1024 x 512
    // x 2 = 2^21 vertices, the cap (the loaded size would need four times as
    // much). 2050 columns halve to 1025: 2 x 1025 x 512 x 2 = 2099200.
    buffer* g = build(plain("grassmap.bmp", 2048, 1024, {0, 200, 0}),
                      plain("grassheight.bmp", 2048, 1024, {10, 0, 0}), no_entities());
    EXPECT_EQ(g->count, 2097152);
    free(g->vertices);
    free(g->colors);
    free(g);
    const std::string colour = plain("grassmap.bmp", 2050, 1024, {0, 200, 0});
    const std::string height = plain("grassheight.bmp", 2050, 1024, {10, 0, 0});
    EXPECT_EXIT(build(colour, height, no_entities()), testing::ExitedWithCode(1),
                colour + ": too large to build \\(room for 2099200 vertices, at most 2097152\\)\n"
                         "Cannot load asset \"" + colour + "\"");
}
