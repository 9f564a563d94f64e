// The silhouette point clouds: lathe, two-view and three-view builders on
// tiny fixture pictures.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "world_fixture.h"
#include "sorvel.h"

using clouds = world_fixture;

namespace {

// The cell index a point came from (coordinates lie within 0.4 of it).
int cell_of(float v)
{
    return int(std::lround(v));
}

void expect_colour_near(const float* c, fixture_colour nominal, float divisor, const char* what)
{
    EXPECT_NEAR(c[0], nominal.r / divisor, 0.03f + 1e-6f) << what;
    EXPECT_NEAR(c[1], nominal.g / divisor, 0.03f + 1e-6f) << what;
    EXPECT_NEAR(c[2], nominal.b / divisor, 0.03f + 1e-6f) << what;
}

}  // namespace

TEST_F(clouds, LatheReadsTheProfileFromTheMiddleColumnOutwards)
{
    // Columns 0 and 1 of a 5-wide profile are never read: give them colours
    // that must not appear. Column c of the profile has red 40 c.
    const std::map<char, fixture_colour> cols = {
        {'0', {0, 1, 0}}, {'1', {40, 1, 0}}, {'2', {80, 1, 0}}, {'3', {120, 1, 0}}, {'4', {160, 1, 0}}};
    struct row {
        std::vector<std::string> profile;
        int cells_per_row;  // filled (i, k) cells of one row
    } rows[] = {
        // Width 5: every cell lies less than 3 from the axis (the corner at sqrt 8 reads column 4).
        {{"01234"}, 25},
        // Width 4 (half 2): cells at distance 2 or more read column 4, outside the picture.
        {{"0123"}, 9},
    };
    for (const row& r : rows) {
        std::string file = picture("lathe.bmp", r.profile, cols);
        buffer* b = generate_cloud_single(file.c_str(), 1);
        const int w = int(r.profile[0].size()), half = w / 2;
        ASSERT_EQ(b->count, r.cells_per_row) << "width " << w;
        for (int p = 0; p < b->count; p++) {
            const int i = cell_of(b->vertices[p][0]) + half, k = cell_of(b->vertices[p][2]) + half;
            const int column = half + int(floor(sqrt(double((i - half) * (i - half) +
                                                            (k - half) * (k - half)))));
            ASSERT_LT(column, w);
            EXPECT_GE(column, half);
            EXPECT_NEAR(b->colors[p][0], 40 * column / 256.0f, 0.0301f) << "cell " << i << "," << k;
        }
    }
}

TEST_F(clouds, LatheOfOneFilledColumnIsALineOnTheAxis)
{
    std::string file = picture("axis.bmp", {"MMWMM", "MMWMM", "MMMMM", "MMWMM"});
    buffer* b = generate_cloud_single(file.c_str(), 1);
    ASSERT_EQ(b->count, 3);
    std::set<int> heights;
    for (int p = 0; p < b->count; p++) {
        EXPECT_EQ(cell_of(b->vertices[p][0]), 0);
        EXPECT_EQ(cell_of(b->vertices[p][2]), 0);
        heights.insert(cell_of(b->vertices[p][1]));
    }
    // Rows count upwards from the bottom; the empty third row from the top is y 1.
    EXPECT_EQ(heights, (std::set<int>{0, 2, 3}));
}

