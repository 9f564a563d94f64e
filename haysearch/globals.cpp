/*
 * Defines the shared game globals with their start state (intro shown, nothing won, before play)
 * and timer, which only increments the atomic tick count that the main loop drains through
 * timer_proc.
 */
#include "haysearch.h"

std::atomic<int> tim{0};
int in_intro = 1;
int won = 0;
int recolor_index = 0;
float playerx = 0, playery = 0, playerz = 0;
float lookx = 0, looky = 0, lookz = 0, lookf = 0;
int state = 0;
float intro_angle = 0;
float shot_pos[3] = {0, 0, 0}, shot_vel[3] = {0, 0, 0};
float straw_verts[straw_vertex_count][3];
float straw_colors[straw_count][3];
float target[2][3];
cloud clouds[cloud_count];
unsigned int fence_tex = 0, cloud_tex = 0, intro_tex = 0, outro_tex = 0;
FSOUND_STREAM *theme_stream = nullptr, *intro_stream = nullptr, *outro_stream = nullptr;

void timer()
{
    tim++;
}
