#pragma once
#include "objects/drawable_objects.h"
#include "objects/image_lib.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// A scroll bar built from a bar image and a thumb image: positions on the bar
// map to a value from 0 to a maximum, and the thumb is placed at the value
// along the bar's track.
class TImageScrollBar : public TPresentationObject {
public:
  // The state record written before the two image records.
  static constexpr size_t BlockSize = 706;
  static constexpr size_t MaxNameLength = 127;
  static constexpr int32_t Horizontal = 0;
  static constexpr int32_t Vertical = 1;
  // The button state a mouse move carries while the left button is held.
  static constexpr int32_t HeldButton = 8;

  explicit TImageScrollBar(TImageOwner owner = {});

  void Reset() override;
  // Places the thumb, updates both images, then keeps a change visible for
  // one full update after the one in which it happened.
  void Update(int32_t code, int32_t elapsedMs) override;
  void Draw(TARGB8888CellDraw* target, int32_t pass, int32_t offsetY, int32_t offsetX) override;
  // Both images' mouse handling; while the left button is held, a drag.
  void MouseMove(int32_t code, int32_t x, int32_t y) override;
  // A click on the bar.
  void MouseButton(int32_t code, int32_t x, int32_t y) override;
  // The state record, then the thumb's and the bar's image records. A record
  // whose maximum is below 1, whose track end is not beyond its start or whose
  // orientation is unknown is refused.
  bool SaveToStream(TStream& stream) override;
  bool LoadFromStream(TStream& stream) override;
  void RememberState() override;
  // Both images as remembered, then measured again.
  void RestoreState() override;

  int32_t X() const override { return x_; }
  int32_t Y() const override { return y_; }
  int32_t Z() const override { return z_; }
  int32_t Alpha() const override { return thumb_.Alpha(); }
  // File 0 is the thumb's, file 1 the bar's.
  std::string FileName(int index) const override;
  bool Visible() const override { return thumb_.Visible(); }
  int32_t MotionIndex() const override { return thumb_.MotionIndex(); }
  std::string MotionName() const override { return thumb_.MotionName(); }
  int32_t EventMask() const override { return eventMask_; }
  int32_t HotPointX() const override { return thumb_.HotPointX(); }
  int32_t HotPointY() const override { return thumb_.HotPointY(); }

  // Loads both images and measures the track; false when either image did
  // not load.
  bool LoadFiles(std::string_view thumbFile, std::string_view barFile, int32_t orientation);
  // The track from the images' current cells: it runs between half a thumb
  // from either end of the bar, and is at least one pixel long.
  void Measure();
  void SetPosition(int32_t x, int32_t y, int32_t z);
  // The bar at the position, the thumb at the value along the track, above the bar.
  void Layout();
  // The value at a point on the bar (rounded half to even, within 0 .. max);
  // a new value is taken as a change. Nothing unless the code shares a bit
  // with the event mask and the point hits the bar image.
  void PointToValue(int32_t code, int32_t x, int32_t y);
  // Clamps to 0 .. max; a new value is a change.
  void ChangeValue(int32_t value);
  // Clamps to 0 .. max without a change.
  void SetValue(int32_t value);
  // Ignored below 1; the value is clamped down to it.
  void SetMax(int32_t max);

  void Show();
  void Hide();
  void SetSoundChannel(int32_t channel);
  void SetLipSyncChannel(int32_t channel);

  int32_t Value() const { return value_; }
  int32_t Max() const { return max_; }
  int32_t Orientation() const { return orientation_; }
  int32_t TrackStart() const { return start_; }
  int32_t TrackEnd() const { return end_; }
  // Set by a change, kept through one full update.
  bool Changed() const { return changed_; }
  const std::string& ThumbFile() const { return thumbFile_; }
  const std::string& BarFile() const { return barFile_; }
  TImageLib& Thumb() { return thumb_; }
  TImageLib& BarImage() { return bar_; }

  std::function<void()> OnChange;

private:
  void ClearState();
  void TakeValue(int32_t value);
  std::vector<uint8_t> WriteBlock() const;
  bool ReadBlock(TStream& stream);

  int32_t x_ = 0, y_ = 0, z_ = 0;
  int32_t start_ = 0, end_ = 1;
  int32_t barWidth_ = 0, barHeight_ = 0;
  int32_t thumbWidth_ = 0, thumbHeight_ = 0;
  int32_t orientation_ = Horizontal;
  std::string thumbFile_, barFile_;
  int32_t value_ = 0;
  int32_t max_ = 100;
  int32_t eventMask_ = 255;
  int32_t secondMask_ = 255; // kept in the record only
  bool changed_ = false;
  bool previousChanged_ = false;
  TImageLib thumb_;
  TImageLib bar_;
};

} // namespace vel
