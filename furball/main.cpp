/*
 * Entry point: hands argc and argv to furball_main and returns its status.
 */
#include "frame.h"

int main(int argc, char** argv)
{
    return furball_main(argc, argv);
}
END_OF_MAIN()
