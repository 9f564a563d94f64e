// One frame: the end-of-game test, the camera, the sky band, the world pass
// and the 2D layer of the screen state.
#include "sorvel.h"

#include <alleggl.h>

#include <cmath>
#include <cstdio>

// Scans all balls each frame; the count decides the end of the game, the talk switch and the
// counter.
static int living_balls()
{
    int living = 0;
    for (ball* b : ballz)
        if (b->alive) living++;
    return living;
}

static void draw_sky()
{
    glPushMatrix();
    glLoadIdentity();
    // With both matrices reset, the bands are in screen coordinates, and this shift moves them up
    // or down with the pitch, so the horizon follows the view.
    glTranslatef(0, sin(1.333 * lookx), 0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Three bands from the horizon colour down to black, each top edge first.
    static const float bands[3][2][4] = {
        {{0.5f, 1.0f, 0.8f, 0.4f}, {0.2f, 1.0f, 0.85f, 0.6f}},
        {{0.2f, 1.0f, 0.85f, 0.6f}, {0.0f, 1.0f, 0.9f, 0.8f}},
        {{0.0f, 1.0f, 0.9f, 0.8f}, {-1.0f, 0.0f, 0.0f, 0.0f}},
    };
    glBegin(GL_QUADS);
    // Each entry holds a height followed by a colour. A band is a screen-wide quad from its top
    // height down to its bottom one, e.g. the first runs from y 0.5 to 0.2.
    for (const auto& band : bands) {
        const float* top = band[0];
        const float* bottom = band[1];
        glColor3fv(top + 1);
        glVertex2f(-1, top[0]);
        glVertex2f(1, top[0]);
        glColor3fv(bottom + 1);
        glVertex2f(1, bottom[0]);
        glVertex2f(-1, bottom[0]);
    }
    glEnd();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Leaves the projection matrix current; draw_tree switches back to the modelview before the
    // scenery.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

static void draw_picture(GLuint texture)
{
    // A screen-filling quad: after the world pass both matrices are identity, so -1..1 covers the
    // window.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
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

// Seven glyph quads, 0.12 wide at a pitch of 0.1, so each overlaps the next.
static void draw_counter(const int glyphs[7])
{
    // About one eleventh: the strip holds eleven glyphs, so glyph g samples u from g/11 to
    // (g+1)/11, and the colon (10) from 0.909 to 1.0.
    const float glyph_width = 0.090909f;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, numbers);
    glBegin(GL_QUADS);
    float x0 = -1;
    for (int k = 0; k < 7; k++) {
        const float x1 = x0 + 0.12f;
        const int g = glyphs[k];
        glTexCoord2f(g * glyph_width, 1);
        glVertex2f(x0, 1.0f);
        glTexCoord2f((g + 1) * glyph_width, 1);
        glVertex2f(x1, 1.0f);
        glTexCoord2f((g + 1) * glyph_width, 0);
        glVertex2f(x1, 0.9f);
        glTexCoord2f(g * glyph_width, 0);
        glVertex2f(x0, 0.9f);
        x0 += 0.1f;
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// The counter "%03i:%03i" as glyph indices: digits 0 to 9, the colon 10.
void counter_glyphs(int living, int glyphs[7])
{
    char text[16];
    snprintf(text, sizeof text, "%03i:%03i", living, ball_count);
    // ':' follows '9' in the character codes, so subtracting '0' gives 10. For 42 living of 150,
    // "042:150" becomes 0, 4, 2, 10, 1, 5, 0.
    for (int k = 0; k < 7; k++) glyphs[k] = text[k] - '0';
}

void draw()
{
    const int living = living_balls();
    // Y or the last ball shot ends the game and silences the talk; 99 or fewer living also silence
    // it without ending the game.
    if (key[KEY_Y] || living == 0) {
        game_state = 3;
        talking = 0;
    } else if (living <= 99) {
        talking = 0;
    }
    int glyphs[7];
    counter_glyphs(living, glyphs);

    glMatrixMode(GL_PROJECTION);
    // The identity is loaded before the push, so popping after the world pass leaves both matrices
    // as identity for the 2D layer.
    glLoadIdentity();
    glPushMatrix();
    glFrustum(-4.0 / 3, 4.0 / 3, -1, 1, 1, far_plane);
    glMatrixMode(GL_MODELVIEW);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    // Pitch, then heading turned by a quarter turn, then roll, then the eye's position moved to
    // the origin.
    glRotatef(lookx * 180 / M_PI, 1, 0, 0);
    glRotatef(looky * 180 / M_PI + 90, 0, 1, 0);
    glRotatef(lookz * 180 / M_PI, 0, 0, 1);
    glTranslatef(-playerx, -playery, -playerz);
    draw_sky();

    glColor3f(1, 1, 1);
    draw_tree();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The first frame drew its sky and world with the start-up texturing still on.
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glPointSize(3.0f);
    glDisable(GL_DEPTH_TEST);
    // While playing, a centred point is drawn as the crosshair, with the counter; otherwise the
    // title or finish picture covers the screen.
    if (game_state == 2) {
        glColor4f(1, 1, 1, 1);
        glBegin(GL_POINTS);
        glVertex2f(0, 0);
        glEnd();
        draw_counter(glyphs);
    } else if (game_state == 1) {
        draw_picture(intro);
    } else {
        draw_picture(outro);
    }
    glEnable(GL_DEPTH_TEST);
    allegro_gl_flip();
}

static bool within_cull(float dx, float dy, float dz)
{
    // Squared distances avoid a square root; cull_distance_sq is fog_end squared, so things drop
    // out where the fog hides them fully.
    return dx * dx + dy * dy + dz * dz < cull_distance_sq;
}

// One quad per pixel of the ground map, culled by its corner, with a darker
// checkerboard; the width scales both axes.
static void draw_ground()
{
    const int w = ground_bmp->w, h = ground_bmp->h;
    // Both axes use the width: a 256-wide map gives cells of 7.8125 units and ground 2000 units
    // wide, while a taller map reaches past 2000 in z.
    const float cell = 2000.0f / w;
    glBegin(GL_QUADS);
    for (int i = 0; i < w; i++) {
        const float gx = i * 2000.0f / w;
        for (int j = 0; j < h; j++) {
            const float gz = j * 2000.0f / w;
            if (!within_cull(gx - playerx, 0, gz - playerz)) continue;
            const int c = getpixel(ground_bmp, i, j);
            const float shade = (i + j) % 2 ? 0.8f : 1.0f;
            glColor3f(getr(c) / 256.0f * shade, getg(c) / 256.0f * shade, getb(c) / 256.0f * shade);
            glVertex3f(gx, 0, gz);
            glVertex3f(gx, 0, gz + cell);
            glVertex3f(gx + cell, 0, gz + cell);
            glVertex3f(gx + cell, 0, gz);
        }
    }
    glEnd();
}

void draw_tree()
{
    draw_ground();
    glMatrixMode(GL_MODELVIEW);
    draw_ents();
    // The grass is drawn untransformed: at the origin, unit scale, no turn.
    draw_buffer_ex(grass, 0, 0, 0, 1, 1, 1, 1.0f, 0);
    draw_ballz();
    draw_blood(blood, blood_particles);
}

void draw_ents()
{
    for (int i = 0; i < num_ents; i++) {
        const ent& e = ents[i];
        // Only horizontal distance counts. The subtracted 1024 * scale² is (32 * scale)², so at
        // full detail a scale-10 model still draws up to about 2025 units away.
        const float dx = e.x - playerx, dz = e.z - playerz;
        // Big scenery keeps showing a little beyond the cull distance.
        if (dx * dx + dz * dz - 1024 * e.scale * e.scale < cull_distance_sq)
            draw_buffer_ex(e.model, e.x, e.y, e.z, e.scale, e.scale, e.scale, 1.0f, e.angle);
    }
}

void draw_ballz()
{
    for (ball* b : ballz) draw_furball(b);
    // draw_furball_ultimate sets the line width per ball from its distance, so the width is reset
    // once all balls are drawn.
    glLineWidth(line_width_after_balls);
}

void draw_furball(ball* b)
{
    // The cull uses full 3D distance. Dead balls skip the body and eyes but still show their
    // particles while bleed_timer is nonzero.
    if (!within_cull(b->x - playerx, b->y - playery, b->z - playerz)) return;
    if (b->alive) {
        if (b->ultimate != 0)
            draw_furball_ultimate(b);
        else
            draw_furball_normal(b);
        draw_eyes(b);
    }
    if (b->bleed_timer) draw_blood(b->particles, blood_particles);
}

// The body stands at the previous tick's height, stretched by how far it
// moved vertically since.
void draw_furball_normal(ball* b)
{
    // A vertical move of 5 gives 1 + 0.5 * 0.5 = 1.25; from about 14.14 units the stretch is held
    // at 3.
    const float dy = b->y - b->trail[1][1];
    float stretch = 1 + (0.1f * fabsf(dy)) * (0.1f * fabsf(dy));
    if (stretch > 3) stretch = 3;
    draw_buffer_ex(b->mesh, b->x, b->trail[1][1], b->z, b->scale, b->scale * stretch, b->scale,
                   1.0f, 0);
}

// Each hair point lags one tick more than the one inside it, so the hair
// trails along the path the ball has just taken.
void draw_furball_ultimate(ball* b)
{
    const float centre[3] = {b->x, b->y, b->z};
    float lag[trail_length][3];
    for (int l = 0; l < trail_length; l++)
        for (int a = 0; a < 3; a++) lag[l][a] = b->trail[l][a] - centre[a];
    const int hairs = b->grid_size * b->grid_size * b->grid_size;
    float(*out)[3] = b->mesh->vertices;
    const float(*in)[3] = b->model->vertices;
    for (int h = 0; h < hairs; h++) {
        for (int l = 0; l < ultimate_segments_per_hair; l++) {
            // Segment l of hair h uses vertex 2(h * segments + l) and the one after it. Its inner
            // end moves by lag l and its outer end by lag l + 1.
            const int v = 2 * (h * ultimate_segments_per_hair + l);
            for (int a = 0; a < 3; a++) {
                out[v][a] = in[v][a] + lag[l][a];
                out[v + 1][a] = in[v + 1][a] + lag[l + 1][a];
            }
        }
    }
    const float eye[3] = {playerx, playery, playerz};
    // Width falls with distance: 640 / 64 gives 10 pixels, and a width under 0.01 skips the draw.
    const float w = 640 / dist3v(centre, eye);
    if (w < 0.01f) return;
    glLineWidth(w);
    draw_buffer_ex(b->mesh, b->x, b->y, b->z, b->scale, b->scale, b->scale, 1.0f, 0);
}

void draw_eyes(ball* b)
{
    const bool hairy = b->ultimate != 0;
    const float c = cos(b->heading), s_h = sin(b->heading);
    const float eyes[2][3] = {
        {hairy ? 1.2f * c : 12 * c, hairy ? 1.5f : 10.0f, hairy ? s_h : 8 * s_h},
        {hairy ? 1.2f * c : 12 * c, hairy ? 1.5f : 10.0f, hairy ? -s_h : -8 * s_h},
    };
    float size;
    if (hairy) {
        // A hairy ball takes a quarter of the line width its hair left, a plain one the point size
        // its body left; under 2, no eyes are drawn.
        glGetFloatv(GL_LINE_WIDTH, &size);
        size /= 4;
    } else {
        glGetFloatv(GL_POINT_SIZE, &size);
    }
    if (size < 2) return;
    glPointSize(4 * size);
    glPushMatrix();
    // Scaling and then translating by position over scale places the eyes at the ball's position,
    // with their offsets scaled by the ball's scale.
    glScalef(b->scale, b->scale, b->scale);
    glTranslatef(b->x / b->scale, b->y / b->scale, b->z / b->scale);
    glBegin(GL_POINTS);
    glColor3f(1, 1, 1);
    for (const auto& e : eyes) glVertex3fv(e);
    glEnd();
    // The black pupils are half the size of the whites and sit 1.2 times farther out in x and z.
    glPointSize(2 * size);
    glBegin(GL_POINTS);
    glColor3f(0, 0, 0);
    for (const auto& e : eyes) glVertex3f(1.2f * e[0], e[1], 1.2f * e[2]);
    glEnd();
    glPopMatrix();
}

void draw_blood(particle* particles, int count)
{
    glPointSize(20.0f);
    glBegin(GL_POINTS);
    for (int i = 0; i < count; i++) {
        glColor3fv(particles[i].color);
        glVertex3fv(particles[i].position);
    }
    glEnd();
}
