/*
 * Reads a screen's layout file and provides the helpers that read it, place parts from it and keep
 * a picture of the display under the screen. ReadLayout loads the name-value list once per layout
 * name, and the other layout helpers and PlacePart read that list, so ReadLayout must run before
 * them. ForgetLayout clears the remembered name so the next ReadLayout reads the file again.
 * TakeSnapshot copies the display into snapshot_, and DrawSnapshot queues that copy onto a draw
 * list each frame.
 */
#include "objects/screens/screen_base.h"

#include "base/data_access.h"
#include "base/number_text.h"
#include "imaging/draw/blend_kernels.h"
#include "imaging/draw/draw_list.h"
#include "objects/image_lib.h"

#include <string_view>

namespace vel {

namespace {

// The snapshot's draw depth; it goes in the AddDraw argument that the file select screen fills
// with a part's Z.
constexpr int32_t kSnapshotPriority = -1000;
constexpr int32_t kSnapshotBlendMode = bmNormal;

} // namespace

bool TScreenBase::ReadLayout(std::string_view scriptName, std::string_view defaultName) {
  const std::string name(scriptName.empty() ? defaultName : scriptName);
  // Same name already read: the current layout and the parts built from it stay, and false tells
  // the caller not to rebuild.
  if (layoutRead_ && name == layoutName_) return false;
  // Cleared before opening, so a missing or unreadable file leaves an empty list and every lookup
  // falls back to its default.
  layout_.Clear();
  if (auto stream = OpenDataStreamLogged(name, TDataUse::Data, TWholeFileKind::Settings))
    layout_.LoadFromStream(stream.get());
  // Name and flag are recorded even when the file did not open, so a missing file is not tried
  // again until ForgetLayout.
  layoutName_ = name;
  layoutRead_ = true;
  return true;
}

void TScreenBase::PlacePart(TImageLib& image, std::string_view folder, const std::string& prefix) const {
  const std::string files = LayoutValue(prefix + ".Filename");
  // "base.png,over.png" gives main "base.png" and second "over.png"; with no comma, substr(0,
  // npos) takes the whole text and second stays empty.
  const size_t comma = files.find(',');
  const std::string main = files.substr(0, comma);
  const std::string second = comma == std::string::npos ? std::string() : files.substr(comma + 1);
  // With no main picture the image keeps what it holds, but it is still moved and given a hit area
  // below.
  if (!main.empty())
    image.LoadFile(std::string(folder) + main, second.empty() ? std::string() : std::string(folder) + second);
  int32_t position[3];
  // Missing values come back as 0, so "10,20" places the part at x 10, y 20, z 0.
  LayoutInts(prefix + ".Position", position, 3);
  image.MoveTo(position[0], position[1], position[2], 0);
  int32_t hit[4];
  LayoutInts(prefix + ".HitSize", hit, 4);
  image.SetHitRect(hit[0], hit[1], hit[2], hit[3]);
}

int32_t TScreenBase::LayoutInt(std::string_view name, int32_t defaultValue) const {
  return StrToIntDef(layout_.Value(name), defaultValue);
}

void TScreenBase::LayoutInts(std::string_view name, int32_t* values, int count) const {
  const std::string text = layout_.Value(name);
  std::string_view rest = text;
  for (int i = 0; i < count; ++i) {
    const size_t comma = rest.find(',');
    // A field that is not a number becomes 0; the last field has no comma, so npos takes the rest,
    // rest becomes empty, and any later fields are 0.
    values[i] = StrToIntDef(rest.substr(0, comma), 0);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
}

void TScreenBase::TakeSnapshot(const TARGB8888& display, uint32_t blendColor) {
  snapshot_.Assign(&display);
  // An empty display leaves an empty snapshot, which DrawSnapshot then skips.
  if (snapshot_.Empty()) return;
  const int32_t w = snapshot_.GetWidth();
  const int32_t h = snapshot_.GetHeight();
  snapshot_.SetAlphaRect(0, 0, w, h, 255);
  // The colour is the raw layout value; 0 skips the blend.
  if (blendColor != 0) snapshot_.FillRectBlend(0, 0, w, h, blendColor, kSnapshotBlendMode, 0, h);
}

void TScreenBase::DrawSnapshot(TARGB8888CellDraw& target) const {
  if (snapshot_.Empty()) return;
  target.AddDraw(0, 0, 0, 0, snapshot_.GetWidth(), snapshot_.GetHeight(), kSnapshotPriority, 0, &snapshot_, 0, 255,
                 0, 0xFFFFFF, bmCopy);
}

void TScreenBase::ForgetLayout() {
  layoutName_.clear();
  layoutRead_ = false;
}

} // namespace vel
