// Minimal tick until the game's own lands: nothing moves yet.
#include "sorvel.h"

void timer_proc()
{
}
