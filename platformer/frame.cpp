/*
 * Starts, runs and stops the platform game. start_up brings up Allegro, input, sound and a 640 by
 * 480 graphics mode, opens the music layer, loads every bitmap, sample and music stream, then
 * starts a 60 Hz timer and sets the first room's state. main_loop runs one logic step per pending
 * timer tick and draws one frame per pass until Esc or an end signal. shut_down closes the music
 * before the sound driver and Allegro, and play_music switches which loaded stream plays.
 */
#include "frame.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "asset_check.h"
#include "draw.h"
#include "end_signals.h"
#include "play_tick.h"
#include "state.h"
#include "story.h"
#include "x_display.h"

static BITMAP* required_bmp(const char* file)
{
    return static_cast<BITMAP*>(require_asset(checked_load_bmp(file, nullptr), file));
}

static SAMPLE* required_wav(const char* file)
{
    return static_cast<SAMPLE*>(require_asset(checked_load_wav(file), file));
}

static FSOUND_STREAM* required_stream(const char* file)
{
    return static_cast<FSOUND_STREAM*>(
        require_asset(FSOUND_Stream_Open(file, FSOUND_LOOP_NORMAL, 0, 0), file));
}

void check_sheets()
{
    // tiles.bmp must split into 4 by 4 cells and icons.bmp into 3 by 3 cells of the same size.
    // Example: a 160 by 160 tiles sheet has 40 by 40 cells, so icons.bmp must be 120 by 120.
    if (tiles_bmp->w % 4 != 0 || tiles_bmp->h % 4 != 0 || icons_bmp->w % 3 != 0 ||
        icons_bmp->h % 3 != 0 || tiles_bmp->w / 4 != icons_bmp->w / 3 ||
        tiles_bmp->h / 4 != icons_bmp->h / 3)
        sheet_error = 1;
}

// A sheet of the wrong shape would draw garbage; the player is told which
// one and the program ends.
[[noreturn]] static void fail_sheets()
{
    // The tiles sheet is reported first, because its cell size is what the icons sheet is measured
    // against.
    if (tiles_bmp->w % 4 != 0 || tiles_bmp->h % 4 != 0)
        fprintf(stderr, "tiles.bmp is %ix%i pixels; it must divide into 4 by 4 cells of one size\n",
                tiles_bmp->w, tiles_bmp->h);
    else
        fprintf(stderr,
                "icons.bmp is %ix%i pixels; it must divide into 3 by 3 cells of %ix%i pixels, "
                "the cell size of tiles.bmp\n",
                icons_bmp->w, icons_bmp->h, tiles_bmp->w / 4, tiles_bmp->h / 4);
    exit(1);
}

void load_data()
{
    game_font = checked_load_bitmap_font("font.bmp", nullptr, nullptr);
    if (!game_font) game_font = font;
    tiles_bmp = required_bmp("tiles.bmp");
    back_buffer = create_bitmap(SCREEN_W, SCREEN_H);
    text_bmp = create_bitmap(100, 10);
    icons_bmp = required_bmp("icons.bmp");
    bg_bmp = required_bmp("bg.bmp");
    hudbg_bmp = required_bmp("hudbg.bmp");
    minimap_bmp = create_bitmap(10, 10);
    overlay_bmp = create_bitmap(400, 400);
    // The peanut picture is optional; has_peanut records whether it loaded.
    if (exists("peanut.bmp")) peanut_bmp = checked_load_bmp("peanut.bmp", nullptr);
    has_peanut = peanut_bmp != nullptr;
    intro_bmp = required_bmp("intro.bmp");
    ground_strip_bmp = required_bmp("ground.bmp");
    title_bmp = required_bmp("title.bmp");
    step_sample = required_wav("step.wav");
    jump_sample = required_wav("jump.wav");
    bonk_sample = required_wav("bonk.wav");
    coin_sample = required_wav("coin.wav");
    button_sample = required_wav("button.wav");
    spiked_sample = required_wav("spiked.wav");
    upgrade_sample = required_wav("upgrade.wav");
    explosion_sample = required_wav("explosion.wav");
    door_sample = required_wav("door.wav");
    // Slots 1, 4 and 5 open the same file as separate streams, so each slot has its own play
    // state.
    static const char* const stream_files[STREAM_COUNT] = {"intro.mp3", "bgm.mp3", "cutscene.mp3",
                                                           "outro.mp3", "bgm.mp3", "bgm.mp3"};
    for (int i = 0; i < STREAM_COUNT; i++) streams[i] = required_stream(stream_files[i]);
    current_stream = 0;
    // The intro stream starts as soon as it is loaded.
    FSOUND_Stream_Play(0, streams[0]);
    // Must come after both sheets are loaded and before tile_w and tile_h are derived from
    // tiles.bmp.
    check_sheets();
    if (sheet_error) fail_sheets();
    tile_w = tiles_bmp->w / 4;
    tile_h = tiles_bmp->h / 4;
    printf("tile: %i %i", tile_w, tile_h);
    // The room picture is 10 by 10 cells at sheet size; draw stretches it to 400 by 400.
    level_bmp = create_bitmap(10 * tile_w, 10 * tile_h);
    for (int i = 0; i < 2; i++) {
        player_bmp[i] = create_bitmap(40, 40);
        npc_bmp[i] = create_bitmap(20, 40);
    }
    // Pim's two frames are cells (3,3) and (2,3) of tiles.bmp, scaled to 40 by 40.
    stretch_blit(tiles_bmp, player_bmp[0], 3 * tile_w, 3 * tile_h, tile_w, tile_h, 0, 0, 40, 40);
    stretch_blit(tiles_bmp, player_bmp[1], 2 * tile_w, 3 * tile_h, tile_w, tile_h, 0, 0, 40, 40);
    // Olo's frames are the right 20-pixel halves of Pim's frames.
    for (int i = 0; i < 2; i++) blit(player_bmp[i], npc_bmp[i], 20, 0, 0, 0, 20, 40);
    popup_bmp = create_bitmap(tile_w, tile_h);
}

