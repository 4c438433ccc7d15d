/*
 * Implements an image object that scripts place and animate. Each Update counts a timed move and
 * fade down by the elapsed milliseconds and eases position and alpha toward their targets. It then
 * advances the owned animation and reports motion changes. Draw offsets the anchored position and
 * either adds a filled rectangle or lets the animation draw itself. Mouse moves switch between the
 * "*OnMouse" and "*OffMouse" motions through hit tests. While SystemConfig.RecordOnly is set,
 * loads, visibility and motions are only remembered, and RestoreState replays them later.
 */
#include "objects/image_lib.h"

#include "base/data_access.h"
#include "base/saturate.h"
#include "base/sjis_text.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "base/table_math.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/draw/blend_kernels.h"
#include "imaging/draw/draw_list.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>

namespace vel {

namespace {

// Positions come from scripts and save records unchecked, so their sums are
// taken in 64 bits and held to the 32-bit range.
int32_t RoundToInt(float value) {
  // The negated compares also send NaN to INT32_MIN. A value such as 3e10 gives INT32_MAX instead
  // of an out-of-range cast.
  const double rounded = std::nearbyint(double(value));
  if (!(rounded > double(INT32_MIN))) return INT32_MIN;
  if (!(rounded < double(INT32_MAX))) return INT32_MAX;
  return static_cast<int32_t>(rounded);
}

// The clock of a move or fade in 1024ths; 1024 when the duration is none.
int32_t Progress(int32_t remaining, int32_t duration) {
  // A zero or negative duration counts as finished. The product is taken in 64 bits. Example: 250
  // ms left of 1000 gives 1024 - 256000/1000 = 768.
  if (duration < 1) return 1024;
  return static_cast<int32_t>(1024 - int64_t(remaining) * 1024 / duration);
}

// The offset of an anchor within a size: 1 centres, 2 takes the far edge, and any other value the
// near edge. Example: width 101 with anchor 1 gives 50.
int32_t Share(int32_t size, int32_t anchor) {
  if (anchor == 1) return size / 2;
  if (anchor == 2) return size;
  return 0;
}

// Only the leading part of the text is compared, ignoring case through SJISSameText.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SJISSameText(s.substr(0, prefix.size()), prefix);
}

bool IsCaptureName(std::string_view name) {
  return StartsWithNoCase(name, "$$$gamethreadimage") || StartsWithNoCase(name, "$$$systemthreadimage");
}

// Parses "rect,x,y,w,h,colour"; items left out keep their defaults.
bool ParseFillRect(std::string_view spec, int32_t& x, int32_t& y, int32_t& w, int32_t& h, uint32_t& colour) {
  // Accepts "rect" alone or "rect" followed by a comma, so "rectangle" is refused. Unset items
  // default to 0, 0, 800, 600, and -1, which becomes colour 0xFFFFFFFF.
  if (!StartsWithNoCase(spec, "rect")) return false;
  std::string_view rest = spec.substr(4);
  if (!rest.empty() && rest[0] != ',') return false;
  std::array<int64_t, 5> values{0, 0, 800, 600, -1};
  for (size_t i = 0; i < values.size() && !rest.empty(); ++i) {
    // Drops the comma in front of each item. The check above guarantees the first one is a comma.
    rest.remove_prefix(1);
    const size_t end = std::min(rest.find(','), rest.size());
    std::string item(rest.substr(0, end));
    rest.remove_prefix(end);
    // An empty item, as in "rect,,5", keeps that slot's default. So does an item with no digits or
    // with trailing characters, through the check below.
    if (item.empty()) continue;
    const bool hex = item[0] == '$';
    char* stop = nullptr;
    const char* begin = item.c_str() + (hex ? 1 : 0);
    // A leading '$' switches to hexadecimal. Example: "$1F" gives 31.
    const long long v = std::strtoll(begin, &stop, hex ? 16 : 10);
    if (stop != begin && *stop == '\0') values[i] = v;
  }
  x = int32_t(values[0]);
  y = int32_t(values[1]);
  w = int32_t(values[2]);
  h = int32_t(values[3]);
  colour = uint32_t(values[4]);
  return true;
}

// A capture's name made unique for the caches: "_" and a random hexadecimal
// number go before the extension, so the picture still decodes by its kind.
std::string WithRandomSuffix(std::string_view name) {
  // A single generator is seeded once per process. The suffix keeps 24 bits, at most six hex
  // digits after '_', which fits the 16-byte buffer.
  static std::mt19937 generator{std::random_device{}()};
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "_%x", unsigned(generator() % 0x1000000u));
  // A dot counts as an extension only after the last slash. So "shot.png" becomes
  // "shot_<hex>.png", while "dir.x/shot" becomes "dir.x/shot_<hex>".
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("\\/");
  const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  const size_t at = hasExtension ? dot : name.size();
  return std::string(name.substr(0, at)) + suffix + std::string(name.substr(at));
}

