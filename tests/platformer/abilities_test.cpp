// The shop: prices by level, preconditions, effects and each purchase's pop-up.
#include "abilities.h"
#include "play_tick.h"
#include "story_fixture.h"

using abilities = game_test;

// Each case sets up one reason for buy_ability to refuse, then checks that the money, six
// counters, the gate tile, the pop-up and the delayed effects all stay as they were.
TEST_F(abilities, a_refused_or_unaffordable_purchase_changes_nothing)
{
    struct {
        const char* what;
        int index;
        int money;
        void (*setup)();
    } cases[] = {
        {"jump upgrade with 4", 0, 4, [] {}},
        {"jump upgrade at level 3", 0, 1000, [] { jump_level = 3; }},
        {"megajump in the air", 1, 100, [] { on_ground = 0; }},
        {"force push without a button", 2, 100, [] {}},
        {"force push after the button", 2, 100, [] { button_exists = button_pressed = 1; }},
        {"bomb upgrade at level 5", 5, 1000, [] { bomb_level = 5; }},
        {"spikebash without spikes", 7, 100, [] {}},
        {"double jump owned", 8, 100, [] { double_jump = 1; }},
        {"extra bomb at bomb level 0", 9, 100, [] {}},
        {"teleport with 49", 6, 49, [] {}},
        {"index -1", -1, 1000, [] {}},
        {"index 10", 10, 1000, [] {}},
    };
    for (auto& c : cases) {
        reset_game();
        // A gate in the room shows that a refused force push turned no gate into a coin.
        room_map[3][3] = TILE_GATE;
        money = c.money;
        c.setup();
        // The snapshot is taken after the setup, so what the setup itself changed is the baseline
        // and not counted as a change.
        int levels[] = {jump_level, bomb_level, double_jump, extra_bombs, bombs, button_pressed};
        buy_ability(c.index);
        EXPECT_EQ(money, c.money) << c.what;
        EXPECT_EQ(popup_life, 0) << c.what;
        int after[] = {jump_level, bomb_level, double_jump, extra_bombs, bombs, button_pressed};
        for (int i = 0; i < 6; i++) EXPECT_EQ(levels[i], after[i]) << c.what;
        EXPECT_EQ(room_map[3][3], TILE_GATE) << c.what;
        EXPECT_EQ(regen_pending + teleport_pending + spikebash_pending + megajump, 0) << c.what;
    }
}

// At level 0 the jump upgrade costs 5, and money equal to the price is enough.
TEST_F(abilities, jump_upgrade_at_exactly_its_price)
{
    money = 5;
    buy_ability(0);
    EXPECT_EQ(jump_level, 1);
    EXPECT_EQ(money, 0);
}

TEST_F(abilities, upgrade_prices_follow_the_level)
{
    money = 300;
    // Four tries from level 0: three succeed for 175 in all, and the fourth is refused because
    // only 125 is left.
    for (int i = 0; i < 4; i++) buy_ability(5);
    EXPECT_EQ(bomb_level, 3);
    EXPECT_EQ(money, 125) << "level 4 costs 150";

    money = 155;
    jump_level = 0;
    // From level 0 the three jump upgrades cost 155 together, and the fourth is refused at level
    // 3, the top level, taking nothing.
    for (int i = 0; i < 4; i++) buy_ability(0);
    EXPECT_EQ(jump_level, 3);
    EXPECT_EQ(money, 0);
}

TEST_F(abilities, bomb_upgrade_refills_the_rooms_bombs)
{
    // The upgrade sets the bomb count rather than adding to it: from level 2 with two extra bombs
    // and seven left, the room ends with 3.
    struct { int from_level, extra, left, bombs_after; } cases[] = {
        {0, 0, 0, 1}, {2, 2, 7, 3}, {3, 0, 0, 2}, {4, 1, 0, 4},
    };
    for (auto c : cases) {
        reset_game();
        bomb_level = c.from_level;
        extra_bombs = c.extra;
        bombs = c.left;
        money = 1000;
        buy_ability(5);
        EXPECT_EQ(bomb_level, c.from_level + 1);
        EXPECT_EQ(bombs, c.bombs_after) << "from level " << c.from_level;
    }
}

TEST_F(abilities, effects_at_once)
{
    money = 1000;
    on_ground = 1;
    buy_ability(1);
    EXPECT_EQ(player_vy, -5.0f);
    EXPECT_EQ(on_ground, 0);
    EXPECT_EQ(megajump, 1);

    // Two gates in different places both become coins when the shop presses the button.
    room_map[2][2] = TILE_GATE;
    room_map[4][6] = TILE_GATE;
    button_exists = 1;
    button_x = 3;
    button_y = 7;
    buy_ability(2);
    EXPECT_EQ(button_pressed, 1);
    EXPECT_EQ(room_map[2][2], TILE_COIN);
    EXPECT_EQ(room_map[4][6], TILE_COIN);
    EXPECT_EQ(thread_dir, 0) << "the force push does not turn the threads";

    int before = money;
    buy_ability(3);  // a room without threads: the turn still costs 5
    EXPECT_EQ(thread_dir, 1);
    EXPECT_EQ(money, before - 5);

    bomb_level = 1;
    bombs = 1;
    // An extra bomb needs bomb level 1 or more; it raises extra_bombs and adds one bomb to the
    // room's count.
    buy_ability(9);
    EXPECT_EQ(extra_bombs, 1);
    EXPECT_EQ(bombs, 2);

    buy_ability(8);
    EXPECT_EQ(double_jump, 1);
}

