// A furball program's world for one test: a private Xvfb, a temporary copy
// of the furball assets to run in, and a silent sound device.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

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
