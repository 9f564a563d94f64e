// The program frame: start-up, the fixed-step main loop and its globals.
#pragma once
#include <alleggl.h>

#include <atomic>

// Pending ticks: timer() adds one on Allegro's timer thread, the main loop
// takes one for every tick it runs.
extern std::atomic<int> tim;

extern int game_state;  // 1 title, 2 playing, 3 finished
extern int state;       // walk state for the head bob: 1 walking, 2 standing
extern int whistle_timeout;
extern int talking;
extern int talk_counter;
extern float playerx, playery, playerz;  // eye position
extern float lookx, looky, lookz;        // pitch, heading, roll in radians
extern float lookf;                      // head-bob phase
extern int mx, my;                       // latest mouse mickeys

extern GLuint intro, outro, numbers;
extern SAMPLE* music;
extern SAMPLE* youknow;
extern SAMPLE* shot;
extern SAMPLE* slash;
extern SAMPLE* whistle;
extern SAMPLE* die[8];
extern SAMPLE* furtalk[8];

// The start pose's heading, and its pitch: the one the tick's pointer formula
// gives for a pointer on the screen's vertical middle (integer halves).
constexpr float start_heading = 1.639519f;
float start_pitch(int screen_w, int screen_h);

// Timer callback: one more pending tick.
void timer();

// The world made at start-up, in this order: the two ball models, the ten
// scenery models, the grass with the ground and the scenery placement, the
// balls. The generators that fill a scenery or grass buffer end with
// vboize() in the full-detail build only; the low-detail build never calls it
// (and there it would do nothing).
void generate_stuff();

// The fixed OpenGL state set once after the mode (the world relies on it).
void set_fixed_gl_state();
// Loads the three pictures and the samples (printing the cries' names); any
// file that fails ends the program with a message naming it.
void load_frame_assets();
// Runs pending ticks, draws a frame and tests Esc until Esc is pressed or
// Ctrl-C, kill or hang-up asks the program to end.
void main_loop();

// Start-up up to the looping music; -1 when the OpenGL mode cannot be set
// (the message is shown), else 0.
int furball_start(char** argv);
// The whole program: start-up, the loop and the exit; returns the exit status
// (0 after Esc, -1 when the OpenGL mode cannot be set).
int furball_main(int argc, char** argv);
