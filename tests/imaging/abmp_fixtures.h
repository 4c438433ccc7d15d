#pragma once
#include "base/stream.h"
#include "imaging/animation_bmp.h"
#include "imaging/argb_image.h"
#include "support/abmp_writer.h"

#include <memory>
#include <string>

namespace vel::test {

inline ABMPKeyRecord Key(int32_t time, uint8_t drawType = 2) {
  ABMPKeyRecord k;
  k.time = time;
  k.drawType = drawType;
  return k;
}

inline ABMPKeyRecord ActionKey(int32_t time, uint8_t action, uint8_t a1 = 0, uint8_t a2 = 0, uint8_t a3 = 0) {
  ABMPKeyRecord k = Key(time);
  k.action = action;
  k.args = {a1, a2, a3, 0};
  return k;
}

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

inline bool Load(TAnimationBmp& anim, const Bytes& bytes, const std::string& name = "face.b") {
  TMemoryStream stream(bytes);
  return anim.LoadFromStream(&stream, name);
}

} // namespace vel::test
