#include "base/table_math.h"

#include <array>
#include <cmath>
#include <random>

namespace vel {

namespace {

constexpr int TableSize = 1024;
constexpr int TableMask = TableSize - 1;
constexpr int ArcTanShift = 10;
constexpr int EighthTurn = 128;

using TFloatTable = std::array<float, TableSize>;

TFloatTable BuildSinTable() {
  TFloatTable table{};
  for (int i = 0; i < TableSize; ++i) table[i] = static_cast<float>(std::sin(i * 3.14159265 / 512));
  return table;
}

// Entry k is the angle (0..128) whose tangent times 1024 is k: each angle i
// takes the entries from the previous angle's rounded tangent up to its own, so
// the entry of a rounded tangent belongs to the next angle.
std::array<int32_t, TableSize> BuildArcTanTable() {
  std::array<int32_t, TableSize> table{};
  int p = 0;
  for (int i = 0; i < EighthTurn; ++i) {
    const int r = static_cast<int>(std::nearbyint(std::tan(i * 3.141592 / 512) * 1024));
    for (int k = p; k <= r; ++k) table[k] = i;
    if (r >= p) p = r;
  }
  for (int k = p; k < TableSize; ++k) table[k] = EighthTurn;
  // By that rule angle 1 would take entry 0 too; entry 0 stays angle 0, so that
  // the axes are exact quarter turns (X > 0 with Y = 0 is the full turn, 1024).
  table[0] = 0;
  return table;
}

// Ease-out: 1024 - (1023 - i)^2.4 / 16384; ease-in: i^2.4 / 16384.
TFloatTable BuildEaseTable(bool easeOut) {
  TFloatTable table{};
  for (int i = 0; i < TableSize; ++i) {
    table[i] = easeOut ? static_cast<float>(1024.0 - std::pow(1023.0 - i, 2.4) / 16384.0)
                       : static_cast<float>(std::pow(static_cast<double>(i), 2.4) / 16384.0);
  }
  return table;
}

const TFloatTable sinTable = BuildSinTable();
const std::array<int32_t, TableSize> arcTanTable = BuildArcTanTable();
const TFloatTable easeOutTable = BuildEaseTable(true);
const TFloatTable easeInTable = BuildEaseTable(false);

std::array<int32_t, TableSize> RandomTableFrom(std::mt19937& source) {
  std::uniform_int_distribution<int32_t> range(0, 0x7FFFFFFE);
  std::array<int32_t, TableSize> table{};
  for (int32_t& entry : table) entry = range(source);
  return table;
}

std::array<int32_t, TableSize> FreshRandomTable() {
  static std::mt19937 source{std::random_device{}()};
  return RandomTableFrom(source);
}

std::array<int32_t, TableSize> randomTable = FreshRandomTable();
int randomIndex = 0;

// Float to integer as the processor's conversion does: values beyond 64 bits
// and NaN become the "integer indefinite" 0x8000000000000000.
constexpr float Int64Limit = 0x1p63f;
int64_t TruncToInt64(float value) {
  if (!(value > -Int64Limit && value < Int64Limit)) return INT64_MIN;
  return static_cast<int64_t>(value);
}
int64_t RoundToInt64(float value) { return TruncToInt64(std::nearbyint(value)); } // ties to even

// The arctangent table entry for a / b, 0 <= a <= b, b > 0.
int32_t ArcTanOf(int64_t a, int64_t b) {
  const int64_t k = (a << ArcTanShift) / b;
  return k < TableSize ? arcTanTable[k] : EighthTurn;
}

float EaseBy(const TFloatTable& table, float from, float to, float t) {
  if (from == to) return from;
  const float c = table[RoundToInt64(t * 1023.0f) & TableMask];
  return (from * (1024.0f - c) + to * c) / 1024.0f;
}

} // namespace

void InitMathTables() { FillRandomTable(); }

void FillRandomTable() {
  randomTable = FreshRandomTable();
  randomIndex = 0;
}

void FillRandomTable(uint32_t seed) {
  std::mt19937 source(seed);
  randomTable = RandomTableFrom(source);
  randomIndex = 0;
}

void LoadRandomTable(TStream* stream) {
  if (!stream) return;
  std::array<uint8_t, TableSize * 4> bytes;
  if (stream->Read(bytes.data(), bytes.size()) != bytes.size()) return;
  for (int i = 0; i < TableSize; ++i) {
    const uint32_t value = bytes[i * 4] | bytes[i * 4 + 1] << 8 | bytes[i * 4 + 2] << 16 |
                           static_cast<uint32_t>(bytes[i * 4 + 3]) << 24;
    randomTable[i] = static_cast<int32_t>(value);
  }
  randomIndex = 0;
}

int32_t TableRandom(int32_t n) {
  randomIndex = (randomIndex + 1) & TableMask;
  const int64_t entry = randomTable[randomIndex];
  if (n == 0) return 0;
  if (n > 0) return static_cast<int32_t>(entry % n);
  // -N is taken in 64 bits so that N = -2^31 neither overflows nor divides wrongly;
  // the result wraps to 32 bits as the 32-bit arithmetic would.
  const int64_t span = -static_cast<int64_t>(n);
  return static_cast<int32_t>(entry % span - (span >> 1));
}

float SinByIndex(int32_t index) { return sinTable[index & TableMask]; }

float NegCosByIndex(int32_t index) {
  return sinTable[static_cast<int32_t>(static_cast<uint32_t>(index) + 768) & TableMask];
}

int32_t AngleToIndex(float radians) {
  return static_cast<int32_t>(TruncToInt64(512.0f * radians * 0.31830987f));
}

float FastSin(float radians) { return SinByIndex(AngleToIndex(radians)); }

float FastNegCos(float radians) { return NegCosByIndex(AngleToIndex(radians)); }

int32_t TableArcTan2(int32_t x, int32_t y) {
  // 64-bit magnitudes: -(-2^31) and the shift of large values stay exact.
  const int64_t X = x;
  const int64_t Y = y;
  if (X == 0 && Y == 0) return 0;
  if (X > 0) {
    if (Y > 0) return Y < X ? ArcTanOf(Y, X) : 256 - ArcTanOf(X, Y);
    return -Y < X ? 1024 - ArcTanOf(-Y, X) : 768 + ArcTanOf(X, -Y);
  }
  if (Y > 0) return Y < -X ? 512 - ArcTanOf(Y, -X) : 256 + ArcTanOf(-X, Y);
  return -Y < -X ? 512 + ArcTanOf(-Y, -X) : 768 - ArcTanOf(-X, -Y);
}

float FastArcTan2(int32_t x, int32_t y) {
  return static_cast<float>(AngleToIndex(static_cast<float>(TableArcTan2(x, y))));
}

float LinearInterpolate(float from, float to, float t) {
  if (from == to) return from;
  return from * (1.0f - t) + to * t;
}

float EaseOutInterpolate(float from, float to, float t) { return EaseBy(easeOutTable, from, to, t); }

float EaseInInterpolate(float from, float to, float t) { return EaseBy(easeInTable, from, to, t); }

float HermiteInterpolate(float prev, float p0, float p1, float next, float t, float k0, float k1) {
  if (p0 == p1 && prev == next) return p0;
  float m0 = (p1 - prev) * k0;
  float m1 = (next - p0) * k1;
  if (p0 == p1) {
    m0 *= 0.25f;
    m1 *= 0.25f;
  }
  const float u = 1.0f - t;
  const float u2 = u * u;
  const float t2 = t * t;
  return (1.0f + 2.0f * t) * u2 * p0 + t2 * (3.0f - 2.0f * t) * p1 + t * u2 * m0 + t2 * (t - 1.0f) * m1;
}

float BSplineInterpolate(float p0, float p1, float p2, float p3, float t) {
  if (p0 == p1 && p1 == p2 && p2 == p3) return p0;
  const float u = 1.0f - t;
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (u * u * u * p0 + (3.0f * t3 - 6.0f * t2 + 4.0f) * p1 +
          (-3.0f * t3 + 3.0f * t2 + 3.0f * t + 1.0f) * p2 + t3 * p3) /
         6.0f;
}

} // namespace vel
