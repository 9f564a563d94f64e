// Costs of the work the main loop repeats: one room generated, one frame
// composed into the back buffer (memory bitmaps, no display). The generator
// writes its progress lines to stdout; send those away and the report to
// stderr:  platformer_bench --benchmark_out=/dev/stderr
//          --benchmark_out_format=console > /dev/null
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

#include "draw.h"
#include "generator.h"
#include "state.h"

static void set_up()
{
    static bool done = false;
    if (done) return;
    done = true;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    tile_w = tile_h = 16;
    BITMAP** pictures[] = {&tiles_bmp, &icons_bmp, &bg_bmp, &hudbg_bmp, &intro_bmp, &ground_strip_bmp};
    for (BITMAP** b : pictures) *b = create_bitmap(64, 64);
    back_buffer = create_bitmap(640, 480);
    level_bmp = create_bitmap(160, 160);
    text_bmp = create_bitmap(100, 10);
    minimap_bmp = create_bitmap(10, 10);
    overlay_bmp = create_bitmap(400, 400);
    popup_bmp = create_bitmap(16, 16);
    for (int i = 0; i < 2; i++) player_bmp[i] = create_bitmap(40, 40), npc_bmp[i] = create_bitmap(20, 40);
    game_font = font;
    story_stage = 1;
    room_x = room_y = 4;
    goal_x = goal_y = 9;
    entry_side = 1, entry_start = 2, entry_end = 5;
}

static void generate_room(benchmark::State& state)
{
    set_up();
    srand(1);
    for (auto _ : state) generate_level(int(state.range(0)));
}
BENCHMARK(generate_room)->Arg(8)->Arg(30)->Arg(61);

static void draw_play_frame(benchmark::State& state)
{
    set_up();
    srand(1);
    generate_level(20);
    for (auto _ : state) draw();
}
BENCHMARK(draw_play_frame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
