// The Esc query against a real X server: presses sent with xdotool, with no
// window of ours at all (so never with the focus).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "esc_key.h"
#include "harness.h"

namespace {

struct esc_query : ::testing::Test {
    static xvfb x;
    static void SetUpTestSuite() { x = start_xvfb(); }
    static void TearDownTestSuite() { stop_xvfb(x); }
    void SetUp() override
    {
        GetAsyncKeyState(VK_ESCAPE);  // forget anything earlier
    }
};
xvfb esc_query::x;

TEST_F(esc_query, ShortPressBetweenQueriesCountsOnce)
{
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    xdotool(x.display, {"key", "Escape"});  // down and up before the next query
    sleep_seconds(0.2);
    EXPECT_NE(GetAsyncKeyState(VK_ESCAPE), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0) << "the press counts for one query only";
}

TEST_F(esc_query, HeldKeyIsDownAtEveryQuery)
{
    xdotool(x.display, {"keydown", "Escape"});
    sleep_seconds(0.2);
    for (int i = 0; i < 3; i++) EXPECT_NE(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0) << i;
    xdotool(x.display, {"keyup", "Escape"});
    sleep_seconds(0.2);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
}

TEST_F(esc_query, OtherKeysAndOtherQueriesGiveZero)
{
    xdotool(x.display, {"key", "a", "Return", "space"});
    sleep_seconds(0.2);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    xdotool(x.display, {"keydown", "Escape"});
    sleep_seconds(0.2);
    EXPECT_EQ(GetAsyncKeyState('A'), 0) << "only Esc is watched";
    xdotool(x.display, {"keyup", "Escape"});
}

TEST(esc_query_without_display, GivesZeroAndDoesNotCrash)
{
    // A fresh process started without DISPLAY: nothing to watch at load
    // time nor at the first query.
    const char* display = getenv("DISPLAY");
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit(GetAsyncKeyState(VK_ESCAPE) == 0 && GetAsyncKeyState(VK_ESCAPE) == 0 ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
    if (display) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
