// The game tick and the shot it fires.
#pragma once

// One fixed step of the game, 30 a second: title or play controls, then the
// head bob, the world edge and the balls in every screen state.
void timer_proc();
// One instant shot along the view: kills the nearest living ball within 10
// of the aim line when it is nearer than 300.
void shoot();
