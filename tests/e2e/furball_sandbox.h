// A furball program's world for one test: a private Xvfb, a temporary copy
// of the furball assets to run in, and a silent sound device.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness.h"

// The title picture's purple name band is on the screen: picture point
// (256, 46) of the 512 by 512 picture drawn over the 640 by 480 window.
inline bool furball_title_shown(const screenshot& win)
{
    const uint8_t* p = win.at(256 * 640 / 512, 46 * 480 / 512);
    return std::abs(p[0] - 70) <= 40 && std::abs(p[1] - 30) <= 40 && std::abs(p[2] - 110) <= 40;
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
