#include <allegro.h>
#include <alleggl.h>
#include <SOIL/SOIL.h>

#include <cstdlib>
#include <ctime>

#include "asset_check.h"
#include "fsound.h"
#include "haysearch.h"
#include "x_display.h"

int open_game_window()
{
    install_allegro_gl();
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_Z_DEPTH, 24);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    // Suggested, not required: AllegroGL then picks the nearest mode.
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_Z_DEPTH | AGL_WINDOWED | AGL_DOUBLEBUFFER);
    return set_gfx_mode(GFX_OPENGL, 640, 480, 0, 0);
}

void set_fixed_gl_state()
{
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glCullFace(GL_FRONT_AND_BACK);
    glDisable(GL_CULL_FACE);
    glLineWidth(5);
}

void set_world_arrays()
{
    glClearColor(0.4f, 0.6f, 0.8f, 0);
    // Client memory: a recoloured entry shows in the next frame, no upload.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, straw_verts);
    glColorPointer(3, GL_FLOAT, 0, straw_colors);
}

static unsigned int load_texture(const char* name, unsigned int flags)
{
    return require_texture(
        checked_load_texture(name, SOIL_LOAD_RGBA, SOIL_CREATE_NEW_ID, flags), name);
}

void load_textures()
{
    // Only the fence is flipped: its walls put texture row 0 along the bottom.
    fence_tex = load_texture(
        "fencea.tga", SOIL_FLAG_POWER_OF_TWO | SOIL_FLAG_TEXTURE_REPEATS | SOIL_FLAG_INVERT_Y);
    cloud_tex = load_texture("clouda.tga", SOIL_FLAG_POWER_OF_TWO | SOIL_FLAG_TEXTURE_REPEATS);
    intro_tex = load_texture("introa.tga", SOIL_FLAG_POWER_OF_TWO | SOIL_FLAG_TEXTURE_REPEATS);
    outro_tex = load_texture("outroa.tga", SOIL_FLAG_POWER_OF_TWO | SOIL_FLAG_TEXTURE_REPEATS);
}

void set_alpha_blending()
{
    // Only fully opaque texels pass; untextured geometry has alpha 1.
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_EQUAL, 1.0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// A missing or unplayable music file ends start-up with a message naming it.
static FSOUND_STREAM* open_music(const char* name)
{
    return static_cast<FSOUND_STREAM*>(
        require_asset(FSOUND_Stream_Open(name, FSOUND_LOOP_NORMAL, 0, 0), name));
}

static int mode_failure()
{
    allegro_message("Error setting OpenGL graphics mode:\n%s\nAllegro GL error : %s\n",
                    allegro_error, allegro_gl_error);
    return -1;
}

int haysearch_start()
{
    // Without an X display allegro_init fails and setting the mode would
    // crash; that is the mode failure too.
    if (allegro_init_on_x() != 0) return mode_failure();
    if (open_game_window() < 0) return mode_failure();

    FSOUND_Init(44100, 32, 0);
    theme_stream = open_music("theme.mp3");
    intro_stream = open_music("intro.mp3");
    outro_stream = open_music("outro.mp3");
    FSOUND_Stream_Play(0, intro_stream);

    install_keyboard();
    install_timer();
    install_mouse();

    set_fixed_gl_state();

    // Ticks are counted from here on, also while the world is built.
    install_int_ex(timer, BPS_TO_TIMER(30));
    srand(time(NULL));
    glEnable(GL_TEXTURE_2D);
    generate_world();
    set_world_arrays();
    load_textures();
    set_alpha_blending();

    playerx = 20;
    playerz = 20;
    looky = 0.7853982f;
    return 0;
}
