/*
 * Supplies the base object's default behaviour. Construction takes the draw group from the kind
 * once. Reset clears the camera offset, saving and loading report success without touching the
 * stream, and the update, draw, mouse and state hooks do nothing. HitTest never reports a hit.
 */
#include "objects/object_data.h"

namespace vel {

TVelObjectDataCustom::TVelObjectDataCustom(std::string name, ObjectKind kind)
    : name_(std::move(name)), kind_(kind), group_(DrawGroupOf(kind)) {}

void TVelObjectDataCustom::Reset() { SetCameraOffset(0, 0); }

std::string TVelObjectDataCustom::GetStatusText() const { return {}; }

// Returning true lets an object without a payload go through a save or load record without failing
// it.
bool TVelObjectDataCustom::SaveToStream(TStream&) { return true; }

bool TVelObjectDataCustom::LoadFromStream(TStream&) { return true; }

void TVelObjectDataCustom::Update(int32_t, int32_t) {}

void TVelObjectDataCustom::Draw(TARGB8888CellDraw*, int32_t, bool) {}

void TVelObjectDataCustom::MouseMove(int32_t, int32_t, int32_t) {}

void TVelObjectDataCustom::MouseButton(int32_t, int32_t, int32_t) {}

bool TVelObjectDataCustom::HitTest(int32_t, int32_t, int32_t) { return false; }

void TVelObjectDataCustom::RestoreState() {}

void TVelObjectDataCustom::RememberState() {}

} // namespace vel
