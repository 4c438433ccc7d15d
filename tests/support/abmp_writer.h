#pragma once
#include "imaging/animation/abmp_key.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vel::test {

using Bytes = std::vector<uint8_t>;

// Contents of a tagged ".b" file ("abmp11" or "abmp10").
struct TABMPLayerSpec {
  std::string name = "layer";
  int32_t tag = 12; // the "ablayer1x" block version: 10 (no mode byte), 11 or 12
  uint8_t mode = 0;
  std::vector<ABMPKeyRecord> keys;
};

struct TABMPMotionSpec {
  std::string name = "motion";
  std::vector<TABMPLayerSpec> layers;
};

struct TABMPItemSpec {
  std::string label;
  uint8_t format = 0; // pictures: 0 bmp, 1 jpg, 2 png, 4 movie; sounds: 0 wav, 1 ogg
  Bytes bytes;
};

struct TABMPSpec {
  std::string dataName = "data";
  int32_t width = 0;
  int32_t height = 0;
  std::vector<TABMPMotionSpec> motions;
  std::vector<TABMPItemSpec> pictures;
  std::vector<TABMPItemSpec> sounds;
};

// Writes the file with the magic "abmp<version>" (10 or 11).
Bytes WriteABMP(const TABMPSpec& spec, int32_t version = 11);
// The same into a file; false when it cannot be written.
bool WriteABMPFile(const std::filesystem::path& path, const TABMPSpec& spec);

// A key that draws picture `image` at (x, y) from `time` on.
ABMPKeyRecord PictureKey(int32_t time, uint8_t image, int16_t x, int16_t y, int16_t priority);

// The "*messurface" layer of a message window or button: it draws no picture
// of the file (image 255) but the object's text surface, at (x, y) through a
// source rectangle of width x height, the text area's size.
TABMPLayerSpec TextLayer(int16_t x, int16_t y, int16_t width, int16_t height);
// The "hit" layer: the rectangle (0, 0) to (width, height) is where the
// pointer and clicks reach the object.
TABMPLayerSpec HitLayer(int16_t width, int16_t height);

// Contents of an "ABMP7" file: packed keys as stored.
struct TABMP7KeySpec {
  int32_t time = 0;
  std::array<int16_t, 4> source{};
  std::array<int16_t, 4> rect{};
  int16_t priority = 0;
  uint32_t colour = 0xFFFFFFFF;
  uint8_t code = 0;
  uint8_t sourceMode = 0;
  uint8_t positionMode = 0;
  uint8_t colourMode = 0;
  uint8_t action = 0;
  uint8_t arg = 0;
};

// The 32 bytes of a packed key.
Bytes PackABMP7Key(const TABMP7KeySpec& key);

struct TABMP7LayerSpec {
  std::string name = "layer";
  std::vector<TABMP7KeySpec> keys; // at most 32; the rest are written as zeros
};

struct TABMP7MotionSpec {
  std::string name = "motion";
  std::vector<TABMP7LayerSpec> layers;
};

struct TABMP7Spec {
  std::vector<TABMP7MotionSpec> motions;
  uint8_t pictureFormat = 0;
  Bytes picture;
  std::vector<TABMPItemSpec> sounds; // Ogg Vorbis
};

Bytes WriteABMP7(const TABMP7Spec& spec);

} // namespace vel::test
