#include <allegro.h>
#include <alleggl.h>

#include <cmath>

#include "haysearch.h"

enum { recolor_per_frame = 100 };

// Turns the heap green a hundred colour entries a frame; OpenGL reads the
// colours from client memory, so each frame shows the change at once.
static void recolor_step()
{
    for (int n = 0; n < recolor_per_frame && recolor_index < straw_count; n++) {
        float* c = straw_colors[recolor_index];
        float red = c[0], green = c[1], blue = c[2];
        c[0] = blue;
        c[1] = red;
        c[2] = float(green * 0.5);
        recolor_index++;
    }
    if (recolor_index == straw_count) won = 2;
}

static double degrees(float radians)
{
    return radians * 180 / M_PI;
}

static void vertex(const float* p)
{
    glVertex3f(p[0], p[1], p[2]);
}

// A textured quad with picture row 0 along the edge from the first corner to
// the second.
static void textured_quad(const float* a, const float* b, const float* c, const float* d)
{
    glTexCoord2f(0, 0);
    vertex(a);
    glTexCoord2f(1, 0);
    vertex(b);
    glTexCoord2f(1, 1);
    vertex(c);
    glTexCoord2f(0, 1);
    vertex(d);
}

// A picture over the window between the heights top and bottom (normalised
// device coordinates), in the current colour.
static void draw_picture(unsigned int texture, float top, float bottom)
{
    const float a[3] = {-1, top, 0}, b[3] = {1, top, 0}, c[3] = {1, bottom, 0},
                d[3] = {-1, bottom, 0};
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    textured_quad(a, b, c, d);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

static void draw_crosshair()
{
    double cx = (mouse_x - 320) / 320.0, cy = (240 - mouse_y) / 240.0;
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex2f(float(cx - 0.04), float(cy - 0.04));
    glColor3f(0, 1, 0);
    glVertex2f(float(cx + 0.04), float(cy + 0.04));
    glColor3f(0, 0, 1);
    glVertex2f(float(cx + 0.04), float(cy - 0.04));
    glColor3f(1, 1, 0);
    glVertex2f(float(cx - 0.04), float(cy + 0.04));
    glEnd();
}

void draw()
{
    if (won == 1) recolor_step();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glPushMatrix();
    glFrustum(-4.0 / 3, 4.0 / 3, -1, 1, 1, 8000);

    glMatrixMode(GL_MODELVIEW);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    glRotatef(float(degrees(lookx)), 1, 0, 0);
    glRotatef(float(degrees(looky) + 90), 0, 1, 0);
    glRotatef(float(degrees(lookz)), 0, 0, 1);
    glTranslatef(-playerx, -playery, -playerz);

    if (mouse_b) launch_shot(mouse_x, mouse_y);

    glColor3f(1, 1, 1);
    glBegin(GL_POINTS);
    vertex(shot_pos);
    glEnd();

    draw_world();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPointSize(3);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);

    // The overlay keeps the depth test on and takes the colour the crosshair
    // left (yellow), so the pictures show without their blue component.
    draw_crosshair();
    if (in_intro) draw_picture(intro_tex, 1, -1);
    if (won) draw_picture(outro_tex, 1, 0.5f);

    allegro_gl_flip();
}

// The four walls of the fence, each from its bottom start to its bottom end.
static const float fence_walls[4][2][3] = {
    {{0, 0, 0}, {0, 0, 200}},
    {{0, 0, 200}, {200, 0, 200}},
    {{200, 0, 200}, {200, 0, 0}},
    {{200, 0, 0}, {0, 0, 0}},
};

void draw_world()
{
    glColor3f(0.8f, 0.7f, 0.1f);
    glBegin(GL_QUADS);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, 200);
    glVertex3f(200, 0, 200);
    glVertex3f(200, 0, 0);
    glEnd();

    glColor3f(0, 0, 0);
    glBegin(GL_LINES);
    for (const cloud& c : clouds) {
        vertex(c.hang);
        vertex(c.top);
    }
    glEnd();

    if (!in_intro && !won) {
        glColor3f(0, 0, 1);
        glBegin(GL_LINES);
        vertex(target[0]);
        vertex(target[1]);
        glEnd();
    }

    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, cloud_tex);
    glBegin(GL_QUADS);
    for (const cloud& c : clouds) textured_quad(c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
    glEnd();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fence_tex);
    glBegin(GL_QUADS);
    for (const auto& w : fence_walls) {
        const float* start = w[0];
        const float* end = w[1];
        const float top_end[3] = {end[0], 40, end[2]}, top_start[3] = {start[0], 40, start[2]};
        textured_quad(start, end, top_end, top_start);
    }
    glEnd();

    glDisable(GL_TEXTURE_2D);
    glLineWidth(5);
    glDrawArrays(GL_LINES, 0, drawn_vertex_count);
}

void launch_shot(int mx, int my)
{
    const float quarter_pi = 0.7853982f;
    const float horizontal = 1.3333f;
    double t = tan(quarter_pi);
    double d[3] = {10 * horizontal * t * (mx / 320.0 - 1), 10 * t * (1 - my / 240.0), -10};
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // World axes by the transpose of the rotation; the translation turned the
    // same way is minus the eye position.
    for (int i = 0; i < 3; i++) {
        const float* axis = m + 4 * i;
        shot_vel[i] = float(axis[0] * d[0] + axis[1] * d[1] + axis[2] * d[2]);
        double back = double(axis[0]) * m[12] + double(axis[1]) * m[13] + double(axis[2]) * m[14];
        shot_pos[i] = float(shot_vel[i] - back);
    }
}
