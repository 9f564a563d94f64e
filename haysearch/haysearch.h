// The haysearch game: a fenced field with a heap of straws, one blue target
// straw hidden in it and clouds hanging on strings. All state is global and
// static; nothing is allocated on the heap.
#pragma once
#include <atomic>

struct FSOUND_STREAM;

enum {
    straw_count = 100000,             // straws generated
    straw_vertex_count = 2 * straw_count,
    drawn_vertex_count = 100000,      // vertices drawn: straws 0 to 49,999
    cloud_count = 20,
};

// A cloud panel hanging on a string.
struct cloud {
    float corners[4][3];  // top first end, top second end, bottom second end, bottom first end
    float hang[3];        // where the string is fixed: the panel's centre lowered by 4
    float top[3];         // the string's upper end, straight above hang at height 800
};

extern std::atomic<int> tim;  // ticks counted by the timer and not yet run
extern int in_intro;
extern int won;               // 0 searching, 1 recolouring the heap, 2 recoloured
extern int recolor_index;
extern float playerx, playery, playerz;
extern float lookx, looky, lookz, lookf;  // pitch, heading, roll, bob phase
extern int state;                         // 0 before play, 1 walking, 2 standing
extern float intro_angle;
extern float shot_pos[3], shot_vel[3];
extern float straw_verts[straw_vertex_count][3];
extern float straw_colors[straw_count][3];
extern float target[2][3];  // end A, end B
extern cloud clouds[cloud_count];
extern unsigned int fence_tex, cloud_tex, intro_tex, outro_tex;
extern FSOUND_STREAM *theme_stream, *intro_stream, *outro_stream;

// The heap surface above (x, z): 0 along the fence, 100 at the centre.
double heap_height(double x, double z);

// Start-up steps shared by the program and its rendering tests; they need
// the OpenGL window (and the textures the working directory).
int open_game_window();     // the 640x480 OpenGL window; negative on failure
void set_fixed_gl_state();  // shading, depth test, no culling, line width
void set_world_arrays();    // clear colour; the straw arrays as client arrays
void load_textures();       // the four pictures; a missing one ends the program
void set_alpha_blending();  // blending and the alpha test that passes only alpha 1
// The whole start-up, from Allegro to the start pose, with the intro music
// playing and the tick timer counting; -1 when the OpenGL mode cannot be set
// (the message is shown), else 0.
int haysearch_start();

void timer();            // the 30 Hz tick counter
void generate_world();   // straws, target and clouds, from rand
void timer_proc();       // one game tick
void check_hit();        // the shot against the target's midpoint
void draw();             // one frame, presented
void draw_world();       // the 3D scene under the current matrices
void launch_shot(int mx, int my);  // aims the shot through the pointer
