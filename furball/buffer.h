// Point and line buffers: every model, the grass and each ball's own mesh.
#pragma once
// AllegroGL first: it loads the buffer-object entry points the module calls.
#include <alleggl.h>

struct buffer {
    float (*vertices)[3];
    float (*colors)[3];
    GLuint vertex_buffer_id;
    GLuint color_buffer_id;
    int count;
    int in_vbo;
    int primitive;  // GL_POINTS or GL_LINES
};

// Whole-word test of name in a space-separated list; an empty name, a name
// with a space or a missing list (no GL context) give 0.
int has_whole_word(const char* list, const char* name);
int isExtensionSupported(const char* name);
void vboize(buffer* b);
void draw_buffer_ex(buffer* b, float x, float y, float z, float sx, float sy, float sz,
                    float point_factor, float angle);
void draw_buffer(buffer* b, float x, float y, float z, float s, float angle);
float length3v(const float* v);
float dist3v(const float* a, const float* b);
float dot3v(const float* a, const float* b);
