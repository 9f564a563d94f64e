// Minimal frame until the world pass lands: the title picture over the clear
// colour, drawn as the full frame will draw it.
#include "sorvel.h"

#include <alleggl.h>

void draw()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    if (game_state == 1) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, intro);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    glEnable(GL_DEPTH_TEST);
    allegro_gl_flip();
}
