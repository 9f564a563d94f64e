/*
 * Uploads point and line buffers into GL buffer objects when the driver offers them, and draws a
 * buffer at a place, scale and turn, from those objects or from its client arrays. After vboize
 * sets in_vbo, the client arrays are freed and nulled, so code reading vertices or colors must
 * check in_vbo first. The vector helpers back the eye-distance test that sizes points and skips
 * far draws.
 */
#include "sorvel.h"

#include <alleggl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int has_whole_word(const char* list, const char* name)
{
    // A name with a space could never match as a single word, so it is rejected up front.
    if (!list || !*name || strchr(name, ' ')) return 0;
    size_t n = strlen(name);
    for (const char* start = list;;) {
        const char* at = strstr(start, name);
        if (!at) return 0;
        // A hit counts only when bounded by a space or the list's start and end: "GL_ARB_x" in
        // "GL_ARB_xy GL_ARB_x" first hits inside "GL_ARB_xy", fails on 'y', and the search resumes
        // after it.
        if ((at == start || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0')) return 1;
        start = at + n;
    }
}

int isExtensionSupported(const char* name)
{
    return has_whole_word(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

void vboize(buffer* b)
{
    if (!use_vbo) return;
    // A driver that names the extension but lacks the entry points keeps the
    // buffer on its client arrays, as one without the extension does.
    if (!isExtensionSupported("GL_ARB_vertex_buffer_object") || !glGenBuffers ||
        !glBindBuffer || !glBufferData)
        return;
    printf("Vboizing buffer with %i elements\n", b->count);
    b->in_vbo = 1;
    glGenBuffers(1, &b->vertex_buffer_id);
    glBindBuffer(GL_ARRAY_BUFFER, b->vertex_buffer_id);
    // 12 bytes per element: three floats each for vertices and colours.
    glBufferData(GL_ARRAY_BUFFER, b->count * 12, b->vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenBuffers(1, &b->color_buffer_id);
    glBindBuffer(GL_ARRAY_BUFFER, b->color_buffer_id);
    glBufferData(GL_ARRAY_BUFFER, b->count * 12, b->colors, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    puts("Removing arrays...");
    // From here on the buffer can only be drawn from its GL objects.
    free(b->vertices);
    free(b->colors);
    b->vertices = nullptr;
    b->colors = nullptr;
    puts("Done!");
}

void draw_buffer_ex(buffer* b, float x, float y, float z, float sx, float sy, float sz,
                    float point_factor, float angle)
{
    const float at[3] = {x, y, z}, eye[3] = {playerx, playery, playerz};
    float d = dist3v(at, eye);
    // Projected size is SCREEN_W * sx / distance: an 800-wide screen, sx 3 and distance 1200 give
    // 2; below 0.01 the draw is skipped.
    float s = SCREEN_W * sx / d;
    if (s < 0.01f) return;
    glPointSize(s * point_factor);
    glPushMatrix();
    glScalef(sx, sy, sz);
    // The translation is divided by the scale because it is applied after glScalef, so the model's
    // origin lands at (x, y, z) in world units.
    glTranslatef(x / sx, y / sy, z / sz);
    glRotatef(angle, 0, 1, 0);
    if (b->in_vbo) {
        glBindBuffer(GL_ARRAY_BUFFER, b->vertex_buffer_id);
        // With a buffer bound, the null pointer means offset 0 into it.
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, b->color_buffer_id);
        glColorPointer(3, GL_FLOAT, 0, nullptr);
        glDrawArrays(b->primitive, 0, b->count);
        // Unbinding keeps later client-array draws from having their pointers read as offsets into
        // this buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glVertexPointer(3, GL_FLOAT, 0, b->vertices);
        glColorPointer(3, GL_FLOAT, 0, b->colors);
        glDrawArrays(b->primitive, 0, b->count);
    }
    glPopMatrix();
}

void draw_buffer(buffer* b, float x, float y, float z, float s, float angle)
{
    draw_buffer_ex(b, x, y, z, s, s, s, 1, angle);
}

float length3v(const float* v)
{
    return sqrtf(dot3v(v, v));
}

float dist3v(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return length3v(d);
}

float dot3v(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
