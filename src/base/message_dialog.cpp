/*
 * Builds the message and yes/no dialogs. Caption and message texts pass through case-blind
 * placeholder replacement before a dialog form is filled and handed to RunDialog. "%%%app" in a
 * caption is replaced from a title held in file-scope state, so SetApplicationTitle must run
 * before any dialog whose caption uses it.
 */
#include "base/message_dialog.h"

#include "base/sjis_text.h"
#include "platform/dialogs.h"

namespace vel {

namespace {

std::string title; // main thread only

std::string ExpandCaption(std::string_view caption) {
  return ReplaceIgnoringCase(caption.empty() ? std::string_view("%%%app") : caption, "%%%app", title);
}

std::string ExpandMessage(std::string_view message) { return ReplaceIgnoringCase(message, "%%%n", "\r\n"); }

std::string OrDefault(std::string_view text, std::string_view fallback) {
  return std::string(text.empty() ? fallback : text);
}

} // namespace

void SetApplicationTitle(std::string text) { title = std::move(text); }
const std::string& ApplicationTitle() { return title; }

// Walks the text one character at a time. At each position it compares the next pattern.size()
// bytes, lower-cased, with the lower-cased pattern. On a match it appends the replacement and
// skips the match. Otherwise it copies the whole SJIS character at i, so a match never starts
// inside a double-byte character. Example: "Hi %%%N" with "%%%n" and "\r\n" gives "Hi \r\n".
std::string ReplaceIgnoringCase(std::string_view text, std::string_view pattern, std::string_view replacement) {
  // An empty pattern would match at every position without advancing i, so the text is returned
  // unchanged instead.
  if (pattern.empty()) return std::string(text);
  const std::string lowerPattern = SJISLowerCase(pattern);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // A tail shorter than the pattern cannot match and is copied character by character.
    if (text.size() - i >= pattern.size() && SJISLowerCase(text.substr(i, pattern.size())) == lowerPattern) {
      out.append(replacement);
      i += pattern.size();
      continue;
    }
    const size_t size = SJISCharSize(text, i);
    out.append(text.substr(i, size));
    i += size;
  }
  return out;
}

void ShowMessageDialog(std::string_view caption, std::string_view message, std::string_view okText) {
  if (message.empty()) return;
  TDialogForm form;
  form.caption = ExpandCaption(caption);
  form.message = ExpandMessage(message);
  form.buttons = {{OrDefault(okText, "OK"), 312, 1}};
  form.closeResult = 0;
  RunDialog(form);
}

int AskYesNo(std::string_view caption, std::string_view message, std::string_view yesText,
             std::string_view noText) {
  if (message.empty()) return 1;
  TDialogForm form;
  form.caption = ExpandCaption(caption);
  form.message = ExpandMessage(message);
  // "No" comes first in the tab order and so has the focus.
  form.buttons = {{OrDefault(noText, "No"), 312, 0}, {OrDefault(yesText, "Yes"), 200, 1}};
  form.closeResult = 0;
  // Any result from RunDialog other than 1 answers 0.
  return RunDialog(form) == 1 ? 1 : 0;
}

} // namespace vel
