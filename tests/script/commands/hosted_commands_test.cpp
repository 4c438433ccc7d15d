/*
 * Checks that a system script hosted by the command host's game script applies hot-key, extension
 * and text-dialog commands to its own state until the use-host flag is set, and to the game
 * script's state afterwards. The fixture starts the host and installs the standard commands on the
 * system script. It then initializes that script with the game script as host and the host's
 * input. UseHost selects the "sys" object and sets the flag with "\srct". Commands run in order,
 * so each test's later steps depend on the flag set before them. A second fixture checks that an
 * extension command holds back the following lines until the next frame ends.
 */
#include "script/commands/command_test.h"
#include "script/interpreter/system_keys.h"

namespace vel {
namespace {

using test::Strings;

// A system script whose host is the command host's game script.
class HostedCommands : public test::CommandTest {
protected:
  void SetUp() override {
    StartHost();
    ResetErrorLog();
    InstallStandardCommands(system_->Commands());
    TScriptEnvironment environment;
    environment.Host = &Game();
    environment.Input = &host_->Input();
    // ASSERT here aborts the test when initialization fails, so no test body runs against a
    // half-built system script.
    ASSERT_TRUE(system_->Initialize(environment));
  }
  void TearDown() override {
    // The system script holds pointers into host_ (its game script and input), so it is destroyed
    // before the base teardown runs.
    system_.reset();
    test::CommandTest::TearDown();
  }
  TVelScript& Game() { return host_->Script(); }
  // A reference dynamic_cast throws std::bad_cast when the script's keys are of another type, so a
  // wrong key type fails the test.
  static const TVelSystemKey& Keys(TVelScript& script) { return dynamic_cast<TVelSystemKey&>(script.SystemKeys()); }
  void UseHost(bool on) {
    // The flag belongs to the "sys" object, so it is selected first; "\srct,1" turns the flag on
    // and "\srct,0" turns it off.
    system_->ExecuteCommand("\\scp,sys");
    system_->ExecuteCommand(on ? "\\srct,1" : "\\srct,0");
  }

  std::unique_ptr<TVelScript> system_ = std::make_unique<TVelScript>();
};

TEST_F(HostedCommands, HotKeysGoToTheHostOnlyWithTheUseHostFlag) {
  // Each script gets its own key set over the same host input, so Keys can tell which script
  // received a command.
  Game().SetSystemKeys(std::make_unique<TVelSystemKey>(&host_->Input()));
  system_->SetSystemKeys(std::make_unique<TVelSystemKey>(&host_->Input()));
  system_->ExecuteCommand("\\scp,skey");
  // Without the flag, key 65 lands only in the system script and the game script's list stays
  // empty.
  system_->ExecuteCommand("\\a,65,\"label\",\"menu\",3");
  EXPECT_EQ(Keys(*system_).Keys().size(), 1u);
  EXPECT_TRUE(Keys(Game()).Keys().empty());

  UseHost(true);
  system_->ExecuteCommand("\\scp,skey");
  system_->ExecuteCommand("\\a,66,\"x\",\"log\",0");
  // With the flag on, "\lk,1" disables the game script's keys, while the system script keeps its
  // keys enabled and still holds only key 65.
  system_->ExecuteCommand("\\lk,1");
  ASSERT_EQ(Keys(Game()).Keys().size(), 1u);
  EXPECT_EQ(Keys(Game()).Keys()[0].code, 66);
  EXPECT_TRUE(Keys(Game()).Disabled());
  EXPECT_FALSE(Keys(*system_).Disabled());
  EXPECT_EQ(Keys(*system_).Keys().size(), 1u);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(HostedCommands, ExtensionHooksOfTheOwnerAndAPause) {
  int resets = 0;
  std::string label;
  TVelScript* handed = nullptr;
  // Both scripts get the same hooks, so `handed` shows which script the extension command reached.
  for (TVelScript* script : {&Game(), system_.get()}) {
    script->OwnerHooks().Reset = [&resets] { ++resets; };
    script->OwnerHooks().Extension = [&](TVelScript& s) {
      handed = &s;
      label = s.RequestLabel();
    };
  }
  system_->ExecuteCommand("\\scp,ext");
  system_->ExecuteCommand("\\s,\"@@plug\"");
  EXPECT_EQ(handed, system_.get());
  EXPECT_EQ(label, "@@plug");
  // Running the extension hook leaves the system script with no pending request.
  EXPECT_EQ(system_->SystemRequest(), ScriptRequest::None);

  UseHost(true);
  system_->ExecuteCommand("\\scp,ext");
  system_->ExecuteCommand("\\s,\"@@" + std::string("host") + "\"");
  EXPECT_EQ(handed, &Game());
  EXPECT_EQ(Game().RequestLabel(), "@@host");
  // With the flag on, "\i" on the ext object runs a Reset hook exactly once.
  system_->ExecuteCommand("\\i");
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(HostedCommands, TheTextDialogIsTheHostsOnlyWithTheUseHostFlag) {
  system_->ExecuteCommand("\\scp,dlg");
  system_->ExecuteCommand("\\l,10");
  EXPECT_EQ(system_->TextDialog().MaxLength(), 10);
  // The game dialog still reports -1, its value before any "\l".
  EXPECT_EQ(Game().TextDialog().MaxLength(), -1);
  UseHost(true);
  system_->ExecuteCommand("\\scp,dlg");
  system_->ExecuteCommand("\\l,20");
  EXPECT_EQ(Game().TextDialog().MaxLength(), 20);
  // Once the flag is on, the system dialog keeps the 10 set before.
  EXPECT_EQ(system_->TextDialog().MaxLength(), 10);
}

class ExtendCommands : public test::CommandTest {};

TEST_F(ExtendCommands, ExtensionStopsTheLinesUntilTheNextFrameEnds) {
  // The script declares n, runs "\i" on the ext object and then sets n to 1. Over three frames n
  // reads 0, 0 and then 1, because the lines after "\i" wait until the next frame ends.
  StartHost({}, "\\gvar,int,n\n\\scp,ext\n\\i\n\\cal,n = 1\n\\clk\n");
  host_->Watch("n");
  const auto frames = host_->Run(3, 16);
  EXPECT_EQ(frames[0].variables.at("n"), "0");
  EXPECT_EQ(frames[1].variables.at("n"), "0");
  EXPECT_EQ(frames[2].variables.at("n"), "1");
}

TEST_F(HostedCommands, NetworkObjectTakesEveryCommand) {
  // The tcp object accepts every command, including the unknown query "\?x", without logging an
  // error.
  Run("\\scp,tcp");
  Run("\\connect,\"example.org\",80");
  Run("\\?x");
  EXPECT_EQ(Errors(), Strings{});
}

} // namespace
} // namespace vel
