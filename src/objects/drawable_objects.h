#pragma once
#include "objects/object_data.h"

#include <functional>
#include <memory>
#include <string>

namespace vel {

// The presentation object a drawable script object wraps: an image, a message
// window, a button or a scroll bar. The script object maps its slots onto these
// and applies the camera offset.
class TPresentationObject {
public:
  virtual ~TPresentationObject() = default;

  virtual void Reset() = 0;
  virtual void Update(int32_t code, int32_t elapsedMs) = 0;
  virtual void Draw(TARGB8888CellDraw* target, int32_t pass, int32_t offsetY, int32_t offsetX) = 0;
  virtual void MouseMove(int32_t code, int32_t x, int32_t y) = 0;
  // The stream record; false when it could not be written or read back whole.
  virtual bool SaveToStream(TStream& stream) = 0;
  virtual bool LoadFromStream(TStream& stream) = 0;
  virtual void RememberState() = 0;
  virtual void RestoreState() = 0;

  virtual int32_t X() const = 0;
  virtual int32_t Y() const = 0;
  virtual int32_t Z() const = 0;
  virtual int32_t Alpha() const = 0;
  // File name 0 (main) or 1 (second).
  virtual std::string FileName(int index) const = 0;
  virtual bool Visible() const = 0;
  virtual int32_t MotionIndex() const = 0;
  virtual std::string MotionName() const = 0;
  // Mouse, click, advance and cursor-point tests apply only when the caller's
  // code shares a bit with this mask.
  virtual int32_t EventMask() const = 0;
  // The point keyboard and pad cursor moves aim at, relative to X, Y; (0, 0) is none.
  virtual int32_t HotPointX() const = 0;
  virtual int32_t HotPointY() const = 0;

  // Kind-specific operations: a button's click test, a message window's
  // advance step and a scroll bar's click or drag.
  virtual bool Click(int32_t code, int32_t x, int32_t y);
  virtual void Advance(int32_t code);
  virtual void MouseButton(int32_t code, int32_t x, int32_t y);
};

// Base of the drawable kinds: owns the presentation object (never null).
class TVelObjectDataDrawable : public TVelObjectDataCustom {
public:
  TPresentationObject& Presentation() const { return *presentation_; }

  void Reset() override;
  std::string GetStatusText() const override;
  bool SaveToStream(TStream& stream) override;
  bool LoadFromStream(TStream& stream) override;
  void Update(int32_t code, int32_t elapsedMs) override;
  // Below z 1000 the object is drawn with the camera offset; at 1000 or more it
  // is drawn as it stands, and only when `passFlag` is set.
  void Draw(TARGB8888CellDraw* target, int32_t pass, bool passFlag) override;
  void MouseMove(int32_t code, int32_t x, int32_t y) override;
  void RestoreState() override;
  void RememberState() override;

protected:
  TVelObjectDataDrawable(std::string name, ObjectKind kind, std::unique_ptr<TPresentationObject> presentation);
  // A screen point in the presentation's own coordinates: less the camera
  // offset, unchanged at z 1000 or more.
  int32_t LocalX(int32_t x) const;
  int32_t LocalY(int32_t y) const;
  bool IgnoresCamera() const;
  // Whether the status ends with the motion.
  virtual bool ReportsMotion() const { return true; }

private:
  std::unique_ptr<TPresentationObject> presentation_;
};

class TVelObjectDataImage : public TVelObjectDataDrawable {
public:
  TVelObjectDataImage(std::string name, std::unique_ptr<TPresentationObject> image)
      : TVelObjectDataImage(std::move(name), ObjectKind::Image, std::move(image)) {}

protected:
  TVelObjectDataImage(std::string name, ObjectKind kind, std::unique_ptr<TPresentationObject> image)
      : TVelObjectDataDrawable(std::move(name), kind, std::move(image)) {}
};

class TVelObjectDataSysImage final : public TVelObjectDataImage {
public:
  TVelObjectDataSysImage(std::string name, std::unique_ptr<TPresentationObject> image)
      : TVelObjectDataImage(std::move(name), ObjectKind::SysImage, std::move(image)) {}
};

// A message window; a hit test hands the event to its advance step.
class TVelObjectDataMessage final : public TVelObjectDataDrawable {
public:
  TVelObjectDataMessage(std::string name, std::unique_ptr<TPresentationObject> window)
      : TVelObjectDataDrawable(std::move(name), ObjectKind::Message, std::move(window)) {}

  bool HitTest(int32_t code, int32_t x, int32_t y) override;
};

// A button; a hit test runs its click test.
class TVelObjectDataButton : public TVelObjectDataDrawable {
public:
  TVelObjectDataButton(std::string name, std::unique_ptr<TPresentationObject> button)
      : TVelObjectDataButton(std::move(name), ObjectKind::Button, std::move(button)) {}

  bool HitTest(int32_t code, int32_t x, int32_t y) override;

protected:
  TVelObjectDataButton(std::string name, ObjectKind kind, std::unique_ptr<TPresentationObject> button)
      : TVelObjectDataDrawable(std::move(name), kind, std::move(button)) {}
};

class TVelObjectDataSysButton final : public TVelObjectDataButton {
public:
  TVelObjectDataSysButton(std::string name, std::unique_ptr<TPresentationObject> button)
      : TVelObjectDataButton(std::move(name), ObjectKind::SysButton, std::move(button)) {}
};

// Answers whether an input code word is on (the input state's IsInput).
using TInputQuery = std::function<bool(int32_t code)>;

// A scroll bar. Mouse moves reach it with the held-button state (8 while the
// left button is held, else 0) in place of the code.
class TVelObjectDataScrollBar final : public TVelObjectDataDrawable {
public:
  TVelObjectDataScrollBar(std::string name, TInputQuery input, std::unique_ptr<TPresentationObject> bar)
      : TVelObjectDataDrawable(std::move(name), ObjectKind::ScrollBar, std::move(bar)), input_(std::move(input)) {}

  void MouseMove(int32_t code, int32_t x, int32_t y) override;
  void MouseButton(int32_t code, int32_t x, int32_t y) override;

protected:
  bool ReportsMotion() const override { return false; }

private:
  TInputQuery input_;
};

} // namespace vel
