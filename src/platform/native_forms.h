#pragma once
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace vel {

// Native forms (quick-load list, configuration, start-up menu, gamepad settings,
// script dialogs, file and colour choosers) are modal GTK windows over a model
// that holds all of the form's rules. RunForm decides who plays the form: a
// scripted stand-in when a test or a headless run installed one, else the GTK
// view when a display is there, else nobody (the form answers its cancel
// result, and one line on standard error says which form was skipped).

// Headless runs never show a native form or a message dialog, even with a
// display. Main thread only.
void SetFormsHeadless(bool headless);
// A display, GTK started, and not a headless run.
bool NativeFormsShown();

// Called while a modal form or dialog runs, about every 30 ms, so the game
// window can repaint its last frame when exposed; and once after each form or
// dialog closes, so the engine can reset its input state.
void SetFormHooks(std::function<void()> whileOpen, std::function<void()> afterClose);
void FormIdle();
void FormClosed();

// Writes "<form>: not shown without a display" to standard error.
void ReportFormSkipped(std::string_view formName);

// Scripted players in place of one kind of form: each time a form over a
// TModel opens, the next step acts on its model as a player would and answers
// the form's result; once the steps run out, the form answers its cancel
// result with the model untouched. One per model type may exist at a time.
template <class TModel>
class TScriptedForm {
public:
  using TStep = std::function<int(TModel&)>;

  explicit TScriptedForm(std::deque<TStep> steps = {}) : steps_(std::move(steps)) {
    if (current_) throw std::logic_error("a scripted form of this kind is already installed");
    current_ = this;
  }
  ~TScriptedForm() { current_ = nullptr; }
  TScriptedForm(const TScriptedForm&) = delete;
  TScriptedForm& operator=(const TScriptedForm&) = delete;

  void Add(TStep step) { steps_.push_back(std::move(step)); }
  // How many forms of this kind opened so far.
  int Opened() const { return opened_; }

  static TScriptedForm* Current() { return current_; }

  int Play(TModel& model, int cancelResult) {
    ++opened_;
    if (steps_.empty()) return cancelResult;
    TStep step = std::move(steps_.front());
    steps_.pop_front();
    return step(model);
  }

private:
  static inline TScriptedForm* current_ = nullptr; // main thread only
  std::deque<TStep> steps_;
  int opened_ = 0;
};

// Runs one form over its model and answers its result: the scripted stand-in
// of TModel when one exists, else `showView` (the GTK view, which returns when
// the window closes) when forms can be shown, else cancelResult. The engine's
// input is reset after a form that was shown.
template <class TModel, class TView>
int RunForm(TModel& model, std::string_view formName, int cancelResult, TView&& showView) {
  if (auto* scripted = TScriptedForm<TModel>::Current()) return scripted->Play(model, cancelResult);
  if (!NativeFormsShown()) {
    ReportFormSkipped(formName);
    return cancelResult;
  }
  const int result = showView(model);
  FormClosed();
  return result;
}

} // namespace vel
