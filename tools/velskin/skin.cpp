/*
 * Turns the pictures that main has read into an animation spec that the writer saves as a ".b"
 * file. Each picture becomes one PNG item, named by its file stem. Each motion is a list of
 * layers: a still layer that shows one picture, a text layer when an area is given, and, for
 * buttons, a hit layer over the whole picture. Button makes three motions, one for each picture,
 * and Window makes one motion.
 */
#include "skin.h"

#include <filesystem>

namespace velskin {

namespace {

using vel::test::PictureKey;
using vel::test::TABMPItemSpec;
using vel::test::TABMPLayerSpec;
using vel::test::TABMPSpec;

// The picture format of PNG items.
constexpr uint8_t kPng = 2;

TABMPItemSpec Item(const TPicture& picture) {
  // The item keeps the file's own bytes, so no pixels are re-encoded; "ui/button-normal.png"
  // becomes the item "button-normal".
  return {std::filesystem::path(picture.name).stem().string(), kPng, picture.png};
}

// One key at time 0 that shows picture `image` at (0, 0) for the whole motion.
TABMPLayerSpec Still(uint8_t image) { return {"picture", 12, 0, {PictureKey(0, image, 0, 0, 0)}}; }

TABMPLayerSpec TextLayer(const TTextArea& area) {
  const auto [left, top, right, bottom] = area;
  // Turns the edges into a position and a size: (20, 14, 580, 120) gives a layer at (20, 14) that
  // is 560 x 106. main has already held every edge to 0..16384, so the int16_t casts keep their
  // values.
  return vel::test::TextLayer(int16_t(left), int16_t(top), int16_t(right - left), int16_t(bottom - top));
}

TABMPLayerSpec HitArea(int32_t width, int32_t height) { return vel::test::HitLayer(int16_t(width), int16_t(height)); }

} // namespace

TABMPSpec Button(const TPicture& normal, const TPicture& hover, const TPicture& pressed,
                 const std::optional<TTextArea>& text) {
  TABMPSpec spec;
  spec.dataName = "button";
  spec.width = normal.width;
  spec.height = normal.height;
  spec.pictures = {Item(normal), Item(hover), Item(pressed)};
  const auto look = [&](uint8_t image) {
    std::vector<TABMPLayerSpec> layers = {Still(image)};
    if (text) layers.push_back(TextLayer(*text));
    // The hit area takes the normal picture's size; main has already rejected a hover or pressed
    // picture of any other size.
    layers.push_back(HitArea(normal.width, normal.height));
    return layers;
  };
  spec.motions = {{"*OffMouse", look(0)}, {"*OnMouse", look(1)}, {"*OnClick", look(2)}};
  return spec;
}

TABMPSpec Window(const TPicture& frame, const TTextArea& text) {
  TABMPSpec spec;
  spec.dataName = "window";
  spec.width = frame.width;
  spec.height = frame.height;
  spec.pictures = {Item(frame)};
  spec.motions = {{"*OffScroll", {Still(0), TextLayer(text)}}};
  return spec;
}

} // namespace velskin
