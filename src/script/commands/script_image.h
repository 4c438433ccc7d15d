#pragma once
#include "objects/image_lib.h"
#include "script/interpreter/script_services.h"

namespace vel {

// An image the interpreter owns (cursor, system cursor, scene skip), backed by
// an image object that the cursor commands reach.
class TScriptImageLib final : public TScriptImage {
public:
  explicit TScriptImageLib(TImageOwner owner = {}) : image_(owner) {}

  bool SaveToStream(TStream& stream) override { return image_.SaveToStream(stream); }
  bool LoadFromStream(TStream& stream) override { return image_.LoadFromStream(stream); }
  void Reset() override { image_.Reset(); }
  void Update(int32_t code, int32_t elapsedMs) override { image_.Update(code, elapsedMs); }
  void Draw(TARGB8888CellDraw* target, int32_t pass) override { image_.Draw(target, pass, 0, 0); }
  bool HasMotion(const std::string& name) const override { return image_.IndexOfMotion(name) >= 0; }
  void SetMotion(const std::string& name) override { image_.SetMotionByName(name); }
  // Loads the files again, so deferred motions and sounds start over.
  void Refresh() override {
    image_.RememberState();
    image_.RestoreState();
  }

  TImageLib& Image() { return image_; }

private:
  TImageLib image_;
};

} // namespace vel
