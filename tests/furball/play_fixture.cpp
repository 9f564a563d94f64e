// gtest before the module: X11's macros (None, Bool) break it otherwise.
#include <gtest/gtest.h>

#include "play_fixture.h"

#include <cstdlib>
#include <vector>

#include "harness.h"

const char* const play_window_title = "furball play test";
std::string play_display;

// Allegro 16-bit samples are unsigned, so 0x8000 is the midpoint and the 64 mono samples at 44100
// Hz are silence.
static SAMPLE* silent_sample()
{
    SAMPLE* s = create_sample(16, 0, 44100, 64);
    for (int i = 0; i < 64; i++) static_cast<unsigned short*>(s->data)[i] = 0x8000;
    return s;
}

void open_play_window()
{
    // Every fixture's SetUp calls this; the flag is set before any ASSERT, so a failed start-up is
    // not retried in later tests.
    static bool open = false;
    if (open) return;
    open = true;
    // The server lives for the whole process; its display is kept for screenshots and window
    // lookups.
    static xvfb server = start_xvfb();
    play_display = server.display;
    // Registered before Allegro's own exit handler, so it runs after it.
    atexit([] { stop_xvfb(server); });
    ASSERT_EQ(allegro_init(), 0);
    install_allegro_gl();
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_Z_DEPTH, 24);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_DOUBLEBUFFER | AGL_Z_DEPTH | AGL_WINDOWED);
    set_window_title(play_window_title);
    ASSERT_EQ(set_gfx_mode(GFX_OPENGL, 640, 480, 0, 0), 0) << allegro_error;
    // Needs the context that set_gfx_mode just made current.
    set_fixed_gl_state();
    // The rest of the start-up state the frame relies on.
    glClearColor(1.0f, 0.8f, 0.4f, 0.0f);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.3f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // All sample globals share one silent sample, so the sounds the game plays stay quiet.
    youknow = shot = slash = whistle = music = silent_sample();
    for (int i = 0; i < 8; i++) die[i] = furtalk[i] = silent_sample();
    grass = make_model(0, GL_LINES);
    ground_bmp = create_bitmap(4, 4);
    clear_to_color(ground_bmp, makecol(0, 200, 0));
}

buffer* make_model(int count, int primitive)
{
    buffer* b = static_cast<buffer*>(calloc(1, sizeof(buffer)));
    // count + 1 entries keep the allocation non-empty for count 0, and calloc puts every vertex at
    // the origin.
    b->vertices = static_cast<float(*)[3]>(calloc(count + 1, sizeof(float[3])));
    b->colors = static_cast<float(*)[3]>(calloc(count + 1, sizeof(float[3])));
    for (int i = 0; i < count; i++) {
        b->colors[i][0] = 1;
        b->colors[i][1] = 0.5f;
        b->colors[i][2] = 0.25f;
    }
    b->count = count;
    b->primitive = primitive;
    return b;
}

void place_ball(ball* b, float x, float y, float z)
{
    b->x = x;
    b->y = y;
    b->z = z;
    for (auto& t : b->trail) {
        t[0] = x;
        t[1] = y;
        t[2] = z;
    }
    b->alive = 1;
    b->bleed_timer = 0;
}

ball* park_balls()
{
    static buffer* model = make_model(8, GL_POINTS);
    for (ball*& b : ballz) {
        // Only empty slots get a new ball. Every ball is then reset, and phase 1000 with phase
        // speed 0 never reaches 0, so parked balls draw nothing.
        if (!b) b = spawn_furball(0, 0, 0, model, 8, 0, 1, 1, 1);
        place_ball(b, 1990, 10, 1990);
        b->heading = 0;
        b->speed = 0;
        b->hop_height = 0;
        b->phase = 1000;
        b->phase_speed = 0;
        b->scale = 0.25f;
        b->ultimate = 0;
        b->model = model;
    }
    return ballz[0];
}

int nth_rand(unsigned seed, int n)
{
    // Reseeds and skips n values on every call, so the cost grows with n.
    srand(seed);
    for (int i = 0; i < n; i++) rand();
    return rand();
}

// Records the first window + 4 values after srand(seed), reruns fn from the same seed, then finds
// the first offset where the next four values match. For example, fn taking 8 draws gives 8.
// Returns -1 past 12000 draws.
int draws_taken(unsigned seed, const std::function<void()>& fn)
{
    const int window = 12000;
    srand(seed);
    // Four extra entries keep ref[k + 3] in range for the last offset.
    std::vector<int> ref(window + 4);
    for (int& r : ref) r = rand();
    srand(seed);
    fn();
    int next[4];
    for (int& r : next) r = rand();
    for (int k = 0; k < window; k++)
        if (ref[k] == next[0] && ref[k + 1] == next[1] && ref[k + 2] == next[2] &&
            ref[k + 3] == next[3])
            return k;
    return -1;
}
