// Frames per second of one furball program at its start pose: the real
// start-up in a private Xvfb, then draw() timed with no tick in between, so
// every frame shows the same world from the same eye. Built once per detail
// column; the furball_fps target runs both side by side.


#include "sorvel.h"
#include "furball_bench_main.h"

static void frame_at_start_pose(benchmark::State& st)
{
    for (auto _ : st) draw();
    st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(frame_at_start_pose)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

int main(int argc, char** argv)
{
    return run_furball_benchmarks(argc, argv);
}
