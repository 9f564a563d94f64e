// Asks whether Esc is down now or was pressed since the previous query,
// whether or not the game's window has the focus.
#pragma once

enum { VK_ESCAPE = 0x1B };

// Non-zero when the key is down now or was pressed since the previous
// query. Only VK_ESCAPE is watched.
short GetAsyncKeyState(int vkey);
