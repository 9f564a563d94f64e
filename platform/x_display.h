// The games' X display: start-up without one says why, and losing it ends
// the process at once.
#pragma once

typedef struct _XDisplay Display;

// allegro_init() for a game on X, with its result. From this call on, losing
// the connection to the X display ends the process (end_on_lost_display), and
// Ctrl-C, kill and hang-up end it as end_signals.h says.
// When Allegro cannot start because no X display opens, one line on stderr
// says why: DISPLAY is not set, or which display could not be opened.
int allegro_init_on_x();

// From this call on, losing any X connection of the process ends it with
// exit status 1 and one line on stderr naming the program and the display.
void end_on_lost_display();

// d is one of the process's X connections: when a write to it, on whichever
// thread, is the first to meet the loss, the process ends so too.
void watch_x_connection(Display* d);
