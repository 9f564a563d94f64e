// The room generator: makes the current room from its place in the world,
// the entry, the story stage and the difficulty c (rooms made this stage).
#pragma once

void generate_level(int c);
