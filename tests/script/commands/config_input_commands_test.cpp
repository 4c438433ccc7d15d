/*
 * Exercises the configuration ("cfg") and input ("inp") commands on a headless host.
 * ConfigCommands copies SystemConfig and DefaultConfig when it is built and writes both back in
 * TearDown, so tests may change either global. Requested reads the script's system request and
 * clears it, so each check sees only what the commands since the last call asked for. The input
 * test queues a click, lets a frame pass so it is handled, and then reads the answers left in
 * ResultInt.
 */
#include "base/system_data.h"
#include "script/commands/command_test.h"

namespace vel {
namespace {

using test::Strings;

// The configuration commands over the live settings and the defaults, both
// put back after each test.
class ConfigCommands : public test::CommandTest {
protected:
  void SetUp() override {
    StartHost();
    ResetErrorLog();
  }
  // Both globals go back before the base teardown, so the next test starts from the values this
  // fixture copied when it was built.
  void TearDown() override {
    SystemConfig = live_;
    DefaultConfig = defaults_;
    test::CommandTest::TearDown();
  }
  TVelScript& Script() { return host_->Script(); }
  // Clearing the request after reading it means a second call returns false unless another command
  // asks again; tests also call it just to drop a pending request.
  bool Requested() {
    const bool requested = Script().SystemRequest() == ScriptRequest::ApplyConfig;
    Script().SetSystemRequest(ScriptRequest::None);
    return requested;
  }