int32_t animationDrawOption = 0;

} // namespace

void SetAnimationDrawOption(int32_t value) { animationDrawOption = value; }

int32_t AnimationDrawOption() { return animationDrawOption; }

int32_t InterpolateEasing(int32_t from, int32_t to, int32_t type, int32_t t) {
  // Times outside 0..1023 return the endpoints, so every type lands exactly on `to` once Progress
  // reaches 1024.
  if (t < 0) return from;
  if (t > 1023) return to;
  const float u = float(t) / 1024.0f;
  const float f = float(from);
  const float g = float(to);
  switch (type) {
  case 1:
    return RoundToInt(LinearInterpolate(f, g, u));
  case 2:
    return RoundToInt(BSplineInterpolate(f, f, g, g, u));
  case 3:
    return RoundToInt(EaseOutInterpolate(f, g, u));
  case 4:
    return RoundToInt(EaseInInterpolate(f, g, u));
  case 5:
    return RoundToInt(HermiteInterpolate(f, f, g, g, u, 1.0f, 1.0f));
  case 6:
    // The random offset is scaled by the time left (1 - u), so the shake shrinks to nothing at the
    // end of the move.
    return RoundToInt(EaseOutInterpolate(f, g, u) + float(TableRandom(40) - 20) * (1.0f - u));
  default:
    // Type 0 and any unknown type jump straight to the target.
    return to;
  }
}

TImageLib::TImageLib(TImageOwner owner)
    : owner_(owner), animation_(std::make_unique<TAnimationBmp>(owner.sound, 0)) {
  // Runs after animation_ exists, because Reset clears the animation and hands it sound channels.
  Reset();
}

TImageLib::~TImageLib() = default;

void TImageLib::ClearState() {
  // Resets everything except the animation and the kept layers. Reset and LoadFromStream clear
  // those two separately.
  active_ = visible_ = false;
  alpha_ = 255;
  cell_ = 0;
  x_ = y_ = z_ = fromX_ = fromY_ = fromZ_ = toX_ = toY_ = toZ_ = 0;
  moveRemaining_ = moveDuration_ = 0;
  easing_ = 0;
  fromAlpha_ = toAlpha_ = 255;
  fadeRemaining_ = fadeDuration_ = 0;
  hit_ = {};
  clip_ = {};
  mouseX_ = mouseY_ = -10000;
  anchorX_ = anchorY_ = 0;
  eventMask_ = drawMask_ = 255;
  hotX_ = hotY_ = 0;
  scriptFlag_ = 1;
  soundChannel_ = lipSyncChannel_ = 0;
  soundVolume_ = 255;
  paused_ = false;
  names_ = {};
  isRect_ = false;
  rect_ = {};
  effects_ = {};
  temp_ = 0;
  userInts_.clear();
  userTexts_.clear();
  rememberedNames_ = {};
  rememberedVisible_ = false;
  rememberedMotion_.clear();
}

void TImageLib::Reset() {
  animation_->Clear();
  ClearState();
  kept_ = {};
  if (owner_.sound) {
    // Only with a sound output: the lip-sync and sound channels default to two below the owner's
    // voice and effect channel counts.
    SetLipSyncChannel(owner_.voiceChannels - 2);
    SetSoundChannel(owner_.effectChannels - 2);
  }
}

void TImageLib::SetSoundChannel(int32_t channel) {
  soundChannel_ = channel;
  // Both setters pass the pair together, because the animation takes lip-sync and sound channels
  // in one call.
  animation_->SetChannels(lipSyncChannel_, soundChannel_);
}

void TImageLib::SetLipSyncChannel(int32_t channel) {
  lipSyncChannel_ = channel;
  animation_->SetChannels(lipSyncChannel_, soundChannel_);
}

void TImageLib::SetSoundVolume(int32_t volume) {
  soundVolume_ = std::clamp(volume, 0, 255);
  animation_->SetVolumeScale(soundVolume_);
}

std::string TImageLib::FileName(int index) const {
  if (index < 0 || index >= NameCount) return {};
  return names_[size_t(index)];
}

