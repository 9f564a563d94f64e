// Frames per second of the play view turned towards the village, and the
// cost of one game tick with all 666 balls alive: the real start-up in a
// private Xvfb, then draw() or timer_proc() timed on their own.

#include <cmath>

#include "sorvel.h"
#include "furball_bench_main.h"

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
    return run_furball_benchmarks(argc, argv);
}
