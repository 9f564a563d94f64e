// The Esc query against a real X server: presses sent with xdotool while no
// window has the focus. Each scenario runs in a probe process started on a
// private display.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

struct esc_query : ::testing::TestWithParam<const char*> {};

TEST_P(esc_query, Scenario)
{
    std::string scenario = GetParam();
    xvfb x = start_xvfb();
    std::string dir = make_temp_dir("esc_probe");
    std::string display = scenario == "no_display" ? "DISPLAY=" : "DISPLAY=" + x.display;
    game_process p = start_game(ESC_PROBE, dir, {display, "ESC_SCENARIO=" + scenario});
    EXPECT_EQ(wait_game(p, 30), 0) << read_file(p.err_file);
    stop_xvfb(x);
    remove_tree(dir);
}

INSTANTIATE_TEST_SUITE_P(esc, esc_query,
                         ::testing::Values("press_before_first_query", "short_press", "held",
                                           "other_keys", "no_display"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
