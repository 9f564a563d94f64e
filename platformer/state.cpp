/*
 * Defines every global that state.h declares, each with its starting value, so all of the game's
 * files share one set of variables. The bitmap, sample and stream pointers start null until they
 * are set. Most counters and flags start at zero; rooms_made, player_vy and goal_glow_step are the
 * exceptions.
 */
#include "state.h"

std::atomic<int> tim{0};
int sheet_error = 0;
FONT* game_font = nullptr;
BITMAP* tiles_bmp = nullptr;
BITMAP* icons_bmp = nullptr;
BITMAP* bg_bmp = nullptr;
BITMAP* hudbg_bmp = nullptr;
BITMAP* intro_bmp = nullptr;
BITMAP* ground_strip_bmp = nullptr;
BITMAP* title_bmp = nullptr;
BITMAP* peanut_bmp = nullptr;
int has_peanut = 0;
int tile_w = 0, tile_h = 0;
BITMAP* back_buffer = nullptr;
BITMAP* level_bmp = nullptr;
BITMAP* text_bmp = nullptr;
BITMAP* minimap_bmp = nullptr;
BITMAP* overlay_bmp = nullptr;
BITMAP* popup_bmp = nullptr;
BITMAP* player_bmp[2] = {nullptr, nullptr};
BITMAP* npc_bmp[2] = {nullptr, nullptr};
SAMPLE* step_sample = nullptr;
SAMPLE* jump_sample = nullptr;
SAMPLE* bonk_sample = nullptr;
SAMPLE* coin_sample = nullptr;
SAMPLE* button_sample = nullptr;
SAMPLE* spiked_sample = nullptr;
SAMPLE* upgrade_sample = nullptr;
SAMPLE* explosion_sample = nullptr;
SAMPLE* door_sample = nullptr;
FSOUND_STREAM* streams[STREAM_COUNT] = {};
int current_stream = 0;

// All zero means every cell starts as TILE_EMPTY. The first index is the column and the second the
// row, so a cell is read as room_map[x][y].
unsigned char room_map[ROOM_SIZE][ROOM_SIZE] = {};
// Zeroed spans have open at 0 and start and end both at 0.
exit_span exits[4] = {};
int entry_side = 0, entry_start = 0, entry_end = 0;
int room_x = 0, room_y = 0;
int goal_x = 0, goal_y = 0;
int last_goal_x = 0, last_goal_y = 0;
// Starts at 1, the same value the story stages set rooms_made to whenever they finish.
int rooms_made = 1;
int button_exists = 0, button_x = 0, button_y = 0;
int button_pressed = 0;

int player_x = 0, player_y = 0;
float player_vy = 1.0f;
int on_ground = 0;
float jump_power = 0;
int megajump = 0;
int double_jump_ready = 0;
int facing = 0;
int walk_frame = 0;
int step_count = 0;
int thread_dir = 0;
int clock_frames = 0, clock_seconds = 0, clock_minutes = 0;
// One entry for each of the KEY_LATCH_COUNT (12) slots, all cleared.
int key_latch[KEY_LATCH_COUNT] = {};
int spiked = 0;
int regen_pending = 0, teleport_pending = 0, spikebash_pending = 0, bomb_pending = 0;
int teleport_dir = 0;
int bomb_x = 0, bomb_y = 0;
int popup_x = 0, popup_y = 0;
int popup_life = 0;
int popup_size = 0;
fixed popup_scale = 0;
fixed popup_angle = 0;
int popup_half = 0;

int money = 0;
int jump_level = 0;
int double_jump = 0;
int bomb_level = 0;
int bombs = 0;
int extra_bombs = 0;

int story_stage = 0;
int cutscene = 0;
int cutscene_tick = 0, cutscene_phase = 0;
int intro_screen = 0;
int show_peanut = 0;
int npc_visible = 0, npc_x = 0, npc_y = 0, npc_facing = 0, npc_frame = 0, npc_stretch = 0,
    npc_w = 0, npc_h = 0, npc_step = 0;

int text_color = 0;
int coin_frame = 0, thread_frame = 0;
int goal_glow = 0;
int goal_glow_step = 16;
