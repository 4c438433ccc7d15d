/*
 * Parses an input script into per-frame replay data: pointer, click and key lines become events in
 * events_, pad lines become button masks in padPresses_, and form lines become TFormAnswer
 * entries. Parse stops at the first bad line with ExpectedLine's text; PushFrame, PadButtons and
 * FormAnswers then serve the replay frame by frame.
 */
#include "shell/input_script.h"

#include "base/whole_file.h"
#include "platform/virtual_keys.h"
#include "shell/vel_config.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace vel {

namespace {

// Button1..Button16 of the gamepad file.
constexpr int32_t kPadButtons = 16;

// Slider names a config line may use, listed in this order in the error text; the matched enum
// value is stored in TFormAnswer::slider as an int.
constexpr std::array<std::pair<std::string_view, TVelConfig::TSlider>, 7> kSliders{{
    {"bgm", TVelConfig::TSlider::BGM},
    {"voice", TVelConfig::TSlider::Voice},
    {"se", TVelConfig::TSlider::SE},
    {"speed", TVelConfig::TSlider::MessageSpeed},
    {"alpha", TVelConfig::TSlider::MessageAlpha},
    {"autowait", TVelConfig::TSlider::AutoWait},
    {"autoclick", TVelConfig::TSlider::AutoClick},
}};

// Every kind of line after its frame number: its word and what follows it.
enum class TLineKind { Point, Key, Pad, Form };
struct TLineForm {
  std::string_view verb;
  std::string_view fields;
  TLineKind kind;
};
constexpr TLineForm kLineForms[] = {
    {"move", "X Y", TLineKind::Point},     {"click", "X Y", TLineKind::Point},
    {"rclick", "X Y", TLineKind::Point},   {"key", "CODE", TLineKind::Key},
    {"pad", "BUTTON", TLineKind::Pad},     {"type", "TEXT", TLineKind::Form},
    {"quickload", "ROW", TLineKind::Form}, {"config", "SLIDER POSITION", TLineKind::Form},
};

const TLineForm* FindLineForm(std::string_view verb) {
  for (const TLineForm& form : kLineForms)
    if (form.verb == verb) return &form;
  return nullptr;
}

// What a wrong line is told: every kind of line, and the sliders a config line names.
std::string ExpectedLine(int number) {
  std::string text = "line " + std::to_string(number) + ": expected a frame number and then ";
  for (const TLineForm& form : kLineForms) {
    // The first entry gets no separator, the last ' or ' and the rest ', ', ending in 'quickload
    // ROW or config SLIDER POSITION'.
    if (&form != kLineForms) text += &form == std::end(kLineForms) - 1 ? " or " : ", ";
    text.append(form.verb).append(" ").append(form.fields);
  }
  text += " (X Y in game pixels, CODE 1-" + std::to_string(vk::Count - 1) + ", BUTTON 1-" +
          std::to_string(kPadButtons) + ", SLIDER one of";
  for (const auto& [name, slider] : kSliders) text.append(" ").append(name);
  return text + ", POSITION 0-" + std::to_string(TVelConfig::SliderMax) + ")";
}

// The answer of a form line after its verb; nothing when the line is not one.
std::optional<TFormAnswer> ParseFormAnswer(const std::string& verb, std::istringstream& fields) {
  TFormAnswer answer;
  std::string rest;
  if (verb == "type") {
    answer.form = TFormAnswer::TForm::TextInput;
    fields >> std::ws;
    // The text is the rest of the line after leading whitespace, with inner spaces kept and
    // trailing blanks and a CRLF's CR dropped; an empty text is accepted.
    std::getline(fields, answer.text);
    while (!answer.text.empty() && (answer.text.back() == ' ' || answer.text.back() == '\t' ||
                                    answer.text.back() == '\r'))
      answer.text.pop_back();
    return answer;
  }
  if (verb == "quickload") {
    answer.form = TFormAnswer::TForm::QuickLoad;
    // A row must be a non-negative number with nothing after it.
    if (!(fields >> answer.value) || answer.value < 0 || fields >> rest) return std::nullopt;
    return answer;
  }
  if (verb == "config") {
    answer.form = TFormAnswer::TForm::Config;
    std::string name;
    fields >> name >> answer.value;
    const auto slider = std::find_if(kSliders.begin(), kSliders.end(), [&](const auto& s) { return s.first == name; });
    // A failed read of the name or position leaves the stream failed, so !fields catches a missing
    // field before the name and range checks.
    if (!fields || slider == kSliders.end() || answer.value < 0 || answer.value > TVelConfig::SliderMax ||
        fields >> rest)
      return std::nullopt;
    answer.slider = static_cast<int32_t>(slider->second);
    return answer;
  }
  return std::nullopt;
}

} // namespace

