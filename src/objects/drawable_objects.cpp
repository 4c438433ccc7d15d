/*
 * Connects script objects that draw to their presentation objects. TVelObjectDataDrawable forwards
 * reset, update, drawing, saving and state calls to the owned presentation. It converts screen
 * points to the presentation's coordinates, subtracting the camera offset unless the object's z is
 * 1000 or more. The kind classes add their hit tests and mouse handling. The default kind-specific
 * presentation operations do nothing, so a presentation only needs to override those its kind
 * uses.
 */
#include "objects/drawable_objects.h"

#include "devices/input_state.h"
#include "platform/virtual_keys.h"

namespace vel {

namespace {

// Objects at this z or above stay in place when the camera moves.
constexpr int32_t kCameraFreeZ = 1000;
// The scroll bar's drag state: the left button held.
constexpr int32_t kLeftButtonHeld = InputDown | vk::LButton;
// Passed to the scroll bar in place of the code while the left button is held.
constexpr int32_t kHeldButtonState = 8;

} // namespace

// --- TPresentationObject ---

bool TPresentationObject::Click(int32_t, int32_t, int32_t) { return false; }

void TPresentationObject::Advance(int32_t) {}

void TPresentationObject::MouseButton(int32_t, int32_t, int32_t) {}

// --- TVelObjectDataDrawable ---

TVelObjectDataDrawable::TVelObjectDataDrawable(std::string name, ObjectKind kind,
                                               std::unique_ptr<TPresentationObject> presentation)
    : TVelObjectDataCustom(std::move(name), kind), presentation_(std::move(presentation)) {}

// Decided from the current z on every call, so moving an object across 1000 changes its camera
// handling at once.
bool TVelObjectDataDrawable::IgnoresCamera() const { return presentation_->Z() >= kCameraFreeZ; }

// With the camera at x 100, a point at screen x 150 reaches a z 0 object at 50 and a z 1000 object
// at 150.
int32_t TVelObjectDataDrawable::LocalX(int32_t x) const { return IgnoresCamera() ? x : x - CameraX(); }

int32_t TVelObjectDataDrawable::LocalY(int32_t y) const { return IgnoresCamera() ? y : y - CameraY(); }

void TVelObjectDataDrawable::Reset() {
  TVelObjectDataCustom::Reset();
  presentation_->Reset();
}

std::string TVelObjectDataDrawable::GetStatusText() const {
  const TPresentationObject& p = *presentation_;
  // For x 10, y 20, z 5 and alpha 255 this gives "xyza(10,20,5,255)", followed by the file, show
  // and optional motion parts.
  std::string text = "xyza(" + std::to_string(p.X()) + "," + std::to_string(p.Y()) + "," + std::to_string(p.Z()) +
                     "," + std::to_string(p.Alpha()) + ")";
  text += "file(" + p.FileName(0) + "," + p.FileName(1) + ")";
  text += p.Visible() ? "show(1)" : "show(0)";
  if (ReportsMotion()) text += "motion(" + std::to_string(p.MotionIndex()) + "," + p.MotionName() + ")";
  return text;
}

bool TVelObjectDataDrawable::SaveToStream(TStream& stream) { return presentation_->SaveToStream(stream); }

bool TVelObjectDataDrawable::LoadFromStream(TStream& stream) { return presentation_->LoadFromStream(stream); }

void TVelObjectDataDrawable::Update(int32_t code, int32_t elapsedMs) { presentation_->Update(code, elapsedMs); }

void TVelObjectDataDrawable::Draw(TARGB8888CellDraw* target, int32_t pass, bool passFlag) {
  if (!IgnoresCamera()) {
    // The offsets are passed y first, matching the parameter order of the presentation's Draw.
    presentation_->Draw(target, pass, CameraY(), CameraX());
  } else if (passFlag) {
    presentation_->Draw(target, pass, 0, 0);
  }
}

void TVelObjectDataDrawable::MouseMove(int32_t code, int32_t x, int32_t y) {
  presentation_->MouseMove(code, LocalX(x), LocalY(y));
}

void TVelObjectDataDrawable::RestoreState() { presentation_->RestoreState(); }

void TVelObjectDataDrawable::RememberState() { presentation_->RememberState(); }

// --- kinds ---

bool TVelObjectDataMessage::HitTest(int32_t code, int32_t, int32_t) {
  // The event only advances the message; the hit always reports false.
  Presentation().Advance(code);
  return false;
}

bool TVelObjectDataButton::HitTest(int32_t code, int32_t x, int32_t y) {
  return Presentation().Click(code, LocalX(x), LocalY(y));
}

void TVelObjectDataScrollBar::MouseMove(int32_t, int32_t x, int32_t y) {
  // An empty query counts as the button not held.
  const int32_t state = input_ && input_(kLeftButtonHeld) ? kHeldButtonState : 0;
  Presentation().MouseMove(state, LocalX(x), LocalY(y));
}

void TVelObjectDataScrollBar::MouseButton(int32_t code, int32_t x, int32_t y) {
  // The code is passed through unchanged; only the point is made local.
  Presentation().MouseButton(code, LocalX(x), LocalY(y));
}

} // namespace vel
