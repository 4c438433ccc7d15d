#pragma once
#include "objects/script_parts.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

// The text input dialog's rules, without a window. The edit field holds what
// the player typed, in UTF-8 as the desktop gives it; it is converted to
// Shift-JIS before the byte limit and the character checks.
class TTextInputModel {
public:
  TTextInputModel(std::string caption, std::string prompt, std::string text, int32_t maxLength);

  const std::string& Caption() const { return caption_; }
  const std::string& Prompt() const { return prompt_; }
  // "最大%d文字(２バイト文字は%d文字)までです。" with the limit and half of it;
  // empty without a limit (any negative maximum).
  std::string LimitLabel() const;
  // The characters the notice lists as forbidden.
  static const std::string& ForbiddenList();

  const std::string& Typed() const { return typedUtf8_; }
  void Type(std::string typedUtf8) { typedUtf8_ = std::move(typedUtf8); }

  // OK pressed: the message to show while the window stays, or empty when the
  // text is accepted (the result flag is then set).
  std::string Confirm();
  bool Confirmed() const { return confirmed_; }

  // The typed text in Shift-JIS; empty when it has no Shift-JIS form.
  std::string TypedSjis() const;
  bool TypedConverts() const;

private:
  std::string caption_;
  std::string prompt_;
  int32_t maxLength_;
  std::string typedUtf8_;
  bool confirmed_ = false;
};

// Why a Shift-JIS text cannot be confirmed under a byte limit (negative: none):
// the dialog's message, or empty when it can. Single-byte characters below 32,
// "\", "{", "}", a double quote and a comma are refused, as are user-defined
// two-byte characters (lead bytes 0xF0..0xF9), which no font draws; every other
// two-byte character is accepted.
std::string TextInputRefusal(std::string_view sjis, int32_t maxLength);

// The script-side settings of the text input dialog, a piece of the game state.
class TVelTextDialog final : public TScriptStatePart {
public:
  TVelTextDialog() { Reset(); }

  void Reset();
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  void SetPrompt(std::string prompt) { prompt_ = std::move(prompt); }
  void SetText(std::string text) { text_ = std::move(text); }
  void SetMaxLength(int32_t maxLength) { maxLength_ = maxLength; }
  const std::string& Caption() const { return caption_; }
  const std::string& Prompt() const { return prompt_; }
  const std::string& Text() const { return text_; }
  int32_t MaxLength() const { return maxLength_; }

  // Shows the dialog modally; the text becomes what the edit field held (also
  // when cancelled, when it has a Shift-JIS form). True only when OK closed it.
  bool Execute();

  // Caption, prompt, text (stream strings), maximum length (int32).
  bool SaveToStream(TStream& stream) override;
  bool LoadFromStream(TStream& stream) override;

private:
  std::string caption_;
  std::string prompt_;
  std::string text_;
  int32_t maxLength_ = -1;
};

} // namespace vel
