/*
 * Writes why a start was refused to standard error in terminal-safe form and, for a windowed
 * start, also in a message box.
 */
#include "shell/start_refusal.h"

#include "base/message_dialog.h"
#include "platform/clipboard.h"
#include "platform/terminal_text.h"

#include <cstdio>

namespace vel {

void ReportStartRefused(std::string_view why, bool windowed) {
  std::fprintf(stderr, "vel: %s\n", TerminalSafe(why).c_str());
  if (windowed) ShowMessageDialog("vel", SjisOrQuestionMarks(why), "");
}

} // namespace vel
