// Both furball programs build their world from the shipped silhouettes and
// maps at start-up: the console lines of the generation come in start-up
// order with the sizes of the files, followed by the loading lines; a
// missing or hostile world bitmap, or a model too large to build, ends
// start-up with a message naming it.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_bytes.h"
#include "furball_sandbox.h"
#include "harness.h"

namespace {

constexpr double start_timeout = 45;

struct bmp_size {
    int w = 0, h = 0;
};

bmp_size size_of_bmp(const std::string& path)
{
    bmp_size s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    unsigned char header[26] = {};
    if (fread(header, 1, sizeof header, f) == sizeof header) {
        s.w = header[18] | header[19] << 8 | header[20] << 16 | header[21] << 24;
        s.h = header[22] | header[23] << 8 | header[24] << 16 | header[25] << 24;
    }
    fclose(f);
    return s;
}

std::string dims(int a, int b, int c)
{
    return "Dimensions are: " + std::to_string(a) + " x " + std::to_string(b) + " x " +
           std::to_string(c);
}

// The generation lines expected from the files in dir, as patterns; every
// "U" entry stands for the three upload lines (full-detail program only).
std::vector<std::string> expected_generation(const std::string& dir, bool low)
{
    auto size = [&](const char* f) { return size_of_bmp(dir + "/" + f); };
    std::vector<std::string> e = {
        "Created furball of " + std::to_string(low ? 1024 : 4096) + " points!",
        "Created furball of " + std::to_string(low ? 512 : 2048) + " points!"};
    auto upload = [&] {
        if (!low) e.push_back("U");
    };
    auto lathe = [&](const char* f) {
        bmp_size s = size(f);
        e.push_back(std::string("Creating cloud from ") + f + "...");
        e.push_back(dims(s.w, s.h, s.w));
        e.push_back("Beggining clouding...");
        upload();
        e.push_back("C");
    };
    auto two_view = [&] {
        upload();
        e.push_back("C");
    };
    auto three_view = [&](const char* front, const char* side) {
        e.push_back(dims(size(front).w, size(front).h, size(side).w));
        upload();
        e.push_back("C");
    };
    three_view("tall_tree.bmp", "tall_tree.bmp");
    two_view();  // withered bush
    two_view();  // cactus
    lathe("palm.bmp");
    two_view();  // stick
    lathe("pine.bmp");
    two_view();  // hut
    three_view("fence_side.bmp", "fence_side.bmp");
    two_view();  // church
    two_view();  // brick house
    bmp_size g = size("grassmap.bmp");
    const int w = low ? g.w / 2 : g.w, h = low ? g.h / 2 : g.h, blades = low ? 2 : 4;
    e.push_back("Creating grass from grassmap.bmp...");
    e.push_back(dims(w, h, blades));
    e.push_back("Beggining clouding...");
    e.push_back("Generated " + std::to_string(2 * w * h * blades) + " lines!");
    upload();
    for (int n = 1; n <= 8; n++) {
        e.push_back("Loading fur" + std::to_string(n) + ".wav");
        e.push_back("Loading die" + std::to_string(n) + ".wav");
    }
    return e;
}

// The lines of the generation and loading, in order (other output left out).
std::vector<std::string> generation_lines(const std::string& out)
{
    static const std::regex kinds(
        "(Created (furball|cloud) of|Creating (cloud|grass) from|Dimensions are|Beggining clouding|"
        "Generated|Vboizing|Removing arrays|Done!|Loading ).*");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, kinds)) lines.push_back(line);
    return lines;
}

// Matches got against the expected patterns: "C" is a cloud's point count,
// "U" the upload group of the buffer just built with its own count.
void expect_in_order(const std::vector<std::string>& got, const std::vector<std::string>& expected)
{
    size_t n = 0;
    int uploaded = -1;
    for (const std::string& e : expected) {
        ASSERT_LT(n, got.size()) << "output ends before " << e;
        int count = 0;
        if (e == "U") {
            ASSERT_LT(n + 2, got.size());
            ASSERT_EQ(sscanf(got[n].c_str(), "Vboizing buffer with %d elements", &uploaded), 1)
                << "line " << n << ": " << got[n];
            EXPECT_GT(uploaded, 0);
            EXPECT_EQ(got[n + 1], "Removing arrays...");
            EXPECT_EQ(got[n + 2], "Done!");
            n += 3;
        } else if (e == "C") {
            ASSERT_EQ(sscanf(got[n].c_str(), "Created cloud of %d points!", &count), 1)
                << "line " << n << ": " << got[n];
            EXPECT_GT(count, 0) << got[n];
            if (uploaded >= 0) {
                EXPECT_EQ(count, uploaded) << got[n];
            }
            uploaded = -1;
            n++;
        } else {
            EXPECT_EQ(got[n], e) << "line " << n;
            n++;
        }
    }
    EXPECT_EQ(n, got.size()) << "unexpected lines after the loading lines";
}

