#pragma once
// Stand-ins for the presentation objects of the drawable kinds, and the
// engine's own name=value file for "file" objects, so that objects of every
// kind can be made, saved and read back inside a game state. A drawable's
// record is small and fixed: its position and file name.
#include "base/stream.h"
#include "base/stream_string.h"
#include "objects/drawable_objects.h"
#include "objects/file_io_lib.h"
#include "objects/text_objects.h"
#include "script/commands/install_commands.h"

#include <memory>
#include <string>

namespace vel::fuzz {

class TStandInPresentation final : public TPresentationObject {
public:
  void Reset() override { x_ = y_ = z_ = 0; }
  void Update(int32_t, int32_t) override {}
  void Draw(TARGB8888CellDraw*, int32_t, int32_t, int32_t) override {}
  void MouseMove(int32_t, int32_t, int32_t) override {}
  bool SaveToStream(TStream& stream) override {
    stream.WriteI32(x_);
    stream.WriteI32(y_);
    stream.WriteI32(z_);
    WriteStreamString(&stream, file_);
    return true;
  }
  bool LoadFromStream(TStream& stream) override {
    return stream.TryReadI32(x_) && stream.TryReadI32(y_) && stream.TryReadI32(z_) && ReadStreamString(&stream, file_);
  }
  void RememberState() override {}
  void RestoreState() override {}
  int32_t X() const override { return x_; }
  int32_t Y() const override { return y_; }
  int32_t Z() const override { return z_; }
  int32_t Alpha() const override { return 255; }
  std::string FileName(int index) const override { return index == 0 ? file_ : std::string(); }
  bool Visible() const override { return true; }
  int32_t MotionIndex() const override { return -1; }
  std::string MotionName() const override { return {}; }
  int32_t EventMask() const override { return 255; }
  int32_t HotPointX() const override { return 0; }
  int32_t HotPointY() const override { return 0; }
  bool Click(int32_t code, int32_t x, int32_t y) override {
    return (code & 255) != 0 && x >= x_ && x < x_ + 64 && y >= y_ && y < y_ + 32;
  }

private:
  int32_t x_ = 0, y_ = 0, z_ = 0;
  std::string file_;
};

inline TObjectFactories StandInFactories() {
  TObjectFactories factories;
  factories.Presentation = [](TVelScript&, ObjectKind) { return std::make_unique<TStandInPresentation>(); };
  factories.NameValueFile = [](TVelScript&) -> std::unique_ptr<TNameValueFile> {
    return std::make_unique<TFileIOLib>();
  };
  return factories;
}

} // namespace vel::fuzz
