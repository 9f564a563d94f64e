// Tiny fixture bitmaps for the world generators: Allegro without a display,
// 32-bit colour, pictures drawn from rows of letters and saved as BMP files
// in a private temporary directory.
#pragma once
// gtest first: the GL headers pulled in by the game define X11 names it uses.
#include <gtest/gtest.h>
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

inline void start_memory_allegro()
{
    static bool started = false;
    if (started) return;
    started = true;
    // A GL test of the same program may have started Allegro with a display.
    if (!system_driver) {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    }
    set_color_depth(32);
}

// Letters of the fixture pictures: M magenta (empty), W white, K black, R G B
// the primaries, Y grey; any other letter must be given in `extra`.
struct fixture_colour {
    int r, g, b;
};

inline fixture_colour letter_colour(char c, const std::map<char, fixture_colour>& extra)
{
    auto it = extra.find(c);
    if (it != extra.end()) return it->second;
    switch (c) {
    case 'M': return {255, 0, 255};
    case 'W': return {255, 255, 255};
    case 'K': return {0, 0, 0};
    case 'R': return {255, 0, 0};
    case 'G': return {0, 255, 0};
    case 'B': return {0, 0, 255};
    case 'Y': return {128, 128, 128};
    }
    ADD_FAILURE() << "unknown fixture letter " << c;
    return {0, 0, 0};
}

struct world_fixture : testing::Test {
    std::string dir;
    void SetUp() override
    {
        start_memory_allegro();
        dir = make_temp_dir("furball_world");
    }
    void TearDown() override { remove_tree(dir); }

    // Saves rows (top row first) as name in the fixture directory; returns the path.
    std::string picture(const std::string& name, const std::vector<std::string>& rows,
                        const std::map<char, fixture_colour>& extra = {})
    {
        BITMAP* b = create_bitmap(int(rows[0].size()), int(rows.size()));
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++) {
                fixture_colour c = letter_colour(rows[y][x], extra);
                putpixel(b, x, y, makecol(c.r, c.g, c.b));
            }
        std::string path = save(name, b);
        destroy_bitmap(b);
        return path;
    }
    // A w by h picture of one colour.
    std::string plain(const std::string& name, int w, int h, fixture_colour c)
    {
        BITMAP* b = create_bitmap(w, h);
        clear_to_color(b, makecol(c.r, c.g, c.b));
        std::string path = save(name, b);
        destroy_bitmap(b);
        return path;
    }
    std::string save(const std::string& name, BITMAP* b)
    {
        std::string path = dir + "/" + name;
        EXPECT_EQ(save_bmp(path.c_str(), b, nullptr), 0);
        return path;
    }
};

// The value rand() gives after srand(seed) and n earlier calls.
inline int rand_after(unsigned seed, int n)
{
    srand(seed);
    for (int i = 0; i < n; i++) rand();
    return rand();
}

// The jitter of the game, from a known draw: from -s up to below s.
inline float expected_jitter(int draw, float s)
{
    return (float(draw % 512) / 256.0f - 1.0f) * s;
}

// The game's one-sided offset, from a known draw: 0 up to below 1 in steps of 1/512.
inline float expected_unit(int draw)
{
    return float(draw % 512) / 512.0f;
}

// Runs fn after srand(seed) and checks that it took exactly `draws` rand() calls.
template <class F>
void expect_draws(unsigned seed, int draws, F fn)
{
    srand(seed);
    fn();
    const int next = rand();
    EXPECT_EQ(next, rand_after(seed, draws)) << "expected exactly " << draws << " rand() draws";
}

// Everything fn prints on standard output.
template <class F>
std::string stdout_of(F fn)
{
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