std::vector<std::string_view> TInputScript::LineWords() {
  std::vector<std::string_view> words;
  for (const TLineForm& form : kLineForms) words.push_back(form.verb);
  return words;
}

std::optional<TInputScript> TInputScript::Parse(std::string_view text, std::string& error) {
  TInputScript script;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Everything from '#' on is dropped before parsing, so a type line's text cannot hold '#'.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    int64_t frame = 0;
    std::string verb;
    if (!(fields >> frame)) {
      // Only a line that is blank after comment removal is skipped; any other line not starting
      // with a number is an error.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      error = ExpectedLine(number);
      return std::nullopt;
    }
    fields >> verb;
    const TLineForm* form = FindLineForm(verb);
    if (form && form->kind == TLineKind::Form) {
      auto answer = ParseFormAnswer(verb, fields);
      if (frame < 0 || !answer) {
        error = ExpectedLine(number);
        return std::nullopt;
      }
      answer->frame = frame;
      script.answers_.push_back(std::move(*answer));
      continue;
    }
    int32_t a = 0;
    int32_t b = 0;
    const bool point = form && form->kind == TLineKind::Point;
    bool ok = false;
    // Point coordinates are not range-checked; a key code must lie in 1..vk::Count-1, a pad button
    // in 1..16, and an unknown verb leaves ok false.
    if (point) ok = static_cast<bool>(fields >> a >> b);
    else if (form && form->kind == TLineKind::Key) ok = fields >> a && a > 0 && a < vk::Count;
    else if (form && form->kind == TLineKind::Pad) ok = fields >> a && a >= 1 && a <= kPadButtons;
    std::string rest;
    // A negative frame or any word after the expected fields rejects the line.
    if (frame < 0 || !ok || fields >> rest) {
      error = ExpectedLine(number);
      return std::nullopt;
    }
    if (verb == "pad") {
      // Button n sets bit n-1, so '7 pad 3' sets 4 at frame 7; pad lines on one frame combine.
      script.padPresses_[frame] |= 1u << (a - 1);
      continue;
    }
    auto& now = script.events_[frame];
    if (point) now.push_back(TInputEvent::Motion(a, b));
    // '10 click 5 6' puts Motion(5, 6) and the left ButtonDown at frame 10 and the ButtonUp at
    // frame 11; key lines split the same way.
    if (verb == "click" || verb == "rclick") {
      const int32_t button = verb == "click" ? vk::LButton : vk::RButton;
      now.push_back(TInputEvent::ButtonDown(button));
      script.events_[frame + 1].push_back(TInputEvent::ButtonUp(button));
    } else if (verb == "key") {
      now.push_back(TInputEvent::KeyDown(a));
      script.events_[frame + 1].push_back(TInputEvent::KeyUp(a));
    }
  }
  // Stable, so answers of one frame keep their file order; Release walks them in this order and
  // stops at the first future frame.
  std::stable_sort(script.answers_.begin(), script.answers_.end(),
                   [](const TFormAnswer& a, const TFormAnswer& b) { return a.frame < b.frame; });
  return script;
}

std::optional<TInputScript> TInputScript::Load(const std::filesystem::path& file, std::string& error) {
  const auto in = OpenFileForRead(file);
  const auto bytes = in ? ReadWhole(*in, TWholeFileKind::Settings) : nullptr;
  if (!bytes) {
    error = "cannot read " + file.string() + " whole (an input file holds at most " +
            std::to_string(WholeFileLimit(TWholeFileKind::Settings) >> 20) + " MiB)";
    return std::nullopt;
  }
  const std::vector<uint8_t>& text = bytes->Bytes();
  return Parse(std::string(text.begin(), text.end()), error);
}

// Presses give their mask; the frame after gives 0 unless it has presses too, so presses at 10 and
// 11 give masks at both and 0 at 12; other frames give nothing.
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
