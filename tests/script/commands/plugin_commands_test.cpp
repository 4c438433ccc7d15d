/*
 * Tests how a plug-in object's commands travel through a VelPluginExchange record and how the
 * plug-in's answer comes back. The factory makes a TFakeInstance only for class "Calc". Its Op
 * stores the command name, lets side_.reply edit the record, and keeps a copy of the record
 * afterwards. Tests can therefore check both what the plug-in was handed and what it answered. The
 * fixture declares "c" of class Calc, selects it and asserts that no error was logged.
 */
#include "platform/vel_plugin.h"
#include "script/commands/command_test.h"

#include <cstring>

namespace vel {
namespace {

using test::Strings;

// What a plug-in saw of the last command, and how it answers: `reply` fills
// the record and returns the answer.
struct TPlugInSide {
  std::string command;
  VelPluginExchange record = {};
  // The default reply answers 1 and leaves the record untouched.
  std::function<int32_t(VelPluginExchange&)> reply = [](VelPluginExchange&) { return 1; };
};

class TFakeInstance final : public TScriptObjectClass {
public:
  explicit TFakeInstance(TPlugInSide& side) : side_(side) {}
  void Reset() override {}
  int32_t Op(std::string_view command, intptr_t argument) override {
    side_.command = std::string(command);
    // The argument carries the record's address as an integer.
    auto& record = *reinterpret_cast<VelPluginExchange*>(argument);
    const int32_t answer = side_.reply(record);
    // Copied after the reply, so the copy includes whatever the reply wrote.
    side_.record = record;
    return answer;
  }

private:
  TPlugInSide& side_;
};

class PluginCommands : public test::CommandTest {
protected:
  void SetUp() override {
    TObjectFactories factories;
    factories.PlugIn = [this](TVelScript&, std::string_view className) -> std::unique_ptr<TScriptObjectClass> {
      // Any other class name gets null, which the creation reports as a failure.
      if (className != "Calc") return nullptr;
      return std::make_unique<TFakeInstance>(side_);
    };
    StartHost(std::move(factories));
    ResetErrorLog();
    Run("\\var,Calc,c");
    Run("\\scp,c");
    ASSERT_EQ(Errors(), Strings{});
  }

  TPlugInSide side_;
};

TEST_F(PluginCommands, ItemsReachTheRecordSlotByItemAndTheCommandAsWritten) {
  Run("\\gvar,str,s");
  Run("\\cal,s=\"" + std::string(300, 'x') + "\"");
  Run("\\scp,c");
  // The items are 42, an empty item, "text", the 300-character variable s, and 254 'a' followed by
  // a multi-byte character.
  Run("\\Add,42,,\"text\",s,\"" + std::string(254, 'a') + "あ\"");
  EXPECT_EQ(Errors(), Strings{});
  EXPECT_EQ(side_.command, "\\Add");
  const VelPluginExchange& record = side_.record;
  EXPECT_EQ(record.values[0], 42);
  EXPECT_STREQ(record.texts[0], "42");
  EXPECT_EQ(record.values[1], 0);
  EXPECT_STREQ(record.texts[1], "") << "an empty item leaves its slot zero";
  EXPECT_STREQ(record.texts[2], "text");
  // The 300 'x' of s arrive as only 255.
  EXPECT_EQ(std::string(record.texts[3]), std::string(255, 'x')) << "a long text keeps its terminator";
  EXPECT_EQ(std::string(record.texts[4]), std::string(254, 'a')) << "never half a character";
  for (size_t slot = 5; slot < VEL_PLUGIN_SLOTS; ++slot) {
    EXPECT_EQ(record.values[slot], 0);
    // memchr against the slot's own address checks that the first byte is the terminator.
    EXPECT_EQ(std::memchr(record.texts[slot], 0, 1), record.texts[slot]);
  }
}

TEST_F(PluginCommands, AnswersZeroOneTwoAndOthers) {
  struct TCase {
    const char* name;
    int32_t answer;
    bool logged;   // the dispatcher reports the command as unknown
    bool replaced; // the results are cleared and answered
  };
  const TCase cases[] = {
      {"not handled", 0, true, false},
      {"handled", 1, false, false},
      {"answers", 2, false, true},
      {"another answer", 9, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run("\\scp,math");
    // "\abs,0-42" on the math object leaves 42 in ResultInt[0] before each case, which shows
    // whether the plug-in's answer replaced the results.
    Run("\\abs,0-42");
    Run("\\scp,c");
    // The reply always writes 7 and "seven", but only answer 2 copies them into the results,
    // behind the item "1" in slot 0.
    side_.reply = [&](VelPluginExchange& record) {
      record.values[1] = 7;
      std::strcpy(record.texts[2], "seven");
      return c.answer;
    };
    Run("\\op,1");
    EXPECT_EQ(Errors().size(), c.logged ? 1u : 0u);
    // Slot 0 still holds the item the plug-in was given.
    EXPECT_EQ(Results("ResultInt", 3), c.replaced ? (Strings{"1", "7", "0"}) : (Strings{"42", "0", "0"}));
    EXPECT_EQ(Results("ResultStr", 3), c.replaced ? (Strings{"1", "", "seven"}) : (Strings{"", "", ""}));
  }
}

TEST_F(PluginCommands, AnswerTextsAreReadWithinTheirSlotAndCutAtACharacter) {
  side_.reply = [](VelPluginExchange& record) {
    // Slot 0 is filled to its end with no terminator, yet it reads back as 255 'z', so reads stop
    // within the slot.
    std::memset(record.texts[0], 'z', VEL_PLUGIN_TEXT_BYTES);
    std::memset(record.texts[1], 'a', VEL_PLUGIN_TEXT_BYTES - 2);
    // 254 'a' plus a two-byte character make 256 bytes, more than the 255 that slot 0 shows a slot
    // can yield. The character is therefore dropped whole, leaving 254 'a'.
    record.texts[1][VEL_PLUGIN_TEXT_BYTES - 2] = '\x82';
    record.texts[1][VEL_PLUGIN_TEXT_BYTES - 1] = '\xA0';
    std::strcpy(record.texts[2], "\x82\xA0");
    record.values[7] = -1;
    return 2;
  };
  Run("\\get");
  EXPECT_EQ(Errors(), Strings{});
  EXPECT_EQ(Value("ResultStr[0]"), std::string(255, 'z'));
  EXPECT_EQ(Value("ResultStr[1]"), std::string(254, 'a'));
  EXPECT_EQ(Value("ResultStr[2]"), "\x82\xA0");
  EXPECT_EQ(Value("ResultInt[7]"), "-1");
}

TEST_F(PluginCommands, AClassNoPlugInOffersIsNotCreated) {
  Run("\\var,Missing,m");
  const Strings errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(Sjis("Objectの生成に失敗しました：")), std::string::npos);
  // After the failure, no object is stored under the name.
  EXPECT_EQ(host_->Script().Objects().Find("0_m,0"), nullptr);
}

} // namespace
} // namespace vel
