#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_events.h"

namespace vel {

// Input replayed at given frames, one event a line ("#" starts a comment):
//   <frame> move <x> <y>     the pointer moves (back-buffer pixels)
//   <frame> click <x> <y>    the pointer moves and the left button clicks
//   <frame> rclick <x> <y>   the same with the right button
//   <frame> key <code>       a key (virtual-key code) is pressed
//   <frame> pad <button>     a button (1-16, as the gamepad file numbers
//                            them) of the first gamepad is pressed
// A click, key or pad button is released in the frame after its press.
// A headless run shows no native form; lines of their own answer them there:
//   <frame> type <text>      the text input dialog: the text (UTF-8, to the
//                            line's end) is typed and OK pressed
//   <frame> quickload <row>  the quick load list: the row (0 the first) is
//                            chosen and OK pressed
//   <frame> config <slider> <position>
//                            the configuration dialog: a slider (bgm, voice,
//                            se, speed, alpha, autowait or autoclick) moves to
//                            the position (0-10) and OK is pressed
// Such a line answers the first form of its kind that opens at or after its
// frame; a form with no answer left is cancelled.
struct TFormAnswer {
  enum class TForm { TextInput, QuickLoad, Config };
  int64_t frame = 0;
  TForm form = TForm::TextInput;
  std::string text;     // the typed text
  int32_t value = 0;    // the row, or the slider's position
  int32_t slider = 0;   // a TVelConfig::TSlider
};

class TInputScript {
public:
  // Nothing, with `error` naming the line, when the text is not of this form.
  static std::optional<TInputScript> Parse(std::string_view text, std::string& error);
  static std::optional<TInputScript> Load(const std::filesystem::path& file, std::string& error);
  // The word of every kind of line, as a wrong line's error lists them.
  static std::vector<std::string_view> LineWords();

  // Pushes the events of a frame.
  void PushFrame(int64_t frame, TInputEventQueue& queue) const;
  const std::map<int64_t, std::vector<TInputEvent>>& Events() const { return events_; }
  // Whether a line presses a pad button.
  bool UsesPad() const { return !padPresses_.empty(); }
  // The pad buttons held from this frame on (bit 0 the first), when they
  // change at it.
  std::optional<uint32_t> PadButtons(int64_t frame) const;
  // The form answers, by frame.
  const std::vector<TFormAnswer>& FormAnswers() const { return answers_; }

private:
  std::map<int64_t, std::vector<TInputEvent>> events_;
  // The pad buttons pressed at a frame, each released at the next.
  std::map<int64_t, uint32_t> padPresses_;
  std::vector<TFormAnswer> answers_;
};

} // namespace vel
