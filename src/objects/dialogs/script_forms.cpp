/*
 * Backs the simple input and memo forms. Typed text stays in UTF-8 and is converted to Shift-JIS
 * only when it is confirmed, copied or read back; text with no Shift-JIS form is refused. The
 * memo's size is clamped to fixed bounds, and its layout is derived from that size.
 */
#include "objects/dialogs/script_forms.h"

#include "platform/clipboard.h"
#include "platform/sjis.h"

#include <algorithm>

namespace vel {

const std::string& RefusedTextMessage() { return Sjis("使用禁止文字が含まれています。"); }

TSimpleInputModel::TSimpleInputModel() : label(Sjis("テキストを入力してください")) {}

std::string TSimpleInputModel::Press(bool ok) {
  // With OK hidden, the remaining button also confirms, so Press(false) then counts as
  // confirmation.
  const bool confirms = ok || !okShown;
  // Only a confirming press is checked; a plain Cancel always closes and leaves confirmed_ false.
  if (confirms && !Utf8ToSjis(typedUtf8)) return RefusedTextMessage();
  confirmed_ = confirms;
  return {};
}

std::string TSimpleInputModel::Text() const { return Utf8ToSjis(typedUtf8).value_or(std::string()); }

TMemoModel::TMemoModel()
    : caption(Sjis("タイトル")), label(Sjis("キャプション")), okText(Sjis("ＯＫ")),
      copyText(Sjis("クリップボードにコピー")), cancelText(Sjis("キャンセル")) {}

void TMemoModel::SetLines(const std::vector<std::string>& lines) {
  typedUtf8.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) typedUtf8 += '\n';
    // A line with no UTF-8 form becomes "?", so the line count is kept.
    typedUtf8 += SjisToUtf8(lines[i]).value_or("?");
  }
}

bool TMemoModel::Lines(std::vector<std::string>& lines) const {
  const std::optional<std::string> sjis = Utf8ToSjis(typedUtf8);
  if (!sjis) return false;
  lines.clear();
  size_t start = 0;
  while (true) {
    const size_t end = sjis->find('\n', start);
    std::string line = sjis->substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Drops a carriage return before each line feed, so CR LF text splits into the same lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

void TMemoModel::RequestSize(int32_t width, int32_t height) {
  width_ = std::clamp(width, kMinWidth, kMaxWidth);
  height_ = std::clamp(height, kMinHeight, kMaxHeight);
}

TMemoLayout TMemoModel::LayoutFor(int32_t width, int32_t height) {
  TMemoLayout layout;
  layout.width = std::clamp(width, kMinWidth, kMaxWidth);
  layout.height = std::clamp(height, kMinHeight, kMaxHeight);
  // At the smallest size of 440 by 160, the box is 424 by 104, the buttons' top is at 128, OK is
  // at 162 and Cancel at 306.
  layout.boxWidth = layout.width - 16;
  layout.boxHeight = layout.height - 48 - 8;
  layout.buttonTop = layout.height - 32;
  layout.okLeft = layout.width - 278;
  layout.cancelLeft = layout.width - 134;
  return layout;
}

std::string TMemoModel::Confirm() {
  // A read-only memo is confirmed without converting its text.
  if (editable && !Utf8ToSjis(typedUtf8)) return RefusedTextMessage();
  confirmed_ = true;
  return {};
}

void TMemoModel::Copy() const {
  if (const std::optional<std::string> sjis = Utf8ToSjis(typedUtf8)) ScriptClipboard().SetText(*sjis);
}

} // namespace vel
