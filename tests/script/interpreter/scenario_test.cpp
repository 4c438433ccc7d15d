#include "base/error_log.h"
#include "base/system_data.h"
#include "platform/sjis.h"
#include "platform/virtual_keys.h"
#include "script/commands/install_commands.h"
#include "script/commands/log_backlog.h"
#include "script/reader/regex_binding.h"
#include "support/headless_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vel {
namespace {

using test::THeadlessHost;
namespace fs = std::filesystem;

constexpr int32_t kAutoKey = vk::F1 + 1;
constexpr int32_t kFrameMs = 16;
constexpr int kFrameLimit = 600;

std::string ReadScenarioFile(const std::string& name) {
  std::ifstream file(fs::path(__FILE__).parent_path() / "scenario" / name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Plays the test game as a reader would: clicks every wait for a click, and
// at the lock checks presses the auto-mode key instead.
class Scenario : public testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadBregExpDLL("DLL\\BREGEXP.dll")); }
  static void TearDownTestSuite() { FreeBregExpDLL(); }

  void SetUp() override {
    savedClickTime_ = SystemConfig.AutoPlayClickTime;
    SystemConfig.AutoPlayClickTime = 96;
    TScriptCommandSet commands;
    InstallStandardCommands(commands);
    host_ = std::make_unique<THeadlessHost>(
        std::map<std::string, std::string>{{"scenario.s", ReadScenarioFile("scenario.s")},
                                           {"lib.s", ReadScenarioFile("lib.s")}},
        std::move(commands));
    host_->Script().SetBacklog(std::make_unique<TLogDataBacklog>());
    host_->BindKey({kAutoKey, "auto", "", ""});
    host_->Watch("step");
  }
  void TearDown() override {
    host_.reset();
    SystemConfig.AutoPlayClickTime = savedClickTime_;
  }

  // Runs until the game asks to quit; the frames at which "step" changed.
  std::vector<std::pair<int, int>> Play() {
    // What the reader does at a click wait of a step, in turn; then clicks.
    std::map<int, std::vector<std::string>> plan{{30, {"auto", "click"}}, {31, {"auto", "hold"}}};
    std::vector<std::pair<int, int>> changes;
    int lastStep = 0;
    int lastAction = -2;
    for (int frame = 0; frame < kFrameLimit; ++frame) {
      const TScriptRoutine& routine = host_->Script().CurrentRoutine();
      // A key or button goes down in one frame and up in the next.
      if (routine.WaitState == ScriptWaitState::ClickWait && routine.Counter < 0 && frame > lastAction + 1) {
        lastAction = frame;
        std::vector<std::string>& steps = plan[lastStep];
        const std::string action = steps.empty() ? "click" : steps.front();
        if (!steps.empty() && action != "hold") steps.erase(steps.begin());
        if (action == "auto") host_->KeyAt(frame, kAutoKey);
        else if (action == "click") host_->ClickAt(frame, 10, 10);
      }
      const test::THostFrame result = host_->Run(1, kFrameMs).front();
      errors_.insert(errors_.end(), result.errors.begin(), result.errors.end());
      const int step = std::stoi(result.variables.at("step"));
      if (step != lastStep) changes.emplace_back(frame, step);
      lastStep = step;
      if (result.request == ScriptRequest::Quit) break;
    }
    return changes;
  }

  std::string Value(const std::string& expression) { return host_->Value(Sjis(expression)); }

  std::unique_ptr<THeadlessHost> host_;
  std::vector<std::string> errors_;
  int32_t savedClickTime_ = 0;
};

TEST_F(Scenario, RunsToItsEndWithTheExpectedTrace) {
  ASSERT_TRUE(host_->Start("scenario.s", "@@top"));
  const std::vector<std::pair<int, int>> expected{
      {0, 10},   // prologue: three story lines, each clicked two frames apart
      {5, 30},   // the auto key is locked: clicked on
      {9, 31},   // auto mode allowed: the wait ends by itself once 96 ms have run
      {16, 40},  // quiz: two story lines
      {19, 50},  // \wait,100 ends in the seventh frame
      {26, 51},  // \clk,200 ends by itself in the thirteenth
      {39, 52},  // \stop,@@tick,160 runs its event each frame until it runs out
      {49, 80},  // save, load, system data; the load resets the input, whose
      {68, 99},  // lock of 300 ms holds the last story line until frame 68
  };
  EXPECT_EQ(Play(), expected);
  EXPECT_EQ(errors_, std::vector<std::string>{});

  struct Check {
    std::string expression, value;
  };
  const Check checks[] = {
      {"playCount", "1"},
      {"loaded", "1"},
      {"bestName", "アリス"},
      {"greeting", "はじめまして"},
      {"summary", "アリス  :004 sword/shield/elixir/map"},
      {"marked", "SHIELD"},
      {"loopSum", "30"},
      {"evens", "12"},
      {"factResult", "120"},
      {"lockSeen", "576"},
      {"modeWhileLocked", "0"},
      {"modeAuto", "2"},
      {"hp", "30"},
      {"hpMax", "50"},
      {"status", "HP=<30>/<50> MP=<7>/<9>"},
      {"wordCount", "3"},
      {"score", "42"},  // as saved, not the 0 set before the load
      {"lastReason", "BONUS"},
      {"ticks", "9"},  // frames 40 to 48; in frame 49 the stop has run out
      {"lines", "6"},
      {"finished", "1"},
  };
  for (const Check& check : checks) EXPECT_EQ(Value(check.expression), Sjis(check.value)) << check.expression;

  // The backlog came back with the game and holds the last story line too.
  const TVelLogData& log = dynamic_cast<TLogDataBacklog&>(host_->Script().Backlog()).Data();
  ASSERT_EQ(log.Count(), 6);
  EXPECT_EQ(log.GetText(0), Sjis("また会いましょう。"));
  EXPECT_EQ(log.GetVoice(0), "alice02.ogg");
  EXPECT_EQ(log.GetText(5), Sjis("ようこそ　旅の人"));
  EXPECT_EQ(log.GetName(3), "");
  EXPECT_TRUE(host_->Script().SaveFileExists("slot01.svd"));

  // The game then rests in a button wait.
  for (const test::THostFrame& frame : host_->Run(3, kFrameMs)) {
    EXPECT_EQ(frame.waitState, ScriptWaitState::ButtonWait);
    EXPECT_EQ(frame.errors, std::vector<std::string>{});
  }
}

} // namespace
} // namespace vel