TEST_F(clouds, TwoViewKeepsTheCellsInsideBothViews)
{
    struct row {
        const char* what;
        std::vector<std::string> front, side;
        int count;
    } rows[] = {
        {"full views make a full box", {"WWW", "WWW"}, {"WWWW", "WWWW"}, 3 * 2 * 4},
        // An empty front pixel removes the line of 4 cells behind it.
        {"one empty front pixel", {"WMW", "WWW"}, {"WWWW", "WWWW"}, 24 - 4},
        // An empty side pixel removes the line of 3 cells across the front.
        {"one empty side pixel", {"WWW", "WWW"}, {"WWWW", "MWWW"}, 24 - 3},
        {"empty front", {"MMM", "MMM"}, {"WWWW", "WWWW"}, 0},
        // A side view lower than the front: its missing rows read as empty.
        {"side lower than front", {"WWW", "WWW"}, {"WWWW"}, 3 * 4},
    };
    for (const row& r : rows) {
        std::string f = picture("front.bmp", r.front), s = picture("side.bmp", r.side);
        std::string out;
        buffer* b = nullptr;
        out = stdout_of([&] { b = generate_cloud_double(f.c_str(), s.c_str(), 1); });
        EXPECT_EQ(b->count, r.count) << r.what;
        EXPECT_EQ(out, "Created cloud of " + std::to_string(r.count) + " points!\n") << r.what;
        EXPECT_EQ(b->primitive, GL_POINTS);
        EXPECT_EQ(b->in_vbo, 0);  // no GL context here
    }
}

TEST_F(clouds, PointsLieNearTheirCentredCellsAndColoursAreViewMeans)
{
    // Front 4 wide (half 2), side 3 wide (half 1), two rows; a white front
    // with a black side gives 255/512 a channel, two whites 510/512.
    std::string f = picture("front.bmp", {"WWWW", "WWWW"});
    std::string s = picture("side.bmp", {"WWW", "KKK"});
    srand(3);
    buffer* b = generate_cloud_double(f.c_str(), s.c_str(), 1);
    ASSERT_EQ(b->count, 4 * 2 * 3);
    int p = 0;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 2; j++)
            for (int k = 0; k < 3; k++, p++) {
                EXPECT_NEAR(b->vertices[p][0], i - 2, 0.4f + 1e-5f);
                EXPECT_NEAR(b->vertices[p][1], j, 0.4f + 1e-5f);
                EXPECT_NEAR(b->vertices[p][2], k - 1, 0.4f + 1e-5f);
                // Row j = 0 is the bottom row: black in the side view.
                const int channel = j == 0 ? 255 : 510;
                expect_colour_near(b->colors[p], {channel, channel, channel}, 512.0f, "mean");
            }
}

TEST_F(clouds, ThreeViewIsMaskedByTheTopViewWhoseColourIsIgnored)
{
    std::string f = picture("front.bmp", {"WWW", "WWW"});
    std::string s = picture("side.bmp", {"WW", "WW"});
    struct row {
        const char* what;
        std::vector<std::string> top;  // column i (front), row k (side)
        int count;
    } rows[] = {
        {"full top", {"RRR", "RRR"}, 12},
        // An empty top pixel removes the whole vertical line of cells under it.
        {"top pixel (1, 0) empty", {"RMR", "RRR"}, 12 - 2},
        // A top view smaller than front width by side width: outside is empty.
        {"top one row high", {"RRR"}, 6},
    };
    for (const row& r : rows) {
        std::string t = picture("top.bmp", r.top);
        std::string out;
        buffer* b = nullptr;
        out = stdout_of([&] { b = generate_cloud_triple(f.c_str(), s.c_str(), t.c_str(), 1); });
        EXPECT_EQ(b->count, r.count) << r.what;
        EXPECT_EQ(out, "Dimensions are: 3 x 2 x 2\nCreated cloud of " + std::to_string(r.count) +
                           " points!\n")
            << r.what;
        for (int p = 0; p < b->count; p++) {
            expect_colour_near(b->colors[p], {510, 510, 510}, 512.0f, r.what);
            if (r.top[0][1] == 'M') {
                EXPECT_FALSE(cell_of(b->vertices[p][0]) == 0 && cell_of(b->vertices[p][2]) == -1)
                    << "masked cell present";
            }
        }
    }
}