TEST_F(abilities, spikebash_costs_ten_and_turns_spikes_when_the_popup_passes_half)
{
    // The 10 is taken at once (12 leaves 2), but the spikes change only on the 32nd tick of
    // timer_proc, not the 31st.
    walled_room();
    player_x = 45;
    player_y = 80;
    player_vy = 0;
    room_map[2][8] = TILE_SPIKES;
    money = 12;
    buy_ability(7);
    EXPECT_EQ(money, 2);
    EXPECT_EQ(spikebash_pending, 1);
    for (int i = 0; i < 31; i++) timer_proc();
    EXPECT_EQ(room_map[2][8], TILE_SPIKES);
    timer_proc();
    EXPECT_EQ(room_map[2][8], TILE_COIN);
    EXPECT_EQ(spikebash_pending, 0);
}

TEST_F(abilities, two_teleports_before_the_first_fires_move_one_room_the_second_way)
{
    walled_room();
    player_x = 45;
    player_y = 80;
    player_vy = 0;
    room_x = room_y = 4;
    money = 120;
    teleport_dir = 3;
    // Both teleports are paid for (50 each, so 120 leaves 20) before either fires, and the
    // direction changes in between.
    buy_ability(6);
    teleport_dir = 2;
    buy_ability(6);
    EXPECT_EQ(money, 20);
    // After the ticks room_y has gone from 4 to 5 under direction 2 and room_x is unchanged, so
    // the player moved one room, not two.
    for (int i = 0; i < 64; i++) timer_proc();
    EXPECT_EQ(room_x, 4);
    EXPECT_EQ(room_y, 5);
    EXPECT_EQ(rooms_made, 2);
}

TEST_F(abilities, each_purchase_starts_its_popup)
{
    struct {
        int index;
        int icon_x, icon_y;
        int peak;
        int x, y;
    } cases[] = {
        {0, 0, 0, 500, 0, 0},       {1, 1, 0, 50, 4 * 30 + 140, 4 * 70 + 60},
        {2, 2, 0, 100, 260, 340},   {3, 0, 1, 50, 4 * 30 + 140, 4 * 70 + 60},
        {4, 1, 1, 500, 0, 0},       {5, 1, 2, 500, 0, 0},
        {6, 2, 1, 500, 0, 0},       {7, 0, 2, 500, 0, 0},
        {8, 0, 0, 150, 540, 80},    {9, 1, 2, 150, 540, 220},
    };
    for (auto c : cases) {
        // Each case starts where its purchase is allowed: ground under the player, a button, bomb
        // level 1 and a spike tile.
        reset_game();
        money = 1000;
        on_ground = 1;
        player_x = 30;
        player_y = 70;
        button_exists = 1;
        button_x = 3;
        button_y = 7;
        bomb_level = 1;
        room_map[5][5] = TILE_SPIKES;
        popup_angle = itofix(40);
        buy_ability(c.index);
        EXPECT_EQ(popup_life, 127) << c.index;
        // The pop-up starts at size peak/16, e.g. 500/16 = 31.
        EXPECT_EQ(popup_size, c.peak / 16) << c.index;
        // Without a graphics mode the screen's middle is (0, 0).
        EXPECT_EQ(popup_x, c.x) << c.index;
        // For megajump and the thread turn the pop-up sits at the player: 4*30+140 = 260 and
        // 4*70+60 = 340. The force push gives the same point.
        EXPECT_EQ(popup_y, c.y) << c.index;
        EXPECT_TRUE(popup_shows(1, c.icon_x, c.icon_y)) << c.index;
        EXPECT_EQ(popup_angle, itofix(40)) << "the angle is never reset";
    }
}

TEST_F(abilities, small_popups_of_wide_tiles_are_invisible_but_the_purchase_works)
{
    // With tile_w 64 the small pop-ups of megajump and the thread turn come out at size 0, yet
    // both purchases go through and together spend the whole 10.
    tile_w = 64;
    money = 10;
    on_ground = 1;
    buy_ability(1);
    EXPECT_EQ(popup_size, 0);
    EXPECT_EQ(megajump, 1);
    buy_ability(3);
    EXPECT_EQ(popup_size, 0);
    EXPECT_EQ(thread_dir, 1);
    EXPECT_EQ(money, 0);
}
