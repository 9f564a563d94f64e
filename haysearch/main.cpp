// haysearch_game: start-up, the fixed-step main loop and the exit.
#include <allegro.h>

#include "end_signals.h"
#include "haysearch.h"

int main()
{
    if (haysearch_start() != 0) return -1;
    end_in_order();
    for (;;) {
        while (tim > 0) {
            timer_proc();
            tim--;
        }
        draw();
        if (key[KEY_ESC] || end_signalled()) break;
    }
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return 0;
}
END_OF_MAIN()