TEST_F(clouds, LatheConsoleLinesAndAllEmptyPicture)
{
    std::string file = picture("empty.bmp", {"MMM", "MMM"});
    buffer* b = nullptr;
    std::string out = stdout_of([&] { b = generate_cloud_single(file.c_str(), 3); });
    EXPECT_EQ(b->count, 0);
    EXPECT_EQ(out, "Creating cloud from " + file + "...\nDimensions are: 3 x 2 x 3\n"
                   "Beggining clouding...\nCreated cloud of 0 points!\n");
}

TEST_F(clouds, DensityThreeEmitsThreeIndependentPointsPerCell)
{
    std::string f = picture("front.bmp", {"W"}), s = picture("side.bmp", {"W"});
    buffer* b = nullptr;
    expect_draws(11, 18, [&] { b = generate_cloud_double(f.c_str(), s.c_str(), 3); });
    ASSERT_EQ(b->count, 3);
    EXPECT_FALSE(b->vertices[0][0] == b->vertices[1][0] && b->vertices[1][0] == b->vertices[2][0] &&
                 b->vertices[0][1] == b->vertices[1][1] && b->vertices[1][1] == b->vertices[2][1]);
}

TEST_F(clouds, EveryBuilderTakesSixDrawsPerEmittedPointAndNoneForSkippedCells)
{
    std::string profile = picture("profile.bmp", {"MMWRG", "MMMMB", "MMWMM"});
    std::string f = picture("front.bmp", {"WMW", "WWM"});
    std::string s = picture("side.bmp", {"WMWW", "MWWW"});
    std::string t = picture("top.bmp", {"RRRR", "MRRR", "RRMR"});
    for (int density : {1, 3}) {
        buffer* b = nullptr;
        srand(5);
        b = generate_cloud_single(profile.c_str(), density);
        expect_draws(5, 6 * b->count, [&] { generate_cloud_single(profile.c_str(), density); });
        b = generate_cloud_double(f.c_str(), s.c_str(), density);
        expect_draws(5, 6 * b->count, [&] { generate_cloud_double(f.c_str(), s.c_str(), density); });
        b = generate_cloud_triple(f.c_str(), s.c_str(), t.c_str(), density);
        expect_draws(5, 6 * b->count,
                     [&] { generate_cloud_triple(f.c_str(), s.c_str(), t.c_str(), density); });
        EXPECT_GT(b->count, 0);
    }
}

TEST_F(clouds, HandWorkedLatheAndTwoViewPoints)
{
    // One filled pixel on the axis of a 3-wide, 2-high profile (half 1),
    // in the top row: the single cell (1, 1, 1), centred to (0, 1, 0).
    const std::map<char, fixture_colour> c = {{'C', {64, 128, 192}}};
    std::string file = picture("one.bmp", {"MCM", "MMM"}, c);
    const unsigned seed = 1234;
    int d[6];
    srand(seed);
    for (int& v : d) v = rand();
    srand(seed);
    buffer* b = generate_cloud_single(file.c_str(), 1);
    ASSERT_EQ(b->count, 1);
    EXPECT_FLOAT_EQ(b->vertices[0][0], 1 + expected_jitter(d[0], 0.4f) - 1);
    EXPECT_FLOAT_EQ(b->vertices[0][1], 1 + expected_jitter(d[1], 0.4f));
    EXPECT_FLOAT_EQ(b->vertices[0][2], 1 + expected_jitter(d[2], 0.4f) - 1);
    EXPECT_FLOAT_EQ(b->colors[0][0], 64 / 256.0f + expected_jitter(d[3], 0.03f));
    EXPECT_FLOAT_EQ(b->colors[0][1], 128 / 256.0f + expected_jitter(d[4], 0.03f));
    EXPECT_FLOAT_EQ(b->colors[0][2], 192 / 256.0f + expected_jitter(d[5], 0.03f));

    // Two-view: front 2 wide (half 1), side 3 wide (half 1), one row; only
    // front column 1 and side column 2 are filled: cell (1, 0, 2) -> (0, 0, 1),
    // colour the mean of (64, 128, 192) and white.
    std::string f = picture("f.bmp", {"MC"}, c), s = picture("s.bmp", {"MMW"});
    srand(seed);
    b = generate_cloud_double(f.c_str(), s.c_str(), 1);
    ASSERT_EQ(b->count, 1);
    EXPECT_FLOAT_EQ(b->vertices[0][0], 1 + expected_jitter(d[0], 0.4f) - 1);
    EXPECT_FLOAT_EQ(b->vertices[0][1], 0 + expected_jitter(d[1], 0.4f));
    EXPECT_FLOAT_EQ(b->vertices[0][2], 2 + expected_jitter(d[2], 0.4f) - 1);
    EXPECT_FLOAT_EQ(b->colors[0][0], (64 + 255) / 512.0f + expected_jitter(d[3], 0.03f));
    EXPECT_FLOAT_EQ(b->colors[0][1], (128 + 255) / 512.0f + expected_jitter(d[4], 0.03f));
    EXPECT_FLOAT_EQ(b->colors[0][2], (192 + 255) / 512.0f + expected_jitter(d[5], 0.03f));
}