void set_starting_state()
{
    entry_side = SIDE_RIGHT;
    entry_start = rand() % 7 + 1;
    // entry_start is 1 to 7, and entry_end runs from entry_start + 1 up to 10 before being clamped
    // to 8. Example: start 7 gives 8 to 10, so always 8.
    entry_end = entry_start + 1 + rand() % (10 - entry_start);
    if (entry_end > 8) entry_end = 8;
    player_x = player_y = 20;
    goal_x = goal_y = 9;
    story_stage = 1;
    cutscene = 1;
    room_x = room_y = 0;
    last_goal_x = 1;
    intro_screen = 1;
}

void timer()
{
    // Runs from Allegro's timer 60 times a second; main_loop consumes tim.
    tim++;
}

// Stops the music before any exit, so that its thread is gone before
// Allegro's own exit handler removes the sound driver under it.
static void close_music_at_exit()
{
    FSOUND_Close();
}

// The full-screen mode, or a window when the screen cannot switch.
static int set_graphics_mode()
{
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, 640, 480, 0, 0) == 0) return 1;
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) == 0) return 1;
    fprintf(stderr, "platform_game: cannot set a 640x480 graphics mode in 32-bit colour: %s\n",
            allegro_error);
    return 0;
}

int start_up(const char* argv0)
{
    if (allegro_init_on_x() != 0) {
        fprintf(stderr, "platform_game: cannot start Allegro: %s\n", allegro_error);
        return 0;
    }
    install_keyboard();
    install_timer();
    install_mouse();
    // Sound is installed before FSOUND_Init, which then uses this driver instead of installing its
    // own.
    install_sound(DIGI_AUTODETECT, MIDI_NONE, argv0);
    srand(time(nullptr));
    if (!set_graphics_mode()) return 0;
    // A full-screen mode is restored by the library's shut-down.
    end_in_order();
    FSOUND_Init(44100, 32, 0);
    atexit(close_music_at_exit);
    load_data();
    // Installed after loading, so the loading time queues no ticks for the loop to catch up.
    install_int_ex(timer, BPS_TO_TIMER(60));
    set_starting_state();
    return 1;
}

void main_loop()
{
    for (;;) {
        if (key[KEY_ESC] || end_signalled()) break;
        clear_to_color(back_buffer, makecol(64, 128, 255));
        // Each pending tick runs exactly one logic step, cutscene or play, so the game advances 60
        // steps a second whatever the draw rate.
        while (tim > 0) {
            if (cutscene)
                cutscene_proc();
            else
                timer_proc();
            tim--;
        }
        draw();
        blit(back_buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    }
}

void shut_down()
{
    FSOUND_Close();
    // Only a font loaded from font.bmp is destroyed, never Allegro's built-in one.
    if (game_font != font) destroy_font(game_font);
    remove_timer();
    remove_sound();
    allegro_exit();
}

void play_music(int index)
{
    // When index equals current_stream, the stop and then play restart that music from its
    // beginning.
    FSOUND_Stream_Stop(streams[current_stream]);
    current_stream = index;
    FSOUND_Stream_Play(0, streams[index]);
}
