#pragma once
#include "base/stream.h"

#include <cstdint>

namespace vel {

// Fast, repeatable maths for animation and scripts. Angles are integers in
// 1024ths of a turn unless a name says radians. The sine, arctangent and ease
// tables are fixed and built when the program loads; the random table starts
// filled with fresh pseudo-random values and a game may replace it with its own.
// Main thread only.

// Start-up: a fresh random table (the fixed tables already exist).
void InitMathTables();

// Every random entry := a pseudo-random integer in 0..0x7FFFFFFE; index := 0.
void FillRandomTable();
// The same from a fixed seed, so that a run can be repeated exactly.
void FillRandomTable(uint32_t seed);
// Reads 1024 little-endian 32-bit entries and sets the index to 0. Nothing
// happens for an absent stream or one holding fewer than 4096 bytes from its
// position, so a truncated file never leaves a half-replaced table.
void LoadRandomTable(TStream* stream);
// Advances the index first (the first value after a reset is entry 1); then
// 0 for N = 0, entry mod N for N > 0, and (entry mod -N) - (-N shr 1), a value
// centred on 0, for N < 0. The remainder takes the sign of the entry.
int32_t TableRandom(int32_t n);

float SinByIndex(int32_t index);
// -cos of the index's angle.
float NegCosByIndex(int32_t index);
// Trunc(512 * radians / pi) in single precision, cut toward zero. Values beyond
// any integer (and NaN) give 0.
int32_t AngleToIndex(float radians);
float FastSin(float radians);
float FastNegCos(float radians);

// Direction of (x, y) by table: Y grows counter-clockwise from X, the positive
// X axis itself being 1024; the origin gives 0.
int32_t TableArcTan2(int32_t x, int32_t y);
// The table angle passed through AngleToIndex as a single.
float FastArcTan2(int32_t x, int32_t y);

// Interpolators in single precision.
float LinearInterpolate(float from, float to, float t);
float EaseOutInterpolate(float from, float to, float t);
float EaseInInterpolate(float from, float to, float t);
// Cubic Hermite between p0 and p1 with tangents scaled by k0 and k1 (and by a
// quarter when p0 = p1).
float HermiteInterpolate(float prev, float p0, float p1, float next, float t, float k0, float k1);
// Uniform cubic B-spline segment of four control points.
float BSplineInterpolate(float p0, float p1, float p2, float p3, float t);

} // namespace vel
