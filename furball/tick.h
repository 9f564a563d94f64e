// The game tick.
#pragma once

// One fixed step of the game, 30 a second.
void timer_proc();
