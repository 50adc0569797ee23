// Integer angles in units of 1/4096 of a turn, measured from +x toward +y, with their
// sine, cosine, arctangent and vector length taken from tables.
#pragma once

#include <cstdint>

enum { ANGLES_QUARTER = 1024, ANGLES_HALF = 2048, ANGLES_TURN = 4096 };

extern const float angles_sinTable[513];
extern const float angles_cosTable[513];
extern const int16_t angles_atanTable[1025];

float angles_cos(int a);
float angles_sin(int a);
// Angle 0..4095 of the vector (x, y); -1 for the zero vector and for NaN.
int angles_ofVector(float y, float x);
// Length of (a, b) without a square root.
float angles_length(float a, float b);
// b - a folded once into -2048..2048.
int angles_diff(int a, int b);
// The distance of a and b on the circle, 0..2048.
int angles_dist(int a, int b);
