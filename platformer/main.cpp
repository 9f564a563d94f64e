// platform_game: Pim's way through a world of generated rooms.
#include <allegro.h>

#include "frame.h"

int main(int, char** argv)
{
    if (!start_up(argv[0])) return 1;
    main_loop();
    shut_down();
    return 0;
}
END_OF_MAIN()
