// Point and line buffers: every model, the grass and each ball's own mesh.
#pragma once
#include <GL/gl.h>

struct buffer {
    float (*vertices)[3];
    float (*colors)[3];
    GLuint vertex_buffer_id;
    GLuint color_buffer_id;
    int count;
    int in_vbo;
    int primitive;  // GL_POINTS or GL_LINES
};

int isExtensionSupported(const char* name);
void vboize(buffer* b);
void draw_buffer_ex(buffer* b, float x, float y, float z, float sx, float sy, float sz,
                    float point_factor, float angle);
void draw_buffer(buffer* b, float x, float y, float z, float s, float angle);
float length3v(const float* v);
float dist3v(const float* a, const float* b);
float dot3v(const float* a, const float* b);
