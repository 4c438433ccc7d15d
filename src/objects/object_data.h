#pragma once
#include "objects/object_kinds.h"

#include <cstdint>
#include <string>

namespace vel {

class TStream;
class TARGB8888CellDraw;

// Base of every script object: its name as declared, its kind and draw group,
// and the camera offset the manager pushes in before each update. The kinds
// override what concerns them; the base does nothing.
class TVelObjectDataCustom {
public:
  TVelObjectDataCustom(std::string name, ObjectKind kind);
  virtual ~TVelObjectDataCustom() = default;
  TVelObjectDataCustom(const TVelObjectDataCustom&) = delete;
  TVelObjectDataCustom& operator=(const TVelObjectDataCustom&) = delete;

  const std::string& Name() const { return name_; }
  ObjectKind Kind() const { return kind_; }
  DrawGroup Group() const { return group_; }

  int32_t CameraX() const { return cameraX_; }
  int32_t CameraY() const { return cameraY_; }
  void SetCameraOffset(int32_t x, int32_t y) {
    cameraX_ = x;
    cameraY_ = y;
  }

  // Clears the camera offset.
  virtual void Reset();
  // A one-line status for diagnostics.
  virtual std::string GetStatusText() const;
  // The object's save record; false when it could not be written or read back whole.
  virtual bool SaveToStream(TStream& stream);
  virtual bool LoadFromStream(TStream& stream);
  virtual void Update(int32_t code, int32_t elapsedMs);
  // `passFlag` false leaves out objects at z 1000 or more (the view mode).
  virtual void Draw(TARGB8888CellDraw* target, int32_t pass, bool passFlag);
  virtual void MouseMove(int32_t code, int32_t x, int32_t y);
  virtual void MouseButton(int32_t code, int32_t x, int32_t y);
  virtual bool HitTest(int32_t code, int32_t x, int32_t y);
  // Rebuild after a movie from what RememberState kept.
  virtual void RestoreState();
  virtual void RememberState();

private:
  int32_t cameraX_ = 0;
  int32_t cameraY_ = 0;
  std::string name_;
  ObjectKind kind_;
  DrawGroup group_;
};

// Objects of the kinds without a payload: the name gives the script a handle
// and the interpreter's handler for the kind works on engine-wide state.
template <ObjectKind K>
class TVelMarkerObject final : public TVelObjectDataCustom {
public:
  explicit TVelMarkerObject(std::string name) : TVelObjectDataCustom(std::move(name), K) {}
};

using TVelObjectDataSystem = TVelMarkerObject<ObjectKind::System>;
using TVelObjectDataGameData = TVelMarkerObject<ObjectKind::GameData>;
using TVelObjectDataSystemData = TVelMarkerObject<ObjectKind::SystemData>;
using TVelObjectDataEffect = TVelMarkerObject<ObjectKind::Effect>;
using TVelObjectDataSysCursor = TVelMarkerObject<ObjectKind::SysCursor>;
using TVelObjectDataCursor = TVelMarkerObject<ObjectKind::Cursor>;
using TVelObjectDataLog = TVelMarkerObject<ObjectKind::Log>;
using TVelObjectDataCamera = TVelMarkerObject<ObjectKind::Camera>;
using TVelObjectDataReplace = TVelMarkerObject<ObjectKind::Replace>;
using TVelObjectDataPath = TVelMarkerObject<ObjectKind::Path>;
using TVelObjectDataDirectShow = TVelMarkerObject<ObjectKind::DirectShow>;
using TVelObjectDataTCP = TVelMarkerObject<ObjectKind::TCP>;
using TVelObjectDataDialog = TVelMarkerObject<ObjectKind::Dialog>;
using TVelObjectDataSkipLog = TVelMarkerObject<ObjectKind::SkipLog>;
using TVelObjectDataFileLog = TVelMarkerObject<ObjectKind::FileLog>;
using TVelObjectMath = TVelMarkerObject<ObjectKind::Math>;
using TVelObjectConfig = TVelMarkerObject<ObjectKind::Config>;
using TVelObjectMisc = TVelMarkerObject<ObjectKind::Misc>;
using TVelObjectInput = TVelMarkerObject<ObjectKind::Input>;
using TVelObjectSystemKey = TVelMarkerObject<ObjectKind::SystemKey>;
using TVelObjectClipboard = TVelMarkerObject<ObjectKind::Clipboard>;
using TVelObjectDialogs = TVelMarkerObject<ObjectKind::Dialogs>;
using TVelObjectDataExtend = TVelMarkerObject<ObjectKind::Extend>;

} // namespace vel