std::string TImageLib::GetFileSpec() const {
  // A rectangle is rebuilt in ParseFillRect's form with a hex colour, so the spec parses back to
  // the same rectangle. Example: the default gives "rect,0,0,800,600,$ffffffff".
  if (!isRect_) return names_[0];
  char text[96];
  std::snprintf(text, sizeof text, "rect,%d,%d,%d,%d,$%.8x", rect_.x, rect_.y, rect_.w, rect_.h, rect_.colour);
  return text;
}

void TImageLib::Show() { active_ = visible_ = true; }

void TImageLib::Hide() { active_ = visible_ = false; }

void TImageLib::Appear() {
  // Under RecordOnly, only the flags change and no motion plays.
  if (SystemConfig.RecordOnly) {
    visible_ = rememberedVisible_ = true;
    return;
  }
  const bool wasVisible = visible_;
  // Calls this class's Show directly, past any override of the virtual. "*Enable" is forced only
  // on a change from hidden to visible.
  TImageLib::Show();
  if (!wasVisible) SetMotionByName("*Enable", true);
}

void TImageLib::Disappear() {
  if (SystemConfig.RecordOnly) {
    visible_ = rememberedVisible_ = false;
    return;
  }
  // Only an active, visible image looks for "*Disable". When found, the image plays it and stays
  // active, so Draw keeps showing the motion. visible_ drops at once, so MouseMove ignores the
  // image.
  const int32_t disable = visible_ && active_ ? animation_->FindMotion("*Disable") : -1;
  if (disable < 0) {
    TImageLib::Hide();
    return;
  }
  SetMotion(disable, false);
  visible_ = false;
}

int32_t TImageLib::GetMotion() const { return animation_->GetMotion(); }

std::string TImageLib::GetMotionName() const {
  std::string name;
  animation_->GetMotionName(animation_->GetMotion(), name);
  return name;
}

int32_t TImageLib::IndexOfMotion(std::string_view name) const { return animation_->FindMotion(name); }

void TImageLib::SetMotion(int32_t index, bool force) {
  if (SystemConfig.RecordOnly) {
    // Remembered as decimal text. RestoreState tells it apart from a motion name because it is all
    // digits.
    rememberedMotion_ = std::to_string(index);
    return;
  }
  // Indexes outside the animation's motions are ignored. An inactive image is shown first, which
  // also sets visible_.
  if (index < 0 || index >= int32_t(animation_->Data().motions.size())) return;
  if (index == animation_->GetMotion() && !force) return;
  if (!active_) Show();
  animation_->SetMotion(index);
}

void TImageLib::SetMotionByName(std::string_view name, bool force) {
  if (SystemConfig.RecordOnly) {
    rememberedMotion_ = std::string(name);
    return;
  }
  SetMotion(IndexOfMotion(name), force);
}

void TImageLib::MoveTo(int32_t x, int32_t y, int32_t z, int32_t ms) {
  // A new move begins from the previous target, not from the current interpolated position.
  fromX_ = toX_;
  fromY_ = toY_;
  fromZ_ = toZ_;
  toX_ = x;
  toY_ = y;
  toZ_ = z;
  moveDuration_ = moveRemaining_ = std::max(ms, 0);
  // A zero or negative time places the image at once. Progress then returns 1024, and Update keeps
  // it there.
  if (ms <= 0) {
    x_ = fromX_ = x;
    y_ = fromY_ = y;
    z_ = fromZ_ = z;
  }
}

void TImageLib::FadeTo(int32_t alpha, int32_t ms) {
  alpha = std::clamp(alpha, 0, 255);
  fromAlpha_ = toAlpha_;
  toAlpha_ = alpha;
  fadeDuration_ = fadeRemaining_ = std::max(ms, 0);
  if (ms <= 0) alpha_ = fromAlpha_ = alpha;
}

