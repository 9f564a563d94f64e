/*
 * Starts the program and runs it: furball_start sets up Allegro and an OpenGL window, fixes the GL
 * state, builds the world, loads pictures and sounds and starts the music. main_loop then
 * alternates game ticks and frames until Esc or an end signal. The timer callback only counts
 * pending ticks in tim, and the loop drains that count through timer_proc before each draw, so the
 * game advances 30 ticks a second however fast frames are drawn. The globals are the game, camera
 * and sound state that the tick writes and the frame reads.
 */
#include "sorvel.h"

#include <alleggl.h>
#include <SOIL/SOIL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "asset_check.h"
#include "end_signals.h"
#include "esc_key.h"
#include "x_display.h"

std::atomic<int> tim{0};

int game_state = 1;
int state = 2;
int whistle_timeout = 100;
int talking = 1;
int talk_counter = 100;
float playerx, playery, playerz;
float lookx, looky, lookz;
float lookf;
int mx, my;

GLuint intro, outro, numbers;
SAMPLE* music;
SAMPLE* youknow;
SAMPLE* shot;
SAMPLE* slash;
SAMPLE* whistle;
SAMPLE* die[8];
SAMPLE* furtalk[8];

// Worked for 640 x 480: (240 - 320) * (pi/2) / 320 = -pi/8, about -0.3927 radians. That is the
// pitch the tick computes with the pointer held on the middle row.
float start_pitch(int screen_w, int screen_h)
{
    return (screen_h / 2 - screen_w / 2) * (M_PI / 2) / (screen_w * 0.5);
}

void timer()
{
    // Runs on Allegro's timer thread, so it does nothing but the atomic increment.
    tim++;
}

void generate_stuff()
{
    // The segment count must equal the one draw_furball_ultimate walks, since it indexes the
    // model's vertices two per segment per hair.
    ultimate_furball = generate_furball_ultimate(1.0f, ultimate_segments_per_hair, 8);
    casual_furball = generate_furball_normal(8.0f, casual_points_per_grid_point, 8);
    generate_scenery_models();
    grass = generate_world_map("grassmap.bmp", "grassheight.bmp", "entitymap.bmp", blades_per_texel);
    create_ballz();
}

void set_fixed_gl_state()
{
    // The same colour as the clear colour set later in start-up, so fogged geometry fades into the
    // background.
    static const GLfloat fog_colour[4] = {1.0f, 0.8f, 0.4f, 0.0f};
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glCullFace(GL_FRONT_AND_BACK);
    glDisable(GL_CULL_FACE);
    glLineWidth(12.0f);
    glPointSize(26.0f);
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_FOG_HINT, GL_FASTEST);
    glEnable(GL_FOG);
    glFogf(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, fog_start);
    glFogf(GL_FOG_END, fog_end);
    glFogfv(GL_FOG_COLOR, fog_colour);
    // Vertex and colour arrays stay enabled for the whole run; nothing here disables them.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
}

static GLuint load_picture(const char* name)
{
    return require_texture(checked_load_texture(name, SOIL_LOAD_RGBA, SOIL_CREATE_NEW_ID,
                                                SOIL_FLAG_POWER_OF_TWO | SOIL_FLAG_TEXTURE_REPEATS),
                           name);
}

static SAMPLE* load_required_sample(const char* name)
{
    return static_cast<SAMPLE*>(require_asset(checked_load_wav(name), name));
}

void load_frame_assets()
{
    intro = load_picture("start.tga");
    outro = load_picture("finish.tga");
    numbers = load_picture("nums.tga");

    youknow = load_required_sample("youknow.wav");
    slash = load_required_sample("slash.wav");
    music = load_required_sample("theme.wav");
    shot = load_required_sample("shoot.wav");
    whistle = load_required_sample("whistle.wav");
    for (int n = 1; n <= 8; n++) {
        char name[32];
        snprintf(name, sizeof name, "fur%i.wav", n);
        printf("Loading %s\n", name);
        furtalk[n - 1] = load_required_sample(name);
        snprintf(name, sizeof name, "die%i.wav", n);
        printf("Loading %s\n", name);
        die[n - 1] = load_required_sample(name);
    }
}

void main_loop()
{
    end_in_order();
    for (;;) {
        // Several ticks run before one frame when drawing falls behind; none run when frames come
        // faster than the timer.
        while (tim > 0) {
            timer_proc();
            tim--;
        }
        draw();
        if (GetAsyncKeyState(VK_ESCAPE) || end_signalled()) return;
    }
}

static int report_mode_failure()
{
    allegro_message("Error setting OpenGL graphics mode:\n%s\nAllegro GL error : %s\n", allegro_error,
                    allegro_gl_error);
    return -1;
}

int furball_start(char** argv)
{
    // Without an X display allegro_init fails and setting the mode would
    // crash; that is the mode failure too.
    if (allegro_init_on_x() != 0) return report_mode_failure();
    // These settings must be made before set_gfx_mode, which reads them; AGL_SUGGEST marks them as
    // preferences rather than requirements.
    install_allegro_gl();
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_Z_DEPTH, 24);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_DOUBLEBUFFER | AGL_Z_DEPTH | AGL_WINDOWED);
    if (set_gfx_mode(GFX_OPENGL, 640, 480, 0, 0) < 0) return report_mode_failure();

    install_keyboard();
    install_timer();
    install_mouse();
    install_sound(DIGI_AUTODETECT, MIDI_NONE, argv[0]);

    set_fixed_gl_state();
    install_int_ex(timer, BPS_TO_TIMER(30));
    // Seeded before generate_stuff so the random offsets of the world differ between runs.
    srand(time(NULL));
    glEnable(GL_TEXTURE_2D);
    generate_stuff();

    glClearColor(1.0f, 0.8f, 0.4f, 0.0f);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.3f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Reading the mickeys here discards motion gathered during start-up, so the first tick's turn
    // starts from zero.
    get_mouse_mickeys(&mx, &my);
    load_frame_assets();

    playerx = 150;
    playery = 10;
    playerz = 150;
    lookx = start_pitch(SCREEN_W, SCREEN_H);
    looky = start_heading;
    lookz = 0;

    // Loop flag 1: the theme repeats until the program ends.
    play_sample(music, 255, 128, 1000, 1);
    return 0;
}

int furball_main(int, char** argv)
{
    if (furball_start(argv) != 0) return -1;
    main_loop();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return 0;
}
