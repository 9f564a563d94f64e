// Frames per second of one furball program at its start pose: the real
// start-up in a private Xvfb, then draw() timed with no tick in between, so
// every frame shows the same world from the same eye. Built once per detail
// column; the furball_fps target runs both side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "harness.h"
#include "sorvel.h"

static void frame_at_start_pose(benchmark::State& st)
{
    for (auto _ : st) draw();
    st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(frame_at_start_pose)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

int main(int argc, char** argv)
{
    xvfb x = start_xvfb();
    std::string home = make_silent_home(make_temp_dir("furball_bench_home"));
    setenv("HOME", home.c_str(), 1);
    if (chdir(game_asset_dir("furball").c_str()) != 0 || furball_start(argv) != 0) {
        fprintf(stderr, "furball start-up failed\n");
        return 1;
    }
    game_state = 2;  // the playing view: world, crosshair and counter
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Allegro lets go of the display before the server goes.
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_exit();
    stop_xvfb(x);
    remove_tree(home);
    return 0;
}