TEST_F(clouds, ScanOrderIsFrontColumnThenRowUpwardsThenDepth)
{
    // Two-view 2 x 2 x 2 box: points come with i outermost, then j (from the
    // bottom), then k.
    std::string f = picture("f.bmp", {"WW", "WW"}), s = picture("s.bmp", {"WW", "WW"});
    buffer* b = generate_cloud_double(f.c_str(), s.c_str(), 1);
    ASSERT_EQ(b->count, 8);
    int p = 0;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            for (int k = 0; k < 2; k++, p++) {
                EXPECT_EQ(cell_of(b->vertices[p][0]), i - 1);
                EXPECT_EQ(cell_of(b->vertices[p][1]), j);
                EXPECT_EQ(cell_of(b->vertices[p][2]), k - 1);
            }
}

TEST_F(clouds, MissingSilhouetteEndsWithAMessageNamingIt)
{
    std::string f = picture("f.bmp", {"W"});
    const std::string missing = dir + "/no_such_side.bmp";
    EXPECT_EXIT(generate_cloud_double(f.c_str(), missing.c_str(), 1), testing::ExitedWithCode(1),
                "no_such_side\\.bmp");
    EXPECT_EXIT(generate_cloud_single(missing.c_str(), 1), testing::ExitedWithCode(1),
                "no_such_side\\.bmp");
}

TEST_F(clouds, BitmapOfAbsurdSizeEndsWithAMessageNotAHugeAllocation)
{
    // A 70-byte BMP whose header claims 65536 by 65536 pixels.
    const std::string file = dir + "/huge.bmp";
    unsigned char bmp[70] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                             0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 24, 0};
    FILE* out = fopen(file.c_str(), "wb");
    ASSERT_TRUE(out);
    fwrite(bmp, 1, sizeof bmp, out);
    fclose(out);
    EXPECT_EXIT(generate_cloud_single(file.c_str(), 1), testing::ExitedWithCode(1), "huge\\.bmp");
}

