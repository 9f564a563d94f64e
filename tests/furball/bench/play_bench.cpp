// Frames per second of the play view turned towards the village, and the
// cost of one game tick with all 666 balls alive: the real start-up in a
// private Xvfb, then draw() or timer_proc() timed on their own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "harness.h"
#include "sorvel.h"

// The heading from the eye to the middle of the houses and churches.
static float village_heading()
{
    float sx = 0, sz = 0;
    int n = 0;
    for (int i = 0; i < num_ents; i++) {
        const ent& e = ents[i];
        if (e.model != hut && e.model != church && e.model != brickhouse) continue;
        sx += e.x;
        sz += e.z;
        n++;
    }
    return n ? atan2f(sz / n - playerz, sx / n - playerx) : start_heading;
}

static void frame_towards_village(benchmark::State& st)
{
    looky = village_heading();
    for (auto _ : st) draw();
    st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
    looky = start_heading;
}
BENCHMARK(frame_towards_village)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

static void tick_with_666_living_balls(benchmark::State& st)
{
    for (ball* b : ballz) b->alive = 1;
    for (auto _ : st) timer_proc();
}
BENCHMARK(tick_with_666_living_balls)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    xvfb x = start_xvfb();
    std::string home = make_silent_home(make_temp_dir("furball_play_bench_home"));
    setenv("HOME", home.c_str(), 1);
    if (chdir(game_asset_dir("furball").c_str()) != 0 || furball_start(argv) != 0) {
        fprintf(stderr, "furball start-up failed\n");
        return 1;
    }
    game_state = 2;  // the playing view: world, crosshair and counter
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    stop_xvfb(x);
    remove_tree(home);
    return 0;
}
