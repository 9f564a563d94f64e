// Frame rendering.
#pragma once

// Renders and presents one frame.
void draw();