TEST_F(clouds, ModelsWithRoomForAtMost2097152PointsBuildAndOneMoreSideIsRefused)
{
    // Room is density points for every cell of the box: the lathe's w x h x w,
    // the other builders' front width x front height x side width. The cap is
    // 2^21 = 128 x 128 x 128.
    auto axis_profile = [&](int w) {  // 128 rows; only the axis column (w / 2) filled
        std::string row(w, 'M');
        row[w / 2] = 'W';
        return picture("axis" + std::to_string(w) + ".bmp", std::vector<std::string>(128, row));
    };
    auto white = [&](int w) {
        return plain("white" + std::to_string(w) + ".bmp", w, 128, {255, 255, 255});
    };
    const std::string front = white(128);
    // Only the top pixel at column 5, row 7 is filled: one vertical line of cells.
    BITMAP* t = create_bitmap(128, 128);
    clear_to_color(t, makecol(255, 0, 255));
    putpixel(t, 5, 7, makecol(255, 255, 255));
    const std::string top = save("top.bmp", t);
    destroy_bitmap(t);
    enum builder { lathe, two_view, three_view };
    // A small front beside a side as wide as a picture may be.
    const std::string small_front = plain("small.bmp", 16, 17, {255, 255, 255});
    const std::string widest_side = plain("widest.bmp", 8192, 2, {255, 255, 255});
    struct row {
        builder kind;
        std::string front, side;
        int density;
        long room;   // density x box, by hand
        int points;  // when built; -1 when refused
        int blamed;  // when refused: 0 the front, 1 the side (whose width is the longest side)
    } rows[] = {
        // The profile's axis column alone: one point a row, on the axis.
        {lathe, axis_profile(128), "", 1, 128L * 128 * 128, 128, 0},
        {lathe, axis_profile(129), "", 1, 129L * 128 * 129, -1, 0},
        // Solid views fill the whole box: exactly the cap.
        {two_view, front, white(128), 1, 128L * 128 * 128, 128 * 128 * 128, 0},
        {two_view, front, white(129), 1, 128L * 128 * 129, -1, 1},
        {two_view, small_front, widest_side, 1, 16L * 17 * 8192, -1, 1},
        // The top view keeps one line of 128 cells, density points each.
        {three_view, front, white(42), 3, 3L * 128 * 128 * 42, 3 * 128, 0},
        {three_view, front, white(43), 3, 3L * 128 * 128 * 43, -1, 0},
        {three_view, front, white(43), 1, 128L * 128 * 43, 128, 0},
        {three_view, small_front, widest_side, 1, 16L * 17 * 8192, -1, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "builder " << r.kind << ", density " << r.density
                                        << ", room " << r.room);
        auto build = [&] {
            if (r.kind == lathe) return generate_cloud_single(r.front.c_str(), r.density);
            if (r.kind == two_view)
                return generate_cloud_double(r.front.c_str(), r.side.c_str(), r.density);
            return generate_cloud_triple(r.front.c_str(), r.side.c_str(), top.c_str(), r.density);
        };
        if (r.points < 0) {
            ASSERT_GT(r.room, 2097152);
            const std::string& blamed = r.blamed ? r.side : r.front;
            EXPECT_EXIT(build(), testing::ExitedWithCode(1),
                        blamed + ": too large to build \\(room for " + std::to_string(r.room) +
                            " vertices, at most 2097152\\)\nCannot load asset \"" + blamed + "\"");
            continue;
        }
        ASSERT_LE(r.room, 2097152);
        buffer* b = nullptr;
        stdout_of([&] { b = build(); });
        EXPECT_EQ(b->count, r.points);
        free(b->vertices);
        free(b->colors);
        free(b);
    }
}

TEST_F(clouds, ArraysThatCannotBeHadBelowTheCapAreReportedAsMemoryRunningOut)
{
    const std::string front = plain("front.bmp", 128, 128, {255, 255, 255});
    const std::string side = plain("side.bmp", 128, 128, {255, 255, 255});
    // Room for exactly the cap, 24 MiB an array, in a process given only
    // 16 MiB of address space more than it has.
    auto build_starved = [&] {
        long pages = 0;
        FILE* statm = fopen("/proc/self/statm", "r");
        if (!statm || fscanf(statm, "%ld", &pages) != 1) _exit(2);
        fclose(statm);
        const rlim_t limit = rlim_t(pages) * sysconf(_SC_PAGESIZE) + (16 << 20);
        const rlimit r = {limit, limit};
        if (setrlimit(RLIMIT_AS, &r) != 0) _exit(3);
        generate_cloud_double(front.c_str(), side.c_str(), 1);
    };
    EXPECT_EXIT(build_starved(), testing::ExitedWithCode(1),
                front + ": not enough memory to build \\(room for 2097152 vertices\\)\nCannot load asset \"" +
                    front + "\"");
}
