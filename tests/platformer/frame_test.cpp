// The frame's own rules: the sheet-shape check, the starting state and its
// two draws, and the timer.
#include <algorithm>

#include "draws.h"
#include "frame.h"
#include "story_fixture.h"

using frame = game_test;

TEST_F(frame, sheets_must_divide_into_cells_of_one_size)
{
    // Tiles split into 4 by 4 cells and icons into 3 by 3, and both cell sizes must be equal; for
    // example, 128 by 64 and 96 by 48 both give 32 by 16 cells.
    struct {
        int tiles_w, tiles_h, icons_w, icons_h, error;
    } cases[] = {
        {64, 64, 48, 48, 0},
        {64, 64, 48, 45, 1},   // 45 / 3 is not 16
        {64, 64, 47, 48, 1},   // not a multiple of 3
        {66, 64, 48, 48, 1},   // not a multiple of 4
        {64, 62, 48, 48, 1},
        {64, 64, 51, 48, 1},   // 17-pixel icons beside 16-pixel tiles
        {128, 64, 96, 48, 0},  // cells need not be square
        {4, 4, 3, 3, 0},
    };
    // The fixture's sheets are saved here and restored after the loop, so later tests keep their
    // bitmaps.
    BITMAP* tiles = tiles_bmp;
    BITMAP* icons = icons_bmp;
    for (const auto& c : cases) {
        tiles_bmp = create_bitmap(c.tiles_w, c.tiles_h);
        icons_bmp = create_bitmap(c.icons_w, c.icons_h);
        sheet_error = 0;
        check_sheets();
        EXPECT_EQ(sheet_error, c.error) << c.tiles_w << "x" << c.tiles_h << " " << c.icons_w << "x" << c.icons_h;
        destroy_bitmap(tiles_bmp);
        destroy_bitmap(icons_bmp);
    }
    tiles_bmp = tiles;
    icons_bmp = icons;
}

TEST_F(frame, the_starting_state_takes_the_first_two_draws_for_its_entry)
{
    bool saw_start_7 = false;
    for (unsigned seed = 1; seed <= 300; seed++) {
        std::vector<int> r = seeded_draws(seed, 2);
        EXPECT_EQ(draws_taken(seed, set_starting_state), 2);
        // The start comes from the first draw, in 1 to 7; the end comes from the second, at least
        // start + 1 and capped at 8.
        int start = r[0] % 7 + 1, end = std::min(8, start + 1 + r[1] % (10 - start));
        EXPECT_EQ(entry_side, SIDE_RIGHT);
        EXPECT_EQ(entry_start, start) << seed;
        EXPECT_EQ(entry_end, end) << seed;
        EXPECT_GE(entry_start, 1);
        EXPECT_LE(entry_start, 7);
        EXPECT_GT(entry_end, entry_start);
        EXPECT_LE(entry_end, 8);
        // A start of 7 always hits the cap and ends at 8; among seeds 1 to 300, at least one must
        // reach this case.
        if (entry_start == 7) {
            saw_start_7 = true;
            EXPECT_EQ(entry_end, 8);
        }
    }
    EXPECT_TRUE(saw_start_7);
    EXPECT_EQ(player_x, 20);
    EXPECT_EQ(player_y, 20);
    EXPECT_EQ(goal_x, 9);
    EXPECT_EQ(goal_y, 9);
    EXPECT_EQ(last_goal_x, 1);
    EXPECT_EQ(story_stage, 1);
    EXPECT_EQ(cutscene, 1);
    EXPECT_EQ(intro_screen, 1);
    EXPECT_EQ(room_x, 0);
    EXPECT_EQ(room_y, 0);
}

TEST_F(frame, the_timer_adds_one_pending_tick)
{
    // tim is zeroed before and after the calls, so no pending ticks reach other tests.
    tim = 0;
    timer();
    timer();
    EXPECT_EQ(tim, 2);
    tim = 0;
}
