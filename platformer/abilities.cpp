/*
 * Sells one ability per call. buy_ability checks the index, the ability's own condition and the
 * coins, then plays its sound, takes the price, changes the shared game state and starts a pop-up
 * of its icon. The abilities table holds the fixed data for each index, while allowed, price_of
 * and apply switch on the same indices, so an index must mean the same ability in all four places.
 */
#include "abilities.h"

#include "play_tick.h"
#include "room.h"
#include "state.h"

enum { ABILITY_COUNT = 10 };

// Where a purchase's pop-up stands.
enum popup_place { SCREEN_MIDDLE, ON_PIM, ON_BUTTON, JUMP_ICON, BOMB_ICON };

struct ability {
    int price;  // for the upgrades, the price at level 0 (see price_of)
    SAMPLE** sound;
    int icon_x, icon_y;
    int peak_pixels;
    popup_place place;
};

static const ability abilities[ABILITY_COUNT] = {
    {5, &upgrade_sample, 0, 0, 500, SCREEN_MIDDLE},   // jump upgrade
    {5, nullptr, 1, 0, 50, ON_PIM},                   // megajump
    {5, &button_sample, 2, 0, 100, ON_BUTTON},        // force push
    {5, &button_sample, 0, 1, 50, ON_PIM},            // thread turn
    {10, &upgrade_sample, 1, 1, 500, SCREEN_MIDDLE},  // regeneration
    {25, &upgrade_sample, 1, 2, 500, SCREEN_MIDDLE},  // bomb upgrade
    {50, &upgrade_sample, 2, 1, 500, SCREEN_MIDDLE},  // teleport
    {10, &upgrade_sample, 0, 2, 500, SCREEN_MIDDLE},  // spikebash
    {50, &upgrade_sample, 0, 0, 150, JUMP_ICON},      // double jump
    {15, &upgrade_sample, 1, 2, 150, BOMB_ICON},      // extra bomb
};

// Indexed by the current level. allowed caps jump_level at 2 and bomb_level at 4, so each lookup
// stays inside its table.
static const int jump_prices[3] = {5, 50, 100};
static const int bomb_prices[5] = {25, 50, 100, 150, 200};

static bool allowed(int index)
{
    switch (index) {
    case 0: return jump_level <= 2;
    case 1: return on_ground;
    case 2: return button_exists && !button_pressed;
    case 5: return bomb_level <= 4;
    case 7: return room_has_spikes();
    case 8: return !double_jump;
    case 9: return bomb_level >= 1;
    default: return true;
    }
}

static int price_of(int index)
{
    if (index == 0) return jump_prices[jump_level];
    if (index == 5) return bomb_prices[bomb_level];
    return abilities[index].price;
}

static void apply(int index)
{
    switch (index) {
    case 0: jump_level++; break;
    case 1:
        player_vy = -5.0f;
        on_ground = 0;
        megajump = 1;
        break;
    case 2:
        button_pressed = 1;
        open_gates();
        break;
    // thread_dir switches between 0 and 1.
    case 3: thread_dir = 1 - thread_dir; break;
    case 4: regen_pending = 1; break;
    case 5: {
        bomb_level++;
        // Example: buying level 1 gives base -1, so 1 bomb plus extra_bombs; buying level 4 gives
        // 2 plus extra_bombs.
        int base = bomb_level - 2;
        bombs = (base < 1 ? 1 : base) + extra_bombs;
        break;
    }
    case 6: teleport_pending = 1; break;
    case 7: spikebash_pending = 1; break;
    case 8: double_jump = 1; break;
    case 9:
        extra_bombs++;
        bombs++;
        break;
    }
}

static void popup_centre(popup_place place, int& x, int& y)
{
    switch (place) {
    case SCREEN_MIDDLE:
        x = SCREEN_W / 2;
        y = SCREEN_H / 2;
        break;
    case ON_PIM:
        // Pim is drawn at 120 + 4x on screen and is 40 pixels wide, so +140 and +60 centre the
        // pop-up on him. A room tile covers 40 screen pixels, hence 40 * button_x.
        x = 4 * player_x + 140;
        y = 4 * player_y + 60;
        break;
    case ON_BUTTON:
        x = 40 * button_x + 140;
        y = 40 * button_y + 60;
        break;
    case JUMP_ICON:
        x = 540;
        y = 80;
        break;
    case BOMB_ICON:
        x = 540;
        y = 220;
        break;
    }
}

void buy_ability(int index)
{
    if (index < 0 || index >= ABILITY_COUNT) return;
    // allowed is tested first: for a maxed upgrade it fails before price_of would index past the
    // end of its price table.
    if (!allowed(index) || money < price_of(index)) return;
    const ability& a = abilities[index];
    // Only megajump has no sound.
    if (a.sound) play_sample(*a.sound, 255, 128, 1000, 0);
    money -= price_of(index);
    apply(index);
    int x = 0, y = 0;
    popup_centre(a.place, x, y);
    start_popup(icons_bmp, a.icon_x, a.icon_y, x, y, 127, a.peak_pixels);
}
