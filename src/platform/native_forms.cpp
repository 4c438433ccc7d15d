/*
 * Keeps the main-thread state behind native forms: the headless switch, and the two hooks that
 * SetFormHooks installs and that FormIdle and FormClosed call when set.
 */
#include "platform/native_forms.h"

#include "platform/gtk_form.h"

#include <cstdio>
#include <string>

namespace vel {
namespace {

bool formsHeadless = false;             // main thread only
std::function<void()> whileOpenHook;    // main thread only
std::function<void()> afterCloseHook;   // main thread only

} // namespace

void SetFormsHeadless(bool headless) { formsHeadless = headless; }

// A headless run hides forms even when a display is there and GTK started.
bool NativeFormsShown() { return !formsHeadless && GtkReady(); }

void SetFormHooks(std::function<void()> whileOpen, std::function<void()> afterClose) {
  // Either hook may be empty, which makes its call do nothing.
  whileOpenHook = std::move(whileOpen);
  afterCloseHook = std::move(afterClose);
}

void FormIdle() {
  if (whileOpenHook) whileOpenHook();
}

void FormClosed() {
  if (afterCloseHook) afterCloseHook();
}

void ReportFormSkipped(std::string_view formName) {
  const std::string line = std::string(formName) + ": not shown without a display\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

} // namespace vel
