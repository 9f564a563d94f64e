// Fixture of the play-tick, ability and story tests: Allegro without a
// display or sound card, small sheets made here, silent samples, the six
// music streams opened from the generated files on the stream layer's silent
// driver, and every game global back at its starting value before each test.
#pragma once
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fsound.h"
#include "playing_streams.h"
#include "state.h"

// Cell (cx, cy) of a test sheet is filled with this colour, so a copied cell
// can be recognised.
inline int cell_colour(int sheet, int cx, int cy) { return makecol(10 + 40 * cx, 10 + 40 * cy, 100 + 50 * sheet); }

inline BITMAP* make_sheet(int sheet, int cols, int rows)
{
    BITMAP* b = create_bitmap(cols * 16, rows * 16);
    for (int cx = 0; cx < cols; cx++)
        for (int cy = 0; cy < rows; cy++)
            rectfill(b, cx * 16, cy * 16, cx * 16 + 15, cy * 16 + 15, cell_colour(sheet, cx, cy));
    return b;
}

inline int text_colour() { return makecol(250, 240, 10); }

inline void start_allegro_once()
{
    static bool started = false;
    if (started) return;
    started = true;
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    set_color_depth(32);
    tiles_bmp = make_sheet(0, 4, 4);
    icons_bmp = make_sheet(1, 3, 3);
    putpixel(icons_bmp, icons_bmp->w - 1, icons_bmp->h - 1, text_colour());
    tile_w = tile_h = 16;
    text_bmp = create_bitmap(100, 10);
    overlay_bmp = create_bitmap(400, 400);
    popup_bmp = create_bitmap(16, 16);
    game_font = font;
    SAMPLE** samples[] = {&step_sample,   &jump_sample,    &bonk_sample,
                          &coin_sample,   &button_sample,  &spiked_sample,
                          &upgrade_sample, &explosion_sample, &door_sample};
    for (SAMPLE** s : samples) *s = create_sample(16, 0, 22050, 64);
    FSOUND_Init(44100, 32, 0);
    // The game's files in the game's order; "bgm.mp3" is three streams.
    const char* files[STREAM_COUNT] = {"intro.mp3", "bgm.mp3", "cutscene.mp3",
                                       "outro.mp3", "bgm.mp3", "bgm.mp3"};
    for (int i = 0; i < STREAM_COUNT; i++) {
        std::string path = std::string(PLATFORMER_ASSET_DIR) + "/" + files[i];
        streams[i] = FSOUND_Stream_Open(path.c_str(), FSOUND_LOOP_NORMAL, 0, 0);
        ASSERT_NE(streams[i], nullptr) << path;
    }
}

// Stream index alone plays, as the game leaves it after play_music(index).
inline void start_music(int index)
{
    for (FSOUND_STREAM* s : streams) FSOUND_Stream_Stop(s);
    current_stream = index;
    FSOUND_Stream_Play(0, streams[index]);
}

// current_stream is index and the layer plays that stream and no other.
inline testing::AssertionResult music_is(int index)
{
    if (current_stream != index)
        return testing::AssertionFailure() << "current_stream is " << current_stream << ", not " << index;
    return plays_only(streams, STREAM_COUNT, index);
}

inline void clear_keys()
{
    for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
    key_shifts = 0;
}

// The globals of play and story at their starting values; the room empty.
inline void reset_game()
{
    start_allegro_once();
    clear_keys();
    tile_w = tile_h = 16;
    memset(room_map, 0, sizeof room_map);
    for (exit_span& e : exits) e = {0, 1, 2};
    entry_side = 1, entry_start = 3, entry_end = 6;
    room_x = room_y = 0;
    goal_x = goal_y = 9;
    last_goal_x = 1, last_goal_y = 0;
    rooms_made = 1;
    button_exists = button_x = button_y = button_pressed = 0;
    player_x = player_y = 20;
    player_vy = 1.0f;
    on_ground = 0;
    jump_power = 0;
    megajump = double_jump_ready = 0;
    facing = walk_frame = step_count = thread_dir = 0;
    clock_frames = clock_seconds = clock_minutes = 0;
    memset(key_latch, 0, sizeof key_latch);
    spiked = regen_pending = teleport_pending = spikebash_pending = bomb_pending = 0;
    teleport_dir = bomb_x = bomb_y = 0;
    popup_x = popup_y = popup_life = popup_size = popup_half = 0;
    popup_scale = popup_angle = 0;
    money = jump_level = double_jump = bomb_level = bombs = extra_bombs = 0;
    story_stage = 1;
    cutscene = 0;
    cutscene_tick = cutscene_phase = 0;
    intro_screen = 0;
    show_peanut = 0;
    has_peanut = 0;
    npc_visible = npc_x = npc_y = npc_facing = npc_frame = npc_stretch = npc_w = npc_h = npc_step = 0;
    text_color = 0;
    start_music(0);
    clear_to_color(overlay_bmp, makecol(255, 0, 255));
}

struct game_test : ::testing::Test {
    void SetUp() override { reset_game(); }
};

// A room whose border is wall, with an empty interior.
inline void walled_room()
{
    for (int x = 0; x < 10; x++)
        for (int y = 0; y < 10; y++)
            room_map[x][y] = (x == 0 || x == 9 || y == 0 || y == 9) ? TILE_WALL : TILE_EMPTY;
}

// Pim standing on the floor of a walled room: his box rests on row 9.
inline void stand_on_floor(int x)
{
    walled_room();
    player_x = x;
    player_y = 80;
    player_vy = 0;
    on_ground = 1;
}

// The popup picture matches cell (cx, cy) of a test sheet.
inline bool popup_shows(int sheet, int cx, int cy)
{
    return getpixel(popup_bmp, 8, 8) == cell_colour(sheet, cx, cy);
}
