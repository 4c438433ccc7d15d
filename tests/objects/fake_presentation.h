/*
 * Records the calls that reach a presentation object and answers its getters from fields. Each
 * event or drawing call appends a TCall that names the operation and carries up to four integers.
 * The getters answer from public fields a test sets beforehand. Saving and loading carry only z,
 * and Click answers the hit field, so a test can steer how the code under test reacts.
 */
#pragma once
#include "base/stream.h"
#include "objects/drawable_objects.h"

#include <string>
#include <vector>

namespace vel::test {

// A presentation object that records what reaches it and answers from fields.
class TFakePresentation : public TPresentationObject {
public:
  // One recorded call: the operation name and its arguments in order, with unused ones left at 0.
  // It is comparable with == so whole call lists can be matched.
  struct TCall {
    std::string op;
    int32_t a = 0, b = 0, c = 0, d = 0;
    bool operator==(const TCall&) const = default;
  };

  void Reset() override { calls.push_back({"Reset"}); }
  void Update(int32_t code, int32_t elapsedMs) override { calls.push_back({"Update", code, elapsedMs}); }
  void Draw(TARGB8888CellDraw*, int32_t pass, int32_t offsetY, int32_t offsetX) override {
    calls.push_back({"Draw", pass, offsetY, offsetX});
  }
  void MouseMove(int32_t code, int32_t x, int32_t y) override { calls.push_back({"MouseMove", code, x, y}); }
  // The record holds only z, as one 32-bit integer.
  bool SaveToStream(TStream& stream) override {
    stream.WriteI32(z);
    return true;
  }
  // Answers whether the integer could be read, so a short stream makes the load fail.
  bool LoadFromStream(TStream& stream) override { return stream.TryReadI32(z); }
  void RememberState() override { calls.push_back({"Remember"}); }
  void RestoreState() override { calls.push_back({"Restore"}); }
  bool Click(int32_t code, int32_t x, int32_t y) override {
    calls.push_back({"Click", code, x, y});
    return hit;
  }
  void Advance(int32_t code) override { calls.push_back({"Advance", code}); }
  void MouseButton(int32_t code, int32_t x, int32_t y) override { calls.push_back({"MouseButton", code, x, y}); }

  int32_t X() const override { return x; }
  int32_t Y() const override { return y; }
  int32_t Z() const override { return z; }
  int32_t Alpha() const override { return alpha; }
  // files holds two names, so index must be 0 or 1.
  std::string FileName(int index) const override { return files[index]; }
  bool Visible() const override { return visible; }
  int32_t MotionIndex() const override { return motion; }
  std::string MotionName() const override { return motionName; }
  int32_t EventMask() const override { return eventMask; }
  int32_t HotPointX() const override { return hotX; }
  int32_t HotPointY() const override { return hotY; }

  // Defaults: at the origin, fully opaque, visible, motion index -1, every event bit set (255),
  // and Click reports no hit.
  int32_t x = 0, y = 0, z = 0, alpha = 255;
  std::string files[2];
  bool visible = true;
  int32_t motion = -1;
  std::string motionName;
  int32_t eventMask = 255;
  int32_t hotX = 0, hotY = 0;
  bool hit = false;
  std::vector<TCall> calls;
};

} // namespace vel::test
