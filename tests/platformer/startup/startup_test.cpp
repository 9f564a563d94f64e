// The whole start-up of platform_game, run once in this process as the
// program runs it: in a private Xvfb, from the generated assets, its sound
// into ALSA's silent device. The screen it sets, the tick rate, what it
// prints, the state play starts from and which music stream plays (the
// end-to-end test hears it).
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

#include "frame.h"
#include "game_startup.h"
#include "playing_streams.h"
#include "state.h"

namespace {

std::string start_up_output;

struct platformer_startup : ::testing::Test {
    void SetUp() override
    {
        // Allegro can start only once in a process: the first test starts
        // the game, the others see what it left.
        static int result = [] {
            enter_game_place("platformer");
            testing::internal::CaptureStdout();
            int r = start_up("platform_game");
            start_up_output = testing::internal::GetCapturedStdout();
            return r;
        }();
        ASSERT_EQ(result, 1) << allegro_error;
    }
};

TEST_F(platformer_startup, SetsTheFullScreenIn32BitColour)
{
    EXPECT_EQ(SCREEN_W, 640);
    EXPECT_EQ(SCREEN_H, 480);
    EXPECT_EQ(bitmap_color_depth(screen), 32);
    EXPECT_FALSE(is_windowed_mode()) << "full screen is tried first";
}

TEST_F(platformer_startup, CountsSixtyTicksASecond)
{
    EXPECT_NEAR(ticks_per_second(timer, tim), 60, 0.01);
}

// The generated sheets have 16-pixel cells.
TEST_F(platformer_startup, PrintsTheCellSizeAndStartsOnTheIntro)
{
    EXPECT_EQ(start_up_output, "tile: 16 16");
    EXPECT_EQ(tile_w, 16);
    EXPECT_EQ(tile_h, 16);
    EXPECT_NE(game_font, font) << "font.bmp loads";
    EXPECT_EQ(has_peanut, 1);
    EXPECT_EQ(cutscene, 1);
    EXPECT_EQ(intro_screen, 1);
    EXPECT_EQ(story_stage, 1);
    EXPECT_EQ(current_stream, 0);
    EXPECT_TRUE(plays_only(streams, STREAM_COUNT, 0)) << "the intro music alone";
    EXPECT_EQ(room_x, 0);
    EXPECT_EQ(room_y, 0);
    EXPECT_EQ(goal_x, 9);
    EXPECT_EQ(goal_y, 9);
    EXPECT_EQ(player_x, 20);
    EXPECT_EQ(player_y, 20);
}

}  // namespace
