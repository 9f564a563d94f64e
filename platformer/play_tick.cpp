/*
 * Runs one tick of play through timer_proc, which takes its steps in a fixed order: the clock, the
 * change of room at the edges, one reading of the cells around Pim, standing or falling, the tile
 * at his centre, walking, jumping, vertical movement, the pop-up and the ability keys. The cells
 * are read once, before any move, so every collision test in a tick sees where Pim stood when the
 * tick began. Actions kept as pending flags (a new room, a teleport, spike removal, a bomb, a
 * spike hit) wait for the running pop-up and fire after it has passed its peak. Key latches make
 * most keys act once per press.
 */
#include "play_tick.h"

#include "abilities.h"
#include "generator.h"
#include "room.h"
#include "state.h"

// Walls and gates stop Pim from every side, while platforms and threads hold him only from above.
static bool is_solid(int code) { return code == TILE_WALL || code == TILE_GATE; }
static bool is_one_way(int code) { return code == TILE_PLATFORM || code == TILE_THREAD; }

// Plays at full volume and centred pan, without looping. A frequency of 1000 is the sample's own
// pitch.
static void play(SAMPLE* sample, int frequency) { play_sample(sample, 255, 128, frequency, 0); }

// The cells around Pim's box, read once at the start of a tick.
struct probes {
    int under_left, under_right;
    int left_foot, right_foot;
    int left_high, left_low, right_high, right_low;
    int head_left, head_centre, head_right;
    int centre;
    int centre_x, centre_y;
};

// Pim's box is ten units square, and the cells are ten units. left and right are the columns just
// outside the box, the feet are set two units in, and under is the row just below. For x = 23 and
// y = 40 this gives left 2, feet 2 and 3, centre 2, right 3, head row 4 and under row 5. With x
// and y in 1 to 89, as change_room leaves them, every index stays in 0 to 9.
static probes read_probes()
{
    int x = player_x, y = player_y;
    int left = (x - 1) / 10, left_foot = (x + 2) / 10, centre = (x + 5) / 10;
    int right_foot = (x + 8) / 10, right = (x + 10) / 10;
    int head = y / 10, middle = (y + 5) / 10, bottom = (y + 9) / 10, under = (y + 10) / 10;
    probes p;
    p.under_left = room_map[left_foot][under];
    p.under_right = room_map[right_foot][under];
    p.left_foot = room_map[left_foot][bottom];
    p.right_foot = room_map[right_foot][bottom];
    p.left_high = room_map[left][head];
    p.left_low = room_map[left][bottom];
    p.right_high = room_map[right][head];
    p.right_low = room_map[right][bottom];
    p.head_left = room_map[left_foot][head];
    p.head_centre = room_map[centre][head];
    p.head_right = room_map[right_foot][head];
    p.centre = room_map[centre][middle];
    p.centre_x = centre;
    p.centre_y = middle;
    return p;
}

static void make_new_room()
{
    // Each new room raises the difficulty c by one.
    rooms_made++;
    generate_level(rooms_made);
}

static void enter_neighbour(int side_left, int new_entry_side)
{
    // The span Pim left through becomes the new room's entry on the opposite side, so the passage
    // lines up. For example, leaving by a right exit spanning 3 to 5 opens the new room's left
    // side at 3 to 5.
    entry_side = new_entry_side;
    entry_start = exits[side_left].start;
    entry_end = exits[side_left].end;
    make_new_room();
}

static void change_room()
{
    // Pim reappears at the far edge. A corner crossing can pass both tests and make two rooms in
    // one tick.
    if (player_x > 89) {
        room_x++;
        player_x = 1;
        enter_neighbour(SIDE_RIGHT, SIDE_LEFT);
    } else if (player_x < 1) {
        room_x--;
        player_x = 89;
        enter_neighbour(SIDE_LEFT, SIDE_RIGHT);
    }
    if (player_y > 89) {
        room_y++;
        player_y = 1;
        enter_neighbour(SIDE_BOTTOM, SIDE_TOP);
    } else if (player_y < 1) {
        room_y--;
        player_y = 89;
        enter_neighbour(SIDE_TOP, SIDE_BOTTOM);
    }
}

