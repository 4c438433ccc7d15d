/*
 * Builds inputs for the ABMP animation tests: key, layer and one-motion specs for the writer, a
 * single-colour BMP, and a WAVE file of a given PCM size. CacheScope creates the picture and
 * sound-data managers and frees them when the test ends. Load wraps the bytes in a memory stream
 * and hands them to the animation under a file name.
 */
#pragma once
#include "base/stream.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/caches.h"
#include "support/abmp_writer.h"

#include <memory>
#include <string>

namespace vel::test {

// Draw type defaults to 2, and every other field keeps the record's defaults.
inline ABMPKeyRecord Key(int32_t time, uint8_t drawType = 2) {
  ABMPKeyRecord k;
  k.time = time;
  k.drawType = drawType;
  return k;
}

inline ABMPKeyRecord ActionKey(int32_t time, uint8_t action, uint8_t a1 = 0, uint8_t a2 = 0, uint8_t a3 = 0) {
  ABMPKeyRecord k = Key(time);
  k.action = action;
  // Only three arguments are settable; the fourth slot is always zero.
  k.args = {a1, a2, a3, 0};
  return k;
}

// Tag 12 is the default; the loader tests expect tags 10 and 11 to shift draw types 4 and 5, while
// 12 leaves them alone.
inline TABMPLayerSpec Layer(std::vector<ABMPKeyRecord> keys, uint8_t mode = 0, int32_t tag = 12) {
  TABMPLayerSpec layer;
  layer.keys = std::move(keys);
  layer.mode = mode;
  layer.tag = tag;
  return layer;
}

inline TABMPSpec OneMotion(std::vector<TABMPLayerSpec> layers) {
  TABMPSpec spec;
  spec.motions.push_back({"main", std::move(layers)});
  return spec;
}

// A w x h BMP file of one colour.
inline Bytes BmpBytes(int32_t w, int32_t h, uint32_t colour) {
  TARGB8888 image;
  image.SetSize(w, h);
  std::fill(image.Store()->pixels.begin(), image.Store()->pixels.end(), colour);
  TMemoryStream out;
  image.SaveToStream(&out);
  return out.TakeBytes();
}

// A RIFF WAVE file of 44.1 kHz 16-bit stereo PCM holding pcmBytes zero bytes.
inline Bytes WaveBytes(uint32_t pcmBytes) {
  TMemoryStream s;
  s.WriteBuffer("RIFF", 4);
  // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the fmt chunk, 8
  // for the data header, then the samples.
  s.WriteU32(36 + pcmBytes);
  s.WriteBuffer("WAVEfmt ", 8);
  s.WriteU32(16);
  s.WriteU16(1);
  s.WriteU16(2);
  s.WriteU32(44100);
  // Byte rate is 44100 samples times a block of 4 bytes (2 channels of 2 bytes each).
  s.WriteU32(44100 * 4);
  s.WriteU16(4);
  s.WriteU16(16);
  s.WriteBuffer("data", 4);
  s.WriteU32(pcmBytes);
  // Growing the stream makes room for the sample bytes without writing them one by one.
  s.SetSize(s.Size() + pcmBytes);
  return s.TakeBytes();
}

// The picture and sound-data caches for the life of a test.
struct CacheScope {
  CacheScope() { CreateABMPManagers(); }
  // The picture cache and the sound-data cache are both freed here, so the next test does not see
  // this test's entries.
  ~CacheScope() {
    FreeARGB8888Manager();
    FreeWaveDataManager();
  }
  CacheScope(const CacheScope&) = delete;
  CacheScope& operator=(const CacheScope&) = delete;
};

// The default name has the ".b" extension; the loader tests show a ".txt" name being refused even
// for valid bytes.
inline bool Load(TAnimationBmp& anim, const Bytes& bytes, const std::string& name = "face.b") {
  TMemoryStream stream(bytes);
  return anim.LoadFromStream(&stream, name);
}

} // namespace vel::test
