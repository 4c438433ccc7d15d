#include "platform/dialogs.h"
#include "platform/native_forms.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct TCounterModel {
  int value = 0;
};

// Counts the views shown; a view that runs in a test would block on a window.
struct TViewProbe {
  int shown = 0;
  int operator()(TCounterModel&) {
    ++shown;
    // Any result from this view would be 7, unlike the 1 and -1 the tests expect, and shown would
    // rise.
    return 7;
  }
};

class NativeForms : public ::testing::Test {
protected:
  void SetUp() override {
    SetFormHooks(nullptr, [this] { ++closed_; });
  }
  void TearDown() override {
    SetFormHooks(nullptr, nullptr);
    SetFormsHeadless(false);
  }
  int closed_ = 0;
};

TEST_F(NativeForms, AScriptedStandInPlaysTheModelThenAnswersCancel) {
  SetFormsHeadless(true);
  TScriptedForm<TCounterModel> scripted({[](TCounterModel& model) {
    model.value = 42;
    return 1;
  }});
  TCounterModel model;
  TViewProbe view;
  // The scripted step sets 42 and returns 1. The second call has no step left and answers the
  // cancel value -1 without touching the model.
  EXPECT_EQ(RunForm(model, "counter", -1, view), 1);
  EXPECT_EQ(model.value, 42);
  model.value = 3;
  EXPECT_EQ(RunForm(model, "counter", -1, view), -1);
  EXPECT_EQ(model.value, 3);
  EXPECT_EQ(scripted.Opened(), 2);
  EXPECT_EQ(view.shown, 0);
  // A scripted form built with no steps throws logic_error.
  EXPECT_THROW(TScriptedForm<TCounterModel>{}, std::logic_error);
}

TEST_F(NativeForms, HeadlessRunsShowNoFormOrDialogEvenWithADisplay) {
  SetFormsHeadless(true);
  EXPECT_FALSE(NativeFormsShown());
  TCounterModel model;
  TViewProbe view;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunForm(model, "counter", -1, view), -1);
  TDialogForm dialog;
  dialog.caption = "caption";
  dialog.closeResult = 5;
  // The dialog returns its closeResult of 5 without being shown.
  EXPECT_EQ(RunDialog(dialog), 5);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("counter: not shown without a display"), std::string::npos);
  EXPECT_NE(said.find("caption"), std::string::npos);
  EXPECT_EQ(view.shown, 0);
  // Nothing was shown, so the input is left as it was.
  EXPECT_EQ(closed_, 0);
}

} // namespace
} // namespace vel
