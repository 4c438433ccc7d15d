#include "base/error_log.h"
#include "base/system_data.h"
#include "devices/input_state.h"
#include "platform/clock.h"
#include "platform/sjis.h"
#include "script/interpreter/vel_script.h"
#include "shell/engine_graphic.h"
#include "shell/vel_system.h"

#include <algorithm>
#include <exception>

namespace vel {

namespace {

constexpr int32_t kTextLeft = 20;
constexpr int32_t kTitleTop = 100;
constexpr int32_t kLinesTop = 150;
constexpr int32_t kLineStep = 12;
constexpr int32_t kFontHeight = 12;
constexpr int32_t kFontWidth = 6;
constexpr int32_t kOverlayFontSlot = 0;
constexpr size_t kMaxErrorLines = 31;
constexpr uint32_t kTextColour = 0xFFFFFF88;
constexpr uint32_t kBrushColour = 0xFF000000;

// A line of text on an opaque black box, as a window's text out draws it.
void DrawBoxedText(TARGB8888& screen, int32_t x, int32_t y, const std::string& text) {
  TTextExtent extent;
  screen.DrawText(x, y, text, kFontWidth, kFontHeight, kTextColour, kOverlayFontSlot, false, extent);
  if (extent.x <= 0) return;
  screen.FillRect(x, y, x + extent.x, y + std::max(extent.y, kFontHeight), kBrushColour);
  screen.DrawText(x, y, text, kFontWidth, kFontHeight, kTextColour, kOverlayFontSlot, false, extent);
}

} // namespace

void TVelSystem::DrawOverlay() {
  // Nothing in the engine enters the single-step overlay.
  if (overlay_ != TOverlayState::Stopped && overlay_ != TOverlayState::ScriptError) return;
  TVelScript& script = CurrentScript();
  input_->Update();
  lastFrameTime_ = static_cast<int64_t>(NowMs());
  try {
    script.DrawScene(SystemConfig.Interlace == 1 ? 1 : 0, true, 65535);
  } catch (const std::exception&) {
    // The overlay shows the fault that this scene already logged.
  }
  if (overlay_ == TOverlayState::Stopped) {
    DrawOverlayTexts(Sjis("■停止中"), {Sjis("[位置]") + script.Reader().GetPositionText()}, 0);
  } else {
    ErrorRaised = false;
    const std::vector<std::string>& lines = ErrorLogLines();
    const size_t shown = std::min(lines.size(), kMaxErrorLines);
    DrawOverlayTexts(Sjis("■スクリプトエラー"), {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(shown)},
                     kLineStep);
  }
}

void TVelSystem::DrawOverlayTexts(const std::string& title, const std::vector<std::string>& lines,
                                  int32_t lineStep) {
  // Over what the player sees: the spare buffer while a transition mixes into it.
  TARGB8888& screen = CurrentGraphic().Graphic().GetDisplayBuffer();
  DrawBoxedText(screen, kTextLeft, kTitleTop, title);
  for (size_t i = 0; i < lines.size(); ++i) {
    DrawBoxedText(screen, kTextLeft, kLinesTop + lineStep * static_cast<int32_t>(i), lines[i]);
  }
  // The texts sit outside the draw list's bands: present the whole frame.
  Render(true);
}

} // namespace vel
