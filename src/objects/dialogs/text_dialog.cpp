/*
 * Implements the text input dialog. TVelTextDialog holds the script's settings and saves them with
 * the game state. Execute builds a TTextInputModel from them, runs the view through RunForm and
 * copies the edited text back. The model's Confirm converts the typed UTF-8 to Shift-JIS and asks
 * TextInputRefusal to check the byte limit and forbidden characters.
 */
#include "objects/dialogs/text_dialog.h"

#include "base/sjis_text.h"
#include "base/stream.h"
#include "base/stream_string.h"
#include "objects/dialogs/dialog_views.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"

#include <cstdio>

namespace vel {
namespace {

// The single bytes refused besides control codes, matching what ForbiddenList shows.
constexpr std::string_view kForbiddenSingleBytes = "\\{},\"";

// Two-byte characters the user defines himself (外字): no installed font has them.
bool IsUserDefinedLead(unsigned char lead) { return lead >= 0xF0 && lead <= 0xF9; }

// Fills in the limit and its half, so a limit of 21 reads as 21 and 10; the 128-byte buffer cuts
// off anything longer.
std::string Formatted(std::string_view utf8Format, int32_t limit) {
  char text[128];
  std::snprintf(text, sizeof text, Sjis(utf8Format).c_str(), static_cast<int>(limit), static_cast<int>(limit / 2));
  return text;
}

} // namespace

std::string TextInputRefusal(std::string_view sjis, int32_t maxLength) {
  // The limit counts bytes, so a limit of 10 takes ten single-byte or five two-byte characters.
  if (maxLength >= 0 && sjis.size() > static_cast<size_t>(maxLength))
    return Formatted("最大%d文字(2バイト文字は%d文字)までです。", maxLength);
  for (size_t i = 0; i < sjis.size(); i += SJISCharSize(sjis, i)) {
    const auto byte = static_cast<unsigned char>(sjis[i]);
    const bool refused = SJISCharSize(sjis, i) == 2
                             ? IsUserDefinedLead(byte)
                             : byte < 32 || kForbiddenSingleBytes.find(sjis[i]) != std::string_view::npos;
    if (refused) return Sjis("使用禁止文字が含まれています。");
  }
  return {};
}

TTextInputModel::TTextInputModel(std::string caption, std::string prompt, std::string text, int32_t maxLength)
    : caption_(std::move(caption)), prompt_(std::move(prompt)), maxLength_(maxLength),
      typedUtf8_(SjisToUtf8(text).value_or(std::string())) {}

std::string TTextInputModel::LimitLabel() const {
  return maxLength_ < 0 ? std::string() : Formatted("最大%d文字(２バイト文字は%d文字)までです。", maxLength_);
}

const std::string& TTextInputModel::ForbiddenList() { return Sjis("\\ { } \" ,"); }

std::string TTextInputModel::TypedSjis() const { return Utf8ToSjis(typedUtf8_).value_or(std::string()); }

bool TTextInputModel::TypedConverts() const { return Utf8ToSjis(typedUtf8_).has_value(); }

std::string TTextInputModel::Confirm() {
  const std::optional<std::string> sjis = Utf8ToSjis(typedUtf8_);
  // Typed text with no Shift-JIS form gets the forbidden-character message, not the length one.
  std::string refusal = sjis ? TextInputRefusal(*sjis, maxLength_) : Sjis("使用禁止文字が含まれています。");
  // A refused confirm also clears an earlier acceptance.
  confirmed_ = refusal.empty();
  return refusal;
}

void TVelTextDialog::Reset() {
  caption_ = Sjis("テキスト入力ダイアログ");
  prompt_ = Sjis("入力してください。");
  text_.clear();
  maxLength_ = -1;
}

bool TVelTextDialog::Execute() {
  TTextInputModel model(caption_, prompt_, text_, maxLength_);
  const int result = RunForm(model, "text input dialog", 0, ShowTextInputView);
  // The edit is kept even on cancel, but only when it converts; otherwise the previous text stays.
  if (model.TypedConverts()) text_ = model.TypedSjis();
  // Both the view's answer and the model's flag must agree.
  return result == 1 && model.Confirmed();
}

// The field order here must match LoadFromStream.
bool TVelTextDialog::SaveToStream(TStream& stream) {
  WriteStreamString(&stream, caption_);
  WriteStreamString(&stream, prompt_);
  WriteStreamString(&stream, text_);
  stream.WriteI32(maxLength_);
  return true;
}

bool TVelTextDialog::LoadFromStream(TStream& stream) {
  // Reads into locals first, so a short or broken record leaves every setting unchanged.
  std::string caption, prompt, text;
  int32_t maxLength = 0;
  if (!ReadStreamString(&stream, caption) || !ReadStreamString(&stream, prompt) || !ReadStreamString(&stream, text) ||
      !stream.TryReadI32(maxLength)) {
    return false;
  }
  caption_ = std::move(caption);
  prompt_ = std::move(prompt);
  text_ = std::move(text);
  maxLength_ = maxLength;
  return true;
}

} // namespace vel