void start_popup(BITMAP* sheet, int cell_x, int cell_y, int x, int y, int life, int peak_pixels)
{
    popup_x = x;
    popup_y = y;
    popup_life = life;
    // popup_size is a whole number of tiles, cut down by integer division.
    popup_size = peak_pixels / tile_w;
    blit(sheet, popup_bmp, cell_x * tile_w, cell_y * tile_h, 0, 0, tile_w, tile_h);
}

// Allegro's fixadd saturates by testing the sign of an overflowed signed sum,
// which the optimiser is free to drop; the sum is taken wide here instead.
static fixed saturating_add(fixed x, fixed y)
{
    long long sum = (long long)x + y;
    if (sum > 0x7FFFFFFF) return 0x7FFFFFFF;
    if (sum < -0x7FFFFFFF) return -0x7FFFFFFF;
    return (fixed)sum;
}

void shape_popup()
{
    // Allegro's angles run 256 to a full turn, so the cosine of life - 64 is 0 at life 0 and at
    // life 128 and is 1 at life 64. The pop-up therefore grows to popup_size tiles at life 64 and
    // then shrinks.
    popup_scale = fixmul(fixcos(itofix(popup_life - 64)), ftofix(popup_size));
    popup_angle = saturating_add(popup_angle, itofix(8));
    popup_half = (fixtoi(popup_scale) * tile_w) / 2;
    if (popup_scale < 0) popup_scale = 0;
}

static void stand_or_fall(const probes& p)
{
    // A one-way tile holds Pim only while neither foot cell is itself one-way. He rises through a
    // platform and lands once his feet have cleared its row.
    bool stands = is_solid(p.under_left) || is_solid(p.under_right) ||
                  ((is_one_way(p.under_left) || is_one_way(p.under_right)) &&
                   !is_one_way(p.left_foot) && !is_one_way(p.right_foot));
    if (stands) {
        if (!on_ground) play(step_sample, 1000);
        player_vy = 0;
        on_ground = 1;
        megajump = 0;
    } else {
        // Gravity adds 0.1 a tick, and landing resets megajump.
        player_vy = (float)((double)player_vy + 0.1);
        on_ground = 0;
    }
}

static void touch_tile(const probes& p)
{
    // Only one effect applies per tick. The button works once per room (generate_level clears
    // button_pressed), turns gates into coins and reverses the threads. Spikes cost ten coins,
    // never going below zero, and set spiked, which later sends Pim to a new room.
    if (p.centre == TILE_COIN) {
        money++;
        room_map[p.centre_x][p.centre_y] = TILE_EMPTY;
        play(coin_sample, 1000);
    } else if (p.centre == TILE_BUTTON && !button_pressed) {
        open_gates();
        thread_dir = 1 - thread_dir;
        button_pressed = 1;
        play(button_sample, 1000);
    } else if (p.centre == TILE_SPIKES && !spiked) {
        play(spiked_sample, 1000);
        spiked = 1;
        money = money > 10 ? money - 10 : 0;
        start_popup(tiles_bmp, 2, 0, SCREEN_W / 2, SCREEN_H / 2, 70, 500);
    }
}

static void step_sideways(int dx, int new_facing)
{
    player_x += dx;
    // facing is 1 for left and 3 for right. A step sound comes every tenth step on the ground,
    // pitched from 900 to 1099.
    walk_frame = 1 - walk_frame;
    facing = new_facing;
    step_count++;
    if (step_count % 10 == 0 && on_ground) play(step_sample, 900 + rand() % 200);
}

