/*
 * Answers a TDialogForm in one of three ways, checked in order by RunDialog: from an installed
 * TScriptedDialogs, which records each form and hands out its queued answers; by printing the
 * texts to standard error when no native forms are shown; or by building a GTK window of fixed
 * layout and running it modally. Each button's click handler ends that modal run with the button's
 * own result. CentredOver computes where such a window goes, clamped into a work area.
 */
#include "platform/dialogs.h"

#include "platform/gtk_form.h"
#include "platform/native_forms.h"
#include "platform/terminal_text.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace vel {
namespace {

// Set by the TScriptedDialogs constructor and cleared by its destructor; RunDialog checks it
// before anything else.
TScriptedDialogs* scripted = nullptr; // main thread only

struct TButtonAnswer {
  GtkWindow* window;
  int result;
};

void OnButtonClicked(GtkButton*, gpointer data) {
  auto* answer = static_cast<TButtonAnswer*>(data);
  EndModal(answer->window, answer->result);
}

// Without a display the dialog's texts go to standard error, so that a failure
// reported by a dialog is never lost.
void PrintDialog(const TDialogForm& form) {
  std::string text = TerminalSafe(ToUtf8(form.caption)) + "\n";
  const std::string message = ToUtf8(form.message);
  // Each line of the message by itself, its other control characters replaced.
  for (size_t start = 0; start <= message.size();) {
    const size_t end = std::min(message.find_first_of("\r\n", start), message.size());
    text += TerminalSafe(std::string_view(message).substr(start, end - start)) + "\n";
    // A CR LF pair counts as one break, so "a\r\nb" moves start 0 → 3 → 5 and prints "a" then "b";
    // because the loop runs while start equals the size, a message ending in a break, or an empty
    // one, prints a last empty line.
    start = end + (message.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

int ShowGtkDialog(const TDialogForm& form) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), ToUtf8(form.caption).c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_deletable(GTK_WINDOW(window), FALSE);
  SetStyle(window, "ＭＳ Ｐゴシック", 12);

  // A layout, unlike a fixed container, keeps its own size whatever its children ask.
  GtkWidget* area = gtk_layout_new(nullptr, nullptr);
  gtk_widget_set_size_request(area, 420, 100);
  gtk_container_add(GTK_CONTAINER(window), area);

  GtkWidget* label = gtk_label_new(ToUtf8(form.message).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 1); // the size request below sets the width
  gtk_widget_set_size_request(label, 409, form.labelHeight);
  SetStyle(label, "ＭＳ ゴシック", 13);
  gtk_layout_put(GTK_LAYOUT(area), label, 8, form.labelTop);

  GtkWidget* rule = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_size_request(rule, 420, 1);
  gtk_layout_put(GTK_LAYOUT(area), rule, 0, 64);

  std::vector<TButtonAnswer> answers;
  // Reserving first means push_back never reallocates, so each &answers.back() handed to a handler
  // stays valid until RunModal returns and the vector goes away.
  answers.reserve(form.buttons.size());
  GtkWidget* first = nullptr;
  for (const TDialogButton& spec : form.buttons) {
    GtkWidget* button = gtk_button_new_with_label(ToUtf8(spec.text).c_str());
    gtk_widget_set_size_request(button, 97, 25);
    SetStyle(button, "ＭＳ Ｐゴシック", 12, "min-height: 0; padding-top: 0; padding-bottom: 0; ");
    gtk_layout_put(GTK_LAYOUT(area), button, spec.left, 72);
    answers.push_back({GTK_WINDOW(window), spec.result});
    g_signal_connect(button, "clicked", G_CALLBACK(OnButtonClicked), &answers.back());
    if (!first) first = button;
  }

  gtk_widget_show_all(area);
  if (first) {
    gtk_widget_set_can_default(first, TRUE);
    gtk_window_set_default(GTK_WINDOW(window), first);
    gtk_widget_grab_focus(first);
  }
  return RunModal(GTK_WINDOW(window), form.closeResult);
}

} // namespace

TScreenPoint CentredOver(const TScreenRect& owner, int32_t width, int32_t height, const TScreenRect& workArea) {
  // Computed in 64 bits so that extreme rectangles cannot overflow; an owner at x 100, 800 wide,
  // with a dialog 420 wide gives 100 + 190 = 290.
  int64_t x = int64_t{owner.x} + (int64_t{owner.w} - width) / 2;
  int64_t y = int64_t{owner.y} + (int64_t{owner.h} - height) / 2;
  if (workArea.w > 0 && workArea.h > 0) {
    // Past the right or bottom edge first, so that the top-left corner wins.
    x = std::max<int64_t>(std::min<int64_t>(x, int64_t{workArea.x} + workArea.w - width), workArea.x);
    y = std::max<int64_t>(std::min<int64_t>(y, int64_t{workArea.y} + workArea.h - height), workArea.y);
  }
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

TScriptedDialogs::TScriptedDialogs(std::deque<int> answers) : answers_(std::move(answers)) {
  // Only one may exist because RunDialog reads this single pointer.
  if (scripted) throw std::logic_error("scripted dialogs are already installed");
  scripted = this;
}

TScriptedDialogs::~TScriptedDialogs() { scripted = nullptr; }

int RunDialog(const TDialogForm& form) {
  if (scripted) {
    scripted->shown_.push_back(form);
    // The form is recorded even when no answer is left.
    if (scripted->answers_.empty()) return form.closeResult;
    const int answer = scripted->answers_.front();
    scripted->answers_.pop_front();
    return answer;
  }
  if (!NativeFormsShown()) {
    PrintDialog(form);
    return form.closeResult;
  }
  const int result = ShowGtkDialog(form);
  FormClosed();
  return result;
}

} // namespace vel
