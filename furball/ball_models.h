// The two ball models, built once at start-up and kept in client memory
// (every ball copies one, and ultimate balls re-read theirs every frame).
#pragma once
#include "buffer.h"

extern buffer* ultimate_furball;  // GL_LINES: hairs of `segments` segments
extern buffer* casual_furball;    // GL_POINTS: a fuzzy cloud of grey points

// n * n * n * points points around directions of an n-grid of angles.
buffer* generate_furball_normal(float radius, int points, int n);
// n * n * n hairs from radius to 2 * radius; segment l of hair h is vertices
// 2 * (h * segments + l) (inner end) and 2 * (h * segments + l) + 1 (outer).
buffer* generate_furball_ultimate(float radius, int segments, int n);