void TImageLib::Update(int32_t, int32_t elapsedMs) {
  // Negative elapsed times count as zero, so the clocks never run backwards.
  const int32_t elapsed = std::max(elapsedMs, 0);
  moveRemaining_ = std::max(0, moveRemaining_ - elapsed);
  const int32_t t = Progress(moveRemaining_, moveDuration_);
  x_ = InterpolateEasing(fromX_, toX_, easing_, t);
  y_ = InterpolateEasing(fromY_, toY_, easing_, t);
  // Depth and alpha always ease linearly, whatever easing_ says.
  z_ = InterpolateEasing(fromZ_, toZ_, 1, t);

  fadeRemaining_ = std::max(0, fadeRemaining_ - elapsed);
  alpha_ = InterpolateEasing(fromAlpha_, toAlpha_, 1, Progress(fadeRemaining_, fadeDuration_));

  // Moves and fades advance even while inactive; only the animation waits for the image to be
  // active.
  if (!active_) return;
  // A paused image still advances its animation, but by zero time.
  animation_->Advance(paused_ ? 0 : elapsed);
  const int32_t cell = animation_->GetMotion();
  // cell_ holds the last motion index seen, so OnCellChanged fires once per change, including
  // changes the animation makes itself.
  if (cell != cell_) {
    cell_ = cell;
    if (OnCellChanged) OnCellChanged();
  }
}

int32_t TImageLib::GetWidth() const { return isRect_ ? rect_.w : animation_->Data().width; }

int32_t TImageLib::GetHeight() const { return isRect_ ? rect_.h : animation_->Data().height; }

int32_t TImageLib::ShareX(int32_t anchor) const { return Share(GetWidth(), anchor); }

int32_t TImageLib::ShareY(int32_t anchor) const { return Share(GetHeight(), anchor); }

int32_t TImageLib::GetAnchoredX(int32_t which) const {
  // Where anchor `which` falls, given the target x placed by the current anchor. Example: width
  // 100, anchorX_ 1, toX_ 300 and which 0 give 300 - 50 + 0 = 250.
  return SaturateToInt32(int64_t(toX_) - ShareX(anchorX_) + ShareX(which));
}

int32_t TImageLib::GetAnchoredY(int32_t which) const {
  return SaturateToInt32(int64_t(toY_) - ShareY(anchorY_) + ShareY(which));
}

bool TImageLib::HitTest(int32_t x, int32_t y) const {
  // The point relative to the anchored top-left of the current position. hit_ is x, y, w, h and
  // counts only with a positive size. Otherwise, or on a miss, the animation's own hit areas
  // decide.
  const int64_t px = int64_t(x) - (int64_t(x_) - ShareX(anchorX_));
  const int64_t py = int64_t(y) - (int64_t(y_) - ShareY(anchorY_));
  const bool inOwn = hit_.c > 0 && hit_.d > 0 && hit_.a <= px && px < int64_t(hit_.a) + hit_.c && hit_.b <= py &&
                     py < int64_t(hit_.b) + hit_.d;
  return inOwn || animation_->Hits().HitTest(SaturateToInt32(px), SaturateToInt32(py));
}

bool TImageLib::HitCentre(int32_t& x, int32_t& y) const {
  // The area as left, top, right, bottom relative to the anchored origin.
  std::array<int64_t, 4> area{};
  // Without a sized hit rectangle, the first animation hit entry with positive width and height is
  // used.
  if (hit_.c > 0 && hit_.d > 0) {
    area = {hit_.a, hit_.b, int64_t(hit_.a) + hit_.c, int64_t(hit_.b) + hit_.d};
  } else {
    const THitStack& hits = animation_->Hits();
    const auto usable = [&](int32_t i) {
      const THitStack::TEntry& e = hits.Entry(i);
      return e.left < e.right && e.top < e.bottom;
    };
    int32_t i = 0;
    while (i < hits.Count() && !usable(i)) ++i;
    if (i == hits.Count()) return false;
    const THitStack::TEntry& entry = hits.Entry(i);
    area = {entry.left, entry.top, entry.right, entry.bottom};
  }
  // Example: x_ 100, anchor 0 and hit rectangle 10, 20, 40, 30 give x = 100 + 10 + 40/2 = 130.
  x = SaturateToInt32(int64_t(x_) - ShareX(anchorX_) + area[0] + (area[2] - area[0]) / 2);
  y = SaturateToInt32(int64_t(y_) - ShareY(anchorY_) + area[1] + (area[3] - area[1]) / 2);
  return true;
}

void TImageLib::MouseMove(int32_t code, int32_t x, int32_t y) {
  // The mouse is stored even when the image is hidden or masked, because Draw's clip test reads
  // it.
  mouseX_ = x;
  mouseY_ = y;
  if (!visible_ || (eventMask_ & code) == 0) return;
  const int32_t onMouse = animation_->FindMotion("*OnMouse");
  if (onMouse < 0) return;
  const bool current = animation_->GetMotion() == onMouse;
  const bool inside = HitTest(x, y);
  // "*OffMouse" is looked up by name; when it is missing, SetMotion ignores the -1, but
  // OnMouseLeave still fires.
  if (!inside && current) {
    SetMotionByName("*OffMouse", true);
    if (OnMouseLeave) OnMouseLeave();
  } else if (inside && !current) {
    SetMotion(onMouse, true);
    if (OnMouseEnter) OnMouseEnter();
  }
}

