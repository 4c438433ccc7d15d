#include "shell/input_script.h"

#include "platform/virtual_keys.h"

#include <fstream>
#include <sstream>

namespace vel {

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
    const bool ok = frame >= 0 && (point ? static_cast<bool>(fields >> a >> b)
                                         : verb == "key" && static_cast<bool>(fields >> a) && a > 0 && a < vk::Count);
    std::string rest;
    if (!ok || fields >> rest) {
      error = "line " + std::to_string(number) + ": expected move/click/rclick X Y or key CODE";
      return std::nullopt;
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

void TInputScript::PushFrame(int64_t frame, TInputEventQueue& queue) const {
  const auto it = events_.find(frame);
  if (it != events_.end()) queue.Push(it->second);
}

} // namespace vel
