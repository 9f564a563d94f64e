// Composes one whole frame into back_buffer.
#pragma once

void draw();