void TImageLib::Draw(TARGB8888CellDraw* target, int32_t pass, int32_t offsetY, int32_t offsetX) {
  // Nothing is drawn without a target, for a pass outside drawMask_, for an inactive image, for an
  // empty main name, or at zero alpha.
  if (!target || (drawMask_ & pass) == 0 || !active_ || names_[0].empty() || alpha_ == 0) return;
  const int64_t anchoredX = int64_t(x_) - ShareX(anchorX_);
  const int64_t anchoredY = int64_t(y_) - ShareY(anchorY_);
  // A clip area with zero width or height is off. Otherwise the image is drawn only while the last
  // mouse position, relative to the anchored origin, lies in clip_. The test gates the whole draw
  // rather than cutting pixels.
  if (clip_.a != clip_.c && clip_.b != clip_.d) {
    const int64_t mx = mouseX_ - anchoredX;
    const int64_t my = mouseY_ - anchoredY;
    if (!(clip_.a <= mx && mx < clip_.c && clip_.b <= my && my < clip_.d)) return;
  }
  const int32_t ox = SaturateToInt32(anchoredX + offsetX);
  const int32_t oy = SaturateToInt32(anchoredY + offsetY);
  if (isRect_) {
    // Blended like every other picture: the colour's alpha scaled by the
    // image's own fades the rectangle over what lies below.
    const uint32_t a = ((rect_.colour >> 24) * uint32_t(alpha_) / 255) << 24;
    // The rectangle's x and y are offsets from the anchored origin.
    const int64_t left = int64_t(ox) + rect_.x;
    const int64_t top = int64_t(oy) + rect_.y;
    target->AddFill(SaturateToInt32(left), SaturateToInt32(top), SaturateToInt32(left + rect_.w), SaturateToInt32(top + rect_.h), z_, 0,
                    a | (rect_.colour & 0xFFFFFF), bmNormal);
    return;
  }
  animation_->DrawTo(*target, ox, oy, z_, alpha_);
}

void TImageLib::SetUserInts(std::vector<int32_t> values) {
  // Lists longer than MaxUserValues are cut to that length; shorter ones are kept whole.
  values.resize(std::min(values.size(), MaxUserValues));
  userInts_ = std::move(values);
}

void TImageLib::SetUserTexts(std::vector<std::string> texts) {
  texts.resize(std::min(texts.size(), MaxUserValues));
  userTexts_ = std::move(texts);
}

// The index wraps through the low four bits: 17 goes to slot 1, and -1 to slot 15.
void TImageLib::SetEffect(int index, std::string_view text) { effects_[size_t(index & 15)] = std::string(text); }

void TImageLib::ApplyEffects() {
  auto& items = animation_->Images().items;
  // Only as many strings as the animation has image entries, up to sixteen, are handed over.
  for (size_t i = 0; i < size_t(EffectCount) && i < items.size(); ++i) items[i]->SetEffect(effects_[i]);
}

std::unique_ptr<TMemoryStream> TImageLib::OpenLayer(std::string& name, bool fromKept) {
  if (fromKept) {
    // A kept copy matches only by exact name, and empty slots never match.
    for (const TKeptLayer& layer : kept_)
      if (!layer.name.empty() && layer.name == name) return std::make_unique<TMemoryStream>(layer.bytes);
  }
  std::unique_ptr<TMemoryStream> stream = OpenDataStreamLogged(name, TDataUse::Picture);
  // Only screen captures become kept layers; other files are opened again on every load.
  if (!stream || !IsCaptureName(name)) return stream;
  const auto free = std::find_if(kept_.begin(), kept_.end(), [](const TKeptLayer& l) { return l.name.empty(); });
  // When every slot is taken, the last slot is overwritten.
  TKeptLayer& slot = free != kept_.end() ? *free : kept_.back();
  // The caller's name changes through the reference, so LoadNames stores the suffixed name the
  // copy is kept under.
  name = WithRandomSuffix(name);
  slot.name = name;
  slot.bytes = stream->Bytes();
  return stream;
}