static void walk_and_ride(const probes& p)
{
    // A side is blocked when its outside column is solid at head or foot height. Holding both keys
    // moves Pim out and back again. A thread under his left foot carries him one unit a tick, to
    // the right when thread_dir is 1.
    bool left_free = !is_solid(p.left_high) && !is_solid(p.left_low);
    bool right_free = !is_solid(p.right_high) && !is_solid(p.right_low);
    if (key[KEY_LEFT] && left_free) step_sideways(-1, 1);
    if (key[KEY_RIGHT] && right_free) step_sideways(1, 3);
    if (p.under_left == TILE_THREAD) {
        if (thread_dir == 1 && right_free) player_x++;
        if (thread_dir == 0 && left_free) player_x--;
    }
}

static void jump()
{
    switch (jump_level) {
    case 0: jump_power = 1.0f; break;
    case 1: jump_power = 2.0f; break;
    case 2: jump_power = 2.5f; break;
    case 3: jump_power = 3.0f; break;
    }
    if (megajump) jump_power = 5.0f;
    // On the ground, or without the ability, the spare jump is cleared. A jump arms it when the
    // ability is owned, and the jump that uses it clears it again, so Pim gets one extra jump per
    // flight.
    if (on_ground || !double_jump) double_jump_ready = 0;
    if (key[KEY_Z] && !key_latch[8] && (on_ground || double_jump_ready)) {
        play(jump_sample, 1000);
        key_latch[8] = 1;
        on_ground = 0;
        player_vy = -jump_power;
        double_jump_ready = (double_jump && !double_jump_ready) ? 1 : 0;
    }
    // A buys ability 1, and only on the ground.
    if (key[KEY_A] && on_ground && !key_latch[1]) {
        play(jump_sample, 800);
        buy_ability(1);
        key_latch[1] = 1;
    }
}

static void move_vertically(const probes& p)
{
    // Falling is capped at 1.5 units a tick. Rising is capped at the current jump power unless a
    // megajump is running.
    if (player_vy > 1.5f) player_vy = 1.5f;
    if (player_vy < -jump_power && !megajump) player_vy = -jump_power;
    // The exact sum, truncated: a speed a hair beyond a whole number moves a
    // unit further, as the position is whole.
    player_y = (int)(player_y + (double)player_vy);
    // The head test uses the cells read before the move. A solid above turns Pim downward at 1.0,
    // and the bonk sounds only if he was rising.
    if (!on_ground && (is_solid(p.head_left) || is_solid(p.head_centre) || is_solid(p.head_right))) {
        if (player_vy < 0) play(bonk_sample, 1000);
        player_vy = 1.0f;
    }
}

static int clamp_room(int v) { return v < 0 ? 0 : (v > 9 ? 9 : v); }

static void fire_pending_actions()
{
    // Each flag runs once and is cleared first. The teleport directions are 0 up, 1 left, 2 down
    // and 3 right, as teleport_key sets them. A teleport counts as a room made but leaves the
    // entry unchanged.
    if (regen_pending) {
        regen_pending = 0;
        make_new_room();
        place_on_first_coin();
    }
    if (teleport_pending) {
        teleport_pending = 0;
        rooms_made++;
        if (teleport_dir == 0) room_y--;
        if (teleport_dir == 1) room_x--;
        if (teleport_dir == 2) room_y++;
        if (teleport_dir == 3) room_x++;
        generate_level(rooms_made);
        place_on_first_coin();
    }
    if (spikebash_pending) {
        spikebash_pending = 0;
        spikes_to_coins();
    }
    if (bomb_pending) {
        bomb_pending = 0;
        detonate();
    }
    if (spiked) {
        spiked = 0;
        make_new_room();
        place_on_first_coin();
    }
}

static void run_popup()
{
    // Life falls by 2 a tick, and pending actions fire only while life is 1 to 63, after the peak
    // at 64. A bomb's pop-up, starting at 127, first gets there after 32 ticks, and a spike's,
    // starting at 70, after 4. With no pop-up showing, nothing fires.
    popup_life -= 2;
    if (popup_life <= 0) {
        popup_life = 0;
        return;
    }
    shape_popup();
    if (popup_life >= 1 && popup_life <= 63) fire_pending_actions();
}