struct furball_world : furball_sandbox {
    void quit(game_process& g)
    {
        std::string window = wait_for_window(x.display, "furball", start_timeout);
        ASSERT_NE(window, "");
        xdotool(x.display, {"mousemove", "--window", window, "320", "240"});
        // Held until the program ends: it only watches the key from its first
        // query on, after the first frame, which a loaded machine may draw late.
        xdotool(x.display, {"keydown", "Escape"});
        EXPECT_EQ(wait_game_end(g), 0);
        xdotool(x.display, {"keyup", "Escape"});
    }
};

TEST_F(furball_world, GenerationLinesComeInStartUpOrderBeforeTheLoadingLines)
{
    for (const char* program : {"furball_game", "furball_game_lowdetail"}) {
        SCOPED_TRACE(program);
        game_process g = start(program);
        ASSERT_TRUE(wait_for_output(g, "Loading die8.wav", start_timeout)) << read_file(g.err_file);
        quit(g);
        const bool low = std::string(program) == "furball_game_lowdetail";
        expect_in_order(generation_lines(read_file(g.out_file)), expected_generation(dir, low));
    }
}

TEST_F(furball_world, MissingWorldBitmapIsNamedAndEndsInOrder)
{
    for (const char* file : {"tall_tree_top.bmp", "pine.bmp", "church_side.bmp", "grassheight.bmp",
                             "entitymap.bmp"}) {
        const std::string path = dir + "/" + file, saved = path + ".away";
        ASSERT_EQ(rename(path.c_str(), saved.c_str()), 0);
        game_process g = start("furball_game");
        const int status = wait_game_end(g);
        EXPECT_GT(status, 0) << file << ": a plain non-zero exit, no signal, no hang";
        EXPECT_NE(read_file(g.err_file).find(file), std::string::npos)
            << file << " not named in: " << read_file(g.err_file);
        ASSERT_EQ(rename(saved.c_str(), path.c_str()), 0);
    }
}

TEST_F(furball_world, BitmapOfAbsurdSizeIsNamedAndEndsInOrder)
{
    // 70 bytes claiming 65536 by 65536 pixels, in place of a silhouette and
    // of the grass map (which the low-detail program also halves).
    unsigned char bmp[70] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                             0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 24, 0};
    for (const char* program : {"furball_game", "furball_game_lowdetail"})
        for (const char* file : {"palm.bmp", "grassmap.bmp"}) {
            const std::string path = dir + "/" + file, saved = path + ".away";
            ASSERT_EQ(rename(path.c_str(), saved.c_str()), 0);
            FILE* f = fopen(path.c_str(), "wb");
            ASSERT_TRUE(f);
            fwrite(bmp, 1, sizeof bmp, f);
            fclose(f);
            game_process g = start(program);
            const int status = wait_game_end(g);
            EXPECT_GT(status, 0) << program << " " << file << ": a plain non-zero exit";
            EXPECT_NE(read_file(g.err_file).find(file), std::string::npos)
                << program << " " << file << " not named in: " << read_file(g.err_file);
            ASSERT_EQ(rename(saved.c_str(), path.c_str()), 0);
        }
}

TEST_F(furball_world, SilhouetteTooLargeToBuildIsRefusedByNameAtOnce)
{
    // A solid 400 x 400 palm, a 480 kB file within the picture limits: the
    // lathe needs room for 400 x 400 x 400 = 64000000 points, far more than
    // the 2097152 a model may have (building it would take over 1 GB and
    // many seconds). Start-up ends at once, before the rest of the world is made.
    const std::string path = dir + "/palm.bmp";
    const bytes bmp = make_bmp(400, 400, 24, [](int, int) { return 0x28a028u; });
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(bmp.data(), 1, bmp.size(), f);
    fclose(f);
    for (const char* program : {"furball_game", "furball_game_lowdetail"}) {
        SCOPED_TRACE(program);
        game_process g = start(program);
        EXPECT_EQ(wait_game_end(g), 1);
        const std::string err = read_file(g.err_file), out = read_file(g.out_file);
        EXPECT_NE(err.find("palm.bmp: too large to build (room for 64000000 vertices, at most "
                           "2097152)\nCannot load asset \"palm.bmp\"; exiting.\n"),
                  std::string::npos)
            << err;
        const std::string announced =
            "Creating cloud from palm.bmp...\nDimensions are: 400 x 400 x 400\n";
        ASSERT_NE(out.find(announced), std::string::npos) << out;
        EXPECT_EQ(out.substr(out.find(announced) + announced.size()), "")
            << "built on after the refusal";
    }
}

}  // namespace
