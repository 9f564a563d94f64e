// haysearch_game: start-up, the fixed-step main loop and the exit.
#include <allegro.h>
#include <alleggl.h>

#include <cstdlib>
#include <ctime>

#include "asset_check.h"
#include "fsound.h"
#include "haysearch.h"
#include "x_display.h"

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

int main()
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

    for (;;) {
        while (tim > 0) {
            timer_proc();
            tim--;
        }
        draw();
        if (key[KEY_ESC]) break;
    }
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return 0;
}
END_OF_MAIN()
