/*
 * Drives button script commands through a headless host whose factory makes a TButtonLib for plain
 * and system buttons, then reads answers back from the script's ResultInt, ResultStr and ResultObj
 * values. Each test starts with button "b" declared and in scope, and \scp switches which button
 * later commands reach. The tests cover lock, check and click flags, where a script click lands,
 * picture and text commands, which button StoreClickedButton reports, and logging when the
 * presentation belongs to another class.
 */
#include "objects/controls/button_lib.h"
#include "script/commands/command_test.h"

namespace vel {
namespace {

using test::BmpFile;
using test::Strings;

// A headless host that makes buttons, a button "b" selected, showing a
// 10 x 6 picture hit over its whole area.
class ButtonCommands : public test::CommandTest {
protected:
  void SetUp() override {
    TObjectFactories factories;
    // Any other kind gets no presentation object.
    factories.Presentation = [](TVelScript&, ObjectKind kind) -> std::unique_ptr<TPresentationObject> {
      if (kind == ObjectKind::Button || kind == ObjectKind::SysButton) return std::make_unique<TButtonLib>();
      return nullptr;
    };
    Start(std::move(factories));
  }
  void Start(TObjectFactories factories) {
    StartHost(std::move(factories));
    Write("face.bmp", BmpFile(10, 6));
    Declare("btn", "b");
    // Clearing the log here lets tests compare Errors() against an empty list.
    ResetErrorLog();
  }

  // A shown button of the kind, hit over its picture, in scope.
  void Declare(const std::string& kind, const std::string& name) {
    Run("\\var," + kind + "," + name);
    Run("\\scp," + name);
    Run("\\l,\"face.bmp\"");
    Run("\\ss,0,0,10,6");
    Run("\\e");
  }
  TButtonLib& Button(const std::string& name = "b") { return Presentation<TButtonLib>(name); }
};

TEST_F(ButtonCommands, LockCheckAndClickWithTheirQueries) {
  struct Case {
    const char* command;
    const char* query;
    const char* answer;
  };
  const Case cases[] = {
      {"\\lk,1", "\\?lk", "1"}, {"\\bc", "\\?bc", "0"}, // a locked button is not clicked
      {"\\lk,0", "\\?lk", "0"}, {"\\bc", "\\?bc", "1"},
      {"\\ck,1", "\\?ck", "1"}, {"\\ck,0", "\\?ck", "0"},
  };
  // Each command is followed by its query, and the answer is read from ResultInt[0].
  for (const Case& c : cases) {
    Run(c.command);
    Run(c.query);
    EXPECT_EQ(Value("ResultInt[0]"), c.answer) << c.command;
  }
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ButtonCommands, ScriptClickAimsAtTheCentreOfTheHitArea) {
  struct Case {
    const char* setup;
    const char* answer;
  };
  const Case cases[] = {
      {"\\alg,1,2", "1"},      // anchored: the centre moves with the origin
      {"\\ss,-20,-20,4,4", "1"}, // an area outside the picture
      {"\\ss,0,0,0,0", "0"},   // no hit area: nothing to click
      {"\\in,0", "0"},         // takes no input
  };
  for (const Case& c : cases) {
    // Each case rebuilds the button at 300, 200 with the full 10 x 6 hit area before changing one
    // thing, so the cases do not affect one another.
    Run("\\i");
    Run("\\l,\"face.bmp\"");
    Run("\\p,300,200,0,0");
    Run("\\ss,0,0,10,6");
    Run("\\e");
    Run(c.setup);
    Run("\\bc");
    Run("\\?bc");
    EXPECT_EQ(Value("ResultInt[0]"), c.answer) << c.setup;
  }
}

TEST_F(ButtonCommands, ImageAndMessageCommandsReachTheButton) {
  Run("\\p,40,50,2,0");
  Run("\\?p");
  EXPECT_EQ(Results("ResultInt", 3), (Strings{"40", "50", "2"}));
  EXPECT_EQ(Button().X(), 40);
  Run("\\ts,0,0,64,32");
  Run("\\t,\"ok\"");
  EXPECT_EQ(Button().TypingState(), 0); // shown at once
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ButtonCommands, SystemButtonsTakeTheSameCommands) {
  Declare("sbtn", "s");
  Run("\\ck,1");
  Run("\\bc");
  EXPECT_TRUE(Button("s").Checked());
  EXPECT_TRUE(Button("s").Clicked());
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ButtonCommands, FirstClickedButtonIsStoredWithItsValues) {
  Run("\\ui,1,2");
  Declare("btn", "next");
  Run("\\ui,7,8,9,10,11");
  Run("\\us,\"go\"");
  Run("\\bc");
  host_->Script().StoreClickedButton();
  EXPECT_EQ(Value("ResultObj[0]"), "0_next,0");
  EXPECT_EQ(Results("ResultInt", 5), (Strings{"7", "8", "9", "10", "0"}));
  EXPECT_EQ(Results("ResultStr", 2), (Strings{"go", ""}));

  // With both b and next clicked, the one declared first is reported.
  Run("\\scp,b");
  Run("\\bc");
  host_->Script().StoreClickedButton();
  EXPECT_EQ(Value("ResultObj[0]"), "0_b,0"); // declared first

  // After two updates each, neither button counts as clicked, so ResultObj is empty and
  // ResultInt[0] is 0.
  for (const char* name : {"b", "next"}) {
    Button(name).Update(1, 16);
    Button(name).Update(1, 16);
  }
  host_->Script().StoreClickedButton();
  EXPECT_EQ(Value("ResultObj[0]"), "");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
}

TEST_F(ButtonCommands, ObjectOfAnotherPresentationIsLoggedNotCast) {
  // The host restarts with presentations of a foreign class: declaring logs nothing, but \lk logs
  // exactly one error instead of casting.
  Start(test::ForeignPresentations());
  EXPECT_EQ(Errors(), Strings{});
  Run("\\lk,1");
  EXPECT_EQ(Errors().size(), 1u);
}

} // namespace
} // namespace vel