  TSystemData live_ = SystemConfig;
  TSystemData defaults_ = DefaultConfig;
};

TEST_F(ConfigCommands, EveryIntegerSettingSetsQueriesAndAnswersItsDefault) {
  struct Case {
    std::string word;
    int32_t TSystemData::*field;
    bool applies;
    std::string value;
    int32_t stored;
  };
  // Each row gives the command word, the field, whether setting it raises ApplyConfig, the text
  // written and the value stored. Out-of-range text is limited: "fs,5" stores 1, "vb,300" and
  // "ma,256" store 255, "cs,2147483647" stores 1 << 30, "fps,0" stores 10, "sb,0-1" stores 16384
  // and "ms,0-50" stores 0.
  const Case cases[] = {
      {"fs", &TSystemData::FullScreen, true, "5", 1},
      {"cm", &TSystemData::ColorMode, true, "0", 0},
      {"fps", &TSystemData::FPSLimit, false, "0", 10},
      {"il", &TSystemData::Interlace, true, "1", 1},
      {"sb", &TSystemData::StreamLength, false, "0-1", 16384},
      {"cs", &TSystemData::CacheSize, true, "2147483647", 1 << 30},
      {"md", &TSystemData::MovieDecoder, false, "0", 0},
      {"crc", &TSystemData::CRCCheck, true, "0", 0},
      {"sm", &TSystemData::SurfaceMemory, false, "1", 1},
      {"ttm", &TSystemData::TaskTrayMode, false, "3", 3},
      {"vb", &TSystemData::BGMVolume, true, "300", 255},
      {"vv", &TSystemData::VOICEVolume, true, "0-8", 0},
      {"vs", &TSystemData::SEVolume, true, "77", 77},
      {"vbm", &TSystemData::BGMMute, true, "1", 1},
      {"vvm", &TSystemData::VOICEMute, true, "1", 1},
      {"vsm", &TSystemData::SEMute, true, "1", 1},
      {"ms", &TSystemData::MessageSpeed, false, "0-50", 0},
      {"ma", &TSystemData::MessageAlpha, true, "256", 255},
      {"mtw", &TSystemData::AutoPlayWaitTime, false, "150", 150},
      {"mcw", &TSystemData::AutoPlayClickTime, false, "4000", 4000},
  };
  Run("\\scp,cfg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // 12 and 34 differ from every stored value in the table, so the query answers can come only
    // from these two writes.
    SystemConfig.*c.field = 12;
    DefaultConfig.*c.field = 34;
    Run("\\?" + c.word);
    EXPECT_EQ(Value("ResultInt[0]"), "12");
    Run("\\d" + c.word);
    EXPECT_EQ(Value("ResultInt[0]"), "34");
    // Neither query form asks for the configuration to be applied.
    EXPECT_FALSE(Requested());
    Run("\\" + c.word + "," + c.value);
    EXPECT_EQ(SystemConfig.*c.field, c.stored);
    EXPECT_EQ(Requested(), c.applies);
  }
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ConfigCommands, OnlyQueryAndDefaultMarksMakeFormsOfASettingWord) {
  Run("\\scp,cfg");
  const TSystemData before = SystemConfig;
  // Each line puts something other than one "?" or "d" before a setting word, or before a word
  // already marked. Each is reported as an undefined command, with the line as written.
  for (const char* line : {"\\efps,30", "\\xms,77", "\\1fs,1", "\\!fs,1", "\\#fn,0,\"x\"", "\\xvv,9", "\\?dfs",
                           "\\d?fs", "\\ddfs", "\\??ms", "\\Xcvv,\"a\",1"}) {
    SCOPED_TRACE(line);
    ResetErrorLog();
    Run(line);
    EXPECT_EQ(Errors(), (Strings{"[ERROR]:" + Sjis("未定義の命令：") + line}));
    EXPECT_FALSE(Requested());
  }
  EXPECT_EQ(SystemConfig.FPSLimit, before.FPSLimit);
  EXPECT_EQ(SystemConfig.MessageSpeed, before.MessageSpeed);
  EXPECT_EQ(SystemConfig.FullScreen, before.FullScreen);
  EXPECT_EQ(SystemConfig.VOICEVolume, before.VOICEVolume);
  EXPECT_EQ(SystemConfig.Font[0].Name, before.Font[0].Name);
}

TEST_F(ConfigCommands, FontSlotsOutsideTheEightAreRefused) {
  Run("\\scp,cfg");
  Run("\\fn,2,\"Mincho\"");
  EXPECT_TRUE(Requested());
  EXPECT_EQ(SystemConfig.Font[2].Name, "Mincho");
  DefaultConfig.Font[2].Name = "Gothic";
  Run("\\?fn,2");
  EXPECT_EQ(Value("ResultStr[0]"), "Mincho");
  Run("\\dfn,2");
  EXPECT_EQ(Value("ResultStr[0]"), "Gothic");
  // Slot 7 is still accepted; the anti-aliasing value 9 is stored as 2.
  Run("\\faa,7,9");
  EXPECT_EQ(SystemConfig.Font[7].AA, 2);
  Run("\\fst,0,3");
  Run("\\fsc,0,0-1");
  Run("\\?fst,0");
  EXPECT_EQ(Value("ResultInt[0]"), "3");
  EXPECT_EQ(SystemConfig.Font[0].StyleColor, 0);
  EXPECT_EQ(Errors(), Strings{});
  // Drops the request raised by the settings above, so the loop below sees only its own.
  Requested();

  // Slot 8, slot -1 and slot 100 each log one error and request nothing, whether the line sets a
  // value, queries it or reads the default.
  for (const char* line : {"\\fn,8,\"x\"", "\\faa,0-1,1", "\\?fst,8", "\\dfsc,100"}) {
    Run(line);
    EXPECT_EQ(Errors().size(), 1u) << line;
    EXPECT_FALSE(Requested()) << line;
  }
}

TEST_F(ConfigCommands, ActorVolumesByName) {
  // The name is registered in slot 3 before the scope is taken, so the commands below find it
  // there and act on index 3.
  SystemConfig.ActorNames[3] = {Sjis("花")};
  Run("\\scp,cfg");
  Run("\\cvv,\"" + std::string("花") + "\",300");
  EXPECT_EQ(SystemConfig.ActorVolume[3], 255);
  Run("\\cvm,\"花\",1");
  Run("\\?cvm,\"花\"");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  DefaultConfig.ActorVolume[3] = 99;
  Run("\\dcvv,\"花\"");
  EXPECT_EQ(Value("ResultInt[0]"), "99");
  EXPECT_EQ(Errors(), Strings{});
  Run("\\?cvv,\"誰\"");
  const Strings errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(Sjis("\\?cvv：指定された名前が登録されていません：誰")), std::string::npos);
}

class InputCommands : public test::CommandTest {
protected:
  void SetUp() override {
    StartHost();
    ResetErrorLog();
  }
};

// The click queued for frame 0 is handled by the frame that runs, so "mp" answers its position.
TEST_F(InputCommands, AnswerFromTheHostsEventQueue) {
  host_->ClickAt(0, 120, 45);
  host_->Run(1, 16);
  Run("\\scp,inp");
  Run("\\mp");
  EXPECT_EQ(Results("ResultInt", 2), (Strings{"120", "45"}));
  Run("\\smp,10,20");
  host_->Run(1, 16);
  Run("\\mp");
  EXPECT_EQ(Results("ResultInt", 2), (Strings{"10", "20"}));

  Run("\\bsv,4,12");
  Run("\\?bsv");
  EXPECT_EQ(Results("ResultInt", 2), (Strings{"4", "12"}));
  Run("\\ms,0");
  Run("\\mh,500");
  EXPECT_EQ(host_->Script().State().CursorVisible, 0);
  EXPECT_EQ(host_->Script().State().CursorHideTime, 500);

  // "kl" clears what an earlier answer left and answers at most 16 entries.
  Run("\\cal,ResultInt[15] = 7");
  // The 7 planted in the last entry is read back as 0.
  Run("\\kl,0");
  EXPECT_EQ(Value("ResultInt[15]"), "0");
  Run("\\sc");
  EXPECT_EQ(Errors(), Strings{});
}

} // namespace
} // namespace vel