// A key that acts once per press: it buys while its latch is clear.
static void ability_key(int k, int latch, int index)
{
    if (key[k] && !key_latch[latch]) {
        buy_ability(index);
        key_latch[latch] = 1;
    }
}

static void teleport_key()
{
    // While key_shifts holds any flag, an arrow teleports Pim one room that way, unless that room
    // would be off the world. The latch clears only once key_shifts is 0 again.
    if (key_shifts == 0) {
        key_latch[5] = 0;
        return;
    }
    if (key_latch[5]) return;
    int dir = -1;
    if (key[KEY_LEFT] && room_x > 0) dir = 1;
    else if (key[KEY_RIGHT] && room_x < 9) dir = 3;
    else if (key[KEY_UP] && room_y > 0) dir = 0;
    else if (key[KEY_DOWN] && room_y < 9) dir = 2;
    if (dir < 0) return;
    teleport_dir = dir;
    buy_ability(6);
    key_latch[5] = 1;
}

static void bomb_key(const probes& p)
{
    // The latch is set even when no bombs are left, and a negative count is never decreased. The
    // pitch drops with the level, from 1000 at level 1 to 800 at level 5. The pop-up is centred at
    // four screen pixels per unit, offset by 140 and 60.
    if (!key[KEY_C] || key_latch[9]) return;
    if (bombs != 0) {
        if (bombs > 0) bombs--;
        if (extra_bombs > 0) extra_bombs--;
        bomb_pending = 1;
        bomb_x = p.centre_x;
        bomb_y = p.centre_y;
        start_popup(icons_bmp, 1, 2, 4 * player_x + 140, 4 * player_y + 60, 127, bomb_level * 50);
        play(explosion_sample, 1050 - 50 * bomb_level);
    }
    key_latch[9] = 1;
}

static void read_ability_keys(const probes& p)
{
    // The latch index and the ability index differ for some keys; D, for example, uses latch 6 and
    // buys ability 7. latched_keys must name the same latches, or they never clear.
    ability_key(KEY_V, 0, 0);
    ability_key(KEY_X, 2, 2);
    ability_key(KEY_S, 3, 3);
    ability_key(KEY_SPACE, 4, 4);
    teleport_key();
    ability_key(KEY_D, 6, 7);
    ability_key(KEY_F, 7, 5);
    bomb_key(p);
    ability_key(KEY_B, 10, 9);
    ability_key(KEY_G, 11, 8);
}

// Latch index of each once-per-press key; the teleport's latch follows the
// modifier flags instead.
static const int latched_keys[][2] = {{KEY_V, 0}, {KEY_A, 1}, {KEY_X, 2},  {KEY_S, 3},
                                      {KEY_SPACE, 4}, {KEY_D, 6}, {KEY_F, 7}, {KEY_Z, 8},
                                      {KEY_C, 9}, {KEY_B, 10}, {KEY_G, 11}};

static void release_latches()
{
    for (const auto& k : latched_keys)
        if (!key[k[0]]) key_latch[k[1]] = 0;
}

static void run_clock()
{
    // Counts 60 frames to a second and 60 seconds to a minute.
    if (++clock_frames > 59) {
        clock_frames = 0;
        clock_seconds++;
    }
    if (clock_seconds > 59) {
        clock_seconds = 0;
        clock_minutes++;
    }
}

void timer_proc()
{
    run_clock();
    change_room();
    probes p = read_probes();
    stand_or_fall(p);
    touch_tile(p);
    walk_and_ride(p);
    jump();
    // Holding 1 and 0 together adds a coin every tick.
    if (key[KEY_1] && key[KEY_0]) money++;
    move_vertically(p);
    // Keeps the room position inside the 10 by 10 world.
    room_x = clamp_room(room_x);
    room_y = clamp_room(room_y);
    run_popup();
    read_ability_keys(p);
    release_latches();
}
