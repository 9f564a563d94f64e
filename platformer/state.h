// The platform game's whole state: plain globals with their starting values,
// grouped by the part of the game whose rules they follow.
#pragma once
#include <allegro.h>

#include <atomic>

#include "fsound.h"

// Tile codes of room_map.
enum {
    TILE_EMPTY = 0,
    TILE_WALL = 1,
    TILE_GATE = 2,
    TILE_PLATFORM = 3,
    TILE_THREAD = 4,
    TILE_SPIKES = 5,
    TILE_COIN = 6,
    TILE_BUTTON = 7
};

// Sides of a room, the indices of exits.
enum { SIDE_TOP = 0, SIDE_RIGHT = 1, SIDE_BOTTOM = 2, SIDE_LEFT = 3 };

enum { ROOM_SIZE = 10, STREAM_COUNT = 6, KEY_LATCH_COUNT = 12 };

// The opening of one side of a room's border, cells start to end.
struct exit_span {
    int open;
    int start;
    int end;
};

// Frame, assets and music.
extern std::atomic<int> tim;  // pending ticks; the timer thread adds, the main loop takes
extern int sheet_error;
extern FONT* game_font;
extern BITMAP* tiles_bmp;
extern BITMAP* icons_bmp;
extern BITMAP* bg_bmp;
extern BITMAP* hudbg_bmp;
extern BITMAP* intro_bmp;
extern BITMAP* ground_strip_bmp;
extern BITMAP* title_bmp;
extern BITMAP* peanut_bmp;
extern int has_peanut;
extern int tile_w, tile_h;
extern BITMAP* back_buffer;
extern BITMAP* level_bmp;
extern BITMAP* text_bmp;
extern BITMAP* minimap_bmp;
extern BITMAP* overlay_bmp;
extern BITMAP* popup_bmp;
extern BITMAP* player_bmp[2];
extern BITMAP* npc_bmp[2];
extern SAMPLE* step_sample;
extern SAMPLE* jump_sample;
extern SAMPLE* bonk_sample;
extern SAMPLE* coin_sample;
extern SAMPLE* button_sample;
extern SAMPLE* spiked_sample;
extern SAMPLE* upgrade_sample;
extern SAMPLE* explosion_sample;
extern SAMPLE* door_sample;
extern FSOUND_STREAM* streams[STREAM_COUNT];
extern int current_stream;

// Room and world.
extern unsigned char room_map[ROOM_SIZE][ROOM_SIZE];  // [x][y]
extern exit_span exits[4];
extern int entry_side, entry_start, entry_end;
extern int room_x, room_y;
extern int goal_x, goal_y;
extern int last_goal_x, last_goal_y;
extern int rooms_made;
extern int button_exists, button_x, button_y;
extern int button_pressed;

// Player, play tick, pending actions and pop-up.
extern int player_x, player_y;
extern float player_vy;
extern int on_ground;
extern float jump_power;
extern int megajump;
extern int double_jump_ready;
extern int facing;
extern int walk_frame;
extern int step_count;
extern int thread_dir;
extern int clock_frames, clock_seconds, clock_minutes;
extern int key_latch[KEY_LATCH_COUNT];
extern int spiked;
extern int regen_pending, teleport_pending, spikebash_pending, bomb_pending;
extern int teleport_dir;
extern int bomb_x, bomb_y;
extern int popup_x, popup_y;
extern int popup_life;
extern int popup_size;
extern fixed popup_scale;
extern fixed popup_angle;
extern int popup_half;

// Money and abilities.
extern int money;
extern int jump_level;
extern int double_jump;
extern int bomb_level;
extern int bombs;
extern int extra_bombs;

// Story and cut-scenes.
extern int story_stage;
extern int cutscene;
extern int cutscene_tick, cutscene_phase;
extern int intro_screen;
extern int show_peanut;
extern int npc_visible, npc_x, npc_y, npc_facing, npc_frame, npc_stretch, npc_w, npc_h, npc_step;

// Drawing.
extern int text_color;
extern int coin_frame, thread_frame;
extern int goal_glow;
extern int goal_glow_step;
