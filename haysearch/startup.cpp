#include <allegro.h>
#include <alleggl.h>
#include <SOIL/SOIL.h>

#include "asset_check.h"
#include "haysearch.h"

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
