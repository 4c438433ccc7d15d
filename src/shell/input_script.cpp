#include "shell/input_script.h"

#include "platform/virtual_keys.h"

#include <fstream>
#include <sstream>

namespace vel {

namespace {

// Button1..Button16 of the gamepad file.
constexpr int32_t kPadButtons = 16;

} // namespace

std::optional<TInputScript> TInputScript::Parse(std::string_view text, std::string& error) {
  TInputScript script;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    int64_t frame = 0;
    std::string verb;
    if (!(fields >> frame)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      error = "line " + std::to_string(number) + ": a frame number comes first";
      return std::nullopt;
    }
    int32_t a = 0;
    int32_t b = 0;
    fields >> verb;
    const bool point = verb == "move" || verb == "click" || verb == "rclick";
    bool ok = false;
    if (point) ok = static_cast<bool>(fields >> a >> b);
    else if (verb == "key") ok = fields >> a && a > 0 && a < vk::Count;
    else if (verb == "pad") ok = fields >> a && a >= 1 && a <= kPadButtons;
    std::string rest;
    if (frame < 0 || !ok || fields >> rest) {
      error = "line " + std::to_string(number) + ": expected move/click/rclick X Y, key CODE or pad BUTTON";
      return std::nullopt;
    }
    if (verb == "pad") {
      script.padPresses_[frame] |= 1u << (a - 1);
      continue;
    }
    auto& now = script.events_[frame];
    if (point) now.push_back(TInputEvent::Motion(a, b));
    if (verb == "click" || verb == "rclick") {
      const int32_t button = verb == "click" ? vk::LButton : vk::RButton;
      now.push_back(TInputEvent::ButtonDown(button));
      script.events_[frame + 1].push_back(TInputEvent::ButtonUp(button));
    } else if (verb == "key") {
      now.push_back(TInputEvent::KeyDown(a));
      script.events_[frame + 1].push_back(TInputEvent::KeyUp(a));
    }
  }
  return script;
}

std::optional<TInputScript> TInputScript::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

std::optional<uint32_t> TInputScript::PadButtons(int64_t frame) const {
  const auto now = padPresses_.find(frame);
  if (now != padPresses_.end()) return now->second;
  if (padPresses_.contains(frame - 1)) return 0u;
  return std::nullopt;
}

void TInputScript::PushFrame(int64_t frame, TInputEventQueue& queue) const {
  const auto it = events_.find(frame);
  if (it != events_.end()) queue.Push(it->second);
}

} // namespace vel
