// A furball program's world for one test: a private Xvfb, a temporary copy
// of the furball assets to run in, and a silent sound device.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness.h"

inline bool near(const uint8_t* p, int r, int g, int b, int tolerance = 40)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[2] - b) <= tolerance;
}

// Window point of a title-picture pixel (512 by 512 drawn over 640 by 480).
inline const uint8_t* picture_point(const screenshot& win, int px, int py)
{
    return win.at(px * 640 / 512, py * 480 / 512);
}

// The title picture's purple name band is on the screen.
inline bool furball_title_shown(const screenshot& win)
{
    return near(picture_point(win, 256, 46), 70, 30, 110);
}

struct furball_sandbox : ::testing::Test {
    xvfb x;
    std::string dir, home;
    void SetUp() override
    {
        x = start_xvfb();
        dir = make_temp_dir("furball_e2e");
        copy_game_assets("furball", dir);
        home = make_silent_home(make_temp_dir("furball_home"));
    }
    void TearDown() override
    {
        stop_xvfb(x);
        remove_tree(dir);
        remove_tree(home);
    }
    game_process start(const std::string& program)
    {
        return start_game(game_binary(program), dir, {"DISPLAY=" + x.display, "HOME=" + home});
    }
};
