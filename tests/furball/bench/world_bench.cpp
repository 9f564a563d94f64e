// Time of each world generator on the shipped assets, and of the whole
// start-up generation, in a real GL context (uploads included). Each result
// is released after its iteration so that memory stays flat. The generators'
// console lines are part of what is timed; filter them out of the report
// with grep -v, or use --benchmark_out.
#include <benchmark/benchmark.h>
// gtest before the GL headers (they define X11 names it uses); the window helper needs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "gl_window.h"
#include "sorvel.h"

namespace {

void release(buffer* b)
{
    if (b->in_vbo) {
        glDeleteBuffers(1, &b->vertex_buffer_id);
        glDeleteBuffers(1, &b->color_buffer_id);
    }
    free(b->vertices);
    free(b->colors);
    free(b);
}

void ultimate_model(benchmark::State& st)
{
    for (auto _ : st) release(generate_furball_ultimate(1.0f, ultimate_segments_per_hair, 8));
}
BENCHMARK(ultimate_model)->Unit(benchmark::kMillisecond);

void casual_model(benchmark::State& st)
{
    for (auto _ : st) release(generate_furball_normal(8.0f, casual_points_per_grid_point, 8));
}
BENCHMARK(casual_model)->Unit(benchmark::kMillisecond);

void three_view(benchmark::State& st, const char* front, const char* side, const char* top,
                int density)
{
    int points = 0;
    for (auto _ : st) {
        buffer* b = generate_cloud_triple(front, side, top, density);
        points = b->count;
        release(b);
    }
    st.counters["points"] = points;
}
BENCHMARK_CAPTURE(three_view, tall_tree, "tall_tree.bmp", "tall_tree.bmp", "tall_tree_top.bmp", 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(three_view, fence, "fence_side.bmp", "fence_side.bmp", "fence_top.bmp", 3)
    ->Unit(benchmark::kMillisecond);

void two_view(benchmark::State& st, const char* front, const char* side)
{
    int points = 0;
    for (auto _ : st) {
        buffer* b = generate_cloud_double(front, side, 1);
        points = b->count;
        release(b);
    }
    st.counters["points"] = points;
}
BENCHMARK_CAPTURE(two_view, withered_bush, "small_bush_left.bmp", "small_bush_front.bmp")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(two_view, cactus, "cactus_front.bmp", "cactus_side.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(two_view, stick, "stick_front.bmp", "stick_side.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(two_view, hut, "hut_front.bmp", "hut_side.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(two_view, church, "church_front.bmp", "church_side.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(two_view, brickhouse, "brickhouse_front.bmp", "brickhouse_side.bmp")
    ->Unit(benchmark::kMillisecond);

void lathe(benchmark::State& st, const char* file)
{
    int points = 0;
    for (auto _ : st) {
        buffer* b = generate_cloud_single(file, 1);
        points = b->count;
        release(b);
    }
    st.counters["points"] = points;
}
BENCHMARK_CAPTURE(lathe, palm, "palm.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lathe, pine, "pine.bmp")->Unit(benchmark::kMillisecond);

void world_map(benchmark::State& st)
{
    for (auto _ : st) {
        num_ents = 0;
        buffer* b = generate_world_map("grassmap.bmp", "grassheight.bmp", "entitymap.bmp",
                                       blades_per_texel);
        release(b);
        destroy_bitmap(ground_bmp);
    }
    ground_bmp = nullptr;
    st.counters["instances"] = num_ents;
}
BENCHMARK(world_map)->Unit(benchmark::kMillisecond);

// The whole generation as start-up runs it (what it allocates is kept, as
// in the game, so only a few rounds are run).
void whole_generate_stuff(benchmark::State& st)
{
    for (auto _ : st) {
        num_ents = 0;
        generate_stuff();
    }
}
BENCHMARK(whole_generate_stuff)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (!open_gl_window_once() || chdir(game_asset_dir("furball").c_str()) != 0) {
        fprintf(stderr, "world benchmark: no GL window or no asset directory\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
