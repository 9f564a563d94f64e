// Frame-time probe: the game's own frame loop (ticks at 30 Hz, one draw per
// pass) in a private Xvfb with the generated textures, a few seconds in the
// intro and a few walking over the heap; prints frames per second.
#include <GL/gl.h>
#include <allegro.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "harness.h"
#include "haysearch.h"

static double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

static void run_for(const char* phase, double seconds)
{
    int frames = 0;
    double start = now(), worst = 0;
    while (now() - start < seconds) {
        double t = now();
        while (tim > 0) {
            timer_proc();
            tim--;
        }
        draw();
        frames++;
        if (now() - t > worst) worst = now() - t;
    }
    double elapsed = now() - start;
    printf("%s: %d frames in %.2f s: %.1f frames per second, slowest frame %.1f ms\n", phase,
           frames, elapsed, frames / elapsed, worst * 1000);
}

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? atof(argv[1]) : 4;
    xvfb x = start_xvfb();
    if (chdir(game_asset_dir("haysearch").c_str()) != 0 || allegro_init() != 0 ||
        open_game_window() < 0) {
        fprintf(stderr, "frame probe: cannot open the game window\n");
        return 1;
    }
    install_timer();
    set_fixed_gl_state();
    install_int_ex(timer, BPS_TO_TIMER(30));
    srand(1);
    glEnable(GL_TEXTURE_2D);
    generate_world();
    set_world_arrays();
    load_textures();
    set_alpha_blending();
    playerx = playerz = 20;
    looky = 0.7853982f;

    run_for("intro", seconds);
    in_intro = 0;
    key[KEY_UP] = 1;  // walking into the heap
    run_for("play, walking", seconds);
    won = 1;
    run_for("win, recolouring", seconds);
    allegro_exit();
    stop_xvfb(x);
    return 0;
}