void TImageLib::ForgetImportsOfEarlierRuns(std::array<std::string, NameCount>& names) {
  for (std::string& name : names) {
    // Only "$$$fileimport" names that data access no longer resolves are cleared; any other name
    // is left unchanged.
    if (!StartsWithNoCase(name, "$$$fileimport") || !ResolveDataPath(name).empty()) continue;
    std::fprintf(stderr, "vel: a picture imported before the game was restarted is not read again; "
                         "its image is loaded without it\n");
    name.clear();
  }
}

bool TImageLib::LoadNames(std::array<std::string, NameCount> names, bool keepLayers) {
  // Without keepLayers, captures kept by earlier loads are dropped before opening.
  if (!keepLayers) kept_ = {};
  std::unique_ptr<TMemoryStream> main = OpenLayer(names[0], keepLayers);
  // A main file that fails empties the animation and every name, and no layer is tried.
  if (!main || !animation_->LoadFromStream(main.get(), names[0])) {
    animation_->Clear();
    names_ = {};
    return false;
  }
  names_[0] = names[0];
  bool loaded = true;
  // second, layer3, layer4, layer5 fill image data slots 0 to 3.
  for (int slot = 0; slot < NameCount - 1; ++slot) {
    std::string& name = names[size_t(slot + 1)];
    // Stored before and again after opening, because OpenLayer may rename a capture.
    names_[size_t(slot + 1)] = name;
    if (name.empty()) continue;
    std::unique_ptr<TMemoryStream> layer = OpenLayer(name, keepLayers);
    names_[size_t(slot + 1)] = name;
    // A failing layer makes the result false, but the remaining layers still load.
    if (!layer || !animation_->LoadImageData(slot, layer.get(), name)) loaded = false;
  }
  // Channels, volume and the current motion are read back into the new animation after the load.
  animation_->SetChannels(lipSyncChannel_, soundChannel_);
  animation_->SetVolumeScale(soundVolume_);
  cell_ = animation_->GetMotion();
  return loaded;
}

bool TImageLib::LoadFile(std::string_view main, std::string_view second, bool keepLayers, bool force,
                         std::string_view layer5, std::string_view layer4, std::string_view layer3) {
  // Each name is cut to MaxNameLength characters, the most a name field of the save block holds.
  const auto cut = [](std::string_view s) { return std::string(s.substr(0, MaxNameLength)); };
  // The parameters come as layer5, layer4, layer3, but the array keeps slots 2..4 as layer3,
  // layer4, layer5.
  std::array<std::string, NameCount> names{cut(main), cut(second), cut(layer3), cut(layer4), cut(layer5)};
  if (SystemConfig.RecordOnly) {
    // Under a movie: loaded when the objects are rebuilt after it.
    rememberedNames_ = std::move(names);
    rememberedMotion_ = "0";
    return true;
  }
  // An empty main name clears the image and counts as success.
  if (names[0].empty()) {
    animation_->Clear();
    names_ = {};
    isRect_ = false;
    return true;
  }
  TFillRect rect;
  if (ParseFillRect(names[0], rect.x, rect.y, rect.w, rect.h, rect.colour)) {
    animation_->Clear();
    names_ = {};
    names_[0] = names[0];
    isRect_ = true;
    rect_ = rect;
    return true;
  }
  const bool anyVirtual =
      std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("$$$"); });
  // Identical names already loaded are not reloaded unless forced. Any name starting with "$$$"
  // always reloads.
  if (!force && !isRect_ && names == names_ && !anyVirtual) return true;
  isRect_ = false;
  return LoadNames(std::move(names), keepLayers);
}

void TImageLib::RememberState() {
  rememberedNames_ = names_;
  rememberedVisible_ = visible_;
  rememberedMotion_ = GetMotionName();
}

void TImageLib::RestoreState() {
  const std::array<std::string, NameCount> names = rememberedNames_;
  // Passes names 4, 3, 2 to match LoadFile's reversed layer parameters. Forced, with kept layers
  // allowed, so kept captures serve their names.
  LoadFile(names[0], names[1], true, true, names[4], names[3], names[2]);
  if (rememberedVisible_)
    Appear();
  else
    Hide();
  const std::string& motion = rememberedMotion_;
  // Digits only are a motion index, as SetMotion remembers it; anything else, including empty
  // text, is looked up as a name.
  const bool number = !motion.empty() && std::all_of(motion.begin(), motion.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (number)
    SetMotion(std::atoi(motion.c_str()));
  else
    SetMotionByName(motion);
}

} // namespace vel
