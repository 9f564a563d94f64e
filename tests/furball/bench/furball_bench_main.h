// The main function of the furball benchmarks: the real start-up in a
// private Xvfb with a silent sound device, then the registered benchmarks in
// the playing view.
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness.h"
#include "sorvel.h"

inline int run_furball_benchmarks(int argc, char** argv)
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
