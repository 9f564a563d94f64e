#include "esc_key.h"

short GetAsyncKeyState(int)
{
    return 0;
}
