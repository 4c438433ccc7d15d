#include "base/stream.h"
#include "base/stream_string.h"
#include "base/system_data.h"
#include "base/system_info.h"
#include "base/table_math.h"
#include "objects/file_io_lib.h"
#include "platform/open_uri.h"
#include "script/commands/command_test.h"
#include "script/interpreter/camera.h"
#include "script/interpreter/system_keys.h"

#include <filesystem>

namespace vel {
namespace {

using test::Strings;

class UtilityCommands : public test::CommandTest {
protected:
  void SetUp() override {
    TObjectFactories factories;
    factories.NameValueFile = [](TVelScript&) -> std::unique_ptr<TNameValueFile> {
      return std::make_unique<TFileIOLib>();
    };
    StartHost(std::move(factories));
    ResetErrorLog();
  }
  TVelScript& Script() { return host_->Script(); }
  // Runs each line and answers "ResultInt[0]|ResultStr[0]".
  std::string Answer(const std::string& line) {
    Run(line);
    return Value("ResultInt[0]") + "|" + Value("ResultStr[0]");
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(host_->GameFolder() / name); }
};

struct TLineCase {
  std::string line;
  std::string answer;
};

TEST_F(UtilityCommands, MathAnswersWithinTheInt32Range) {
  const TLineCase cases[] = {
      {"\\cos,0", "-1000"},
      {"\\sin,1571", "1000"},
      {"\\sqrt,2", "1"},
      {"\\sqrt,-4", "0"},
      {"\\pow,2,10", "1024"},
      {"\\pow,0,0-1", "2147483647"},
      {"\\pow,10,20", "2147483647"},
      {"\\pow,0-2,31", "-2147483648"},
      {"\\pow,0-2,33", "-2147483648"},
      {"\\sqr,0-3", "9"},
      {"\\sqr,65536", "2147483647"},
      {"\\abs,0-2147483647-1", "2147483647"},
      {"\\abs,0-5", "5"},
      {"\\tan,785", "999"},
      {"\\atan,0,0", "0"},
      {"\\atan,1,0", "0"},
      {"\\atan,0,1", "1571"},
      {"\\atan,0-5,0", "3142"},
      {"\\atan,7,7", "785"},
      {"\\atan,2147483647,2147483647", "785"},
      {"\\atan,0-2147483647-1,0-2147483647-1", "3927"},
      {"\\rnd,1", "0"},
      {"\\min,3,0-2,7", "-2"},
      {"\\max,3,0-2,7", "7"},
  };
  Run("\\scp,math");
  for (const TLineCase& c : cases) EXPECT_EQ(Answer(c.line), c.answer + "|") << c.line;
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(UtilityCommands, ListCommandsAndTheirOutOfRangeLogs) {
  Run("\\var,list,a,b");
  Run("\\scp,a");
  for (const char* line : {"\\a,\"x=1\"", "\\a,\"Y=22\"", "\\aa,0,\"first\"", "\\aa,3,\"last\""}) Run(line);
  Run("\\txt,\"|\"");
  EXPECT_EQ(Value("ResultStr[0]"), "first|x=1|Y=22|last");
  EXPECT_EQ(Errors(), Strings{});

  struct TRangeCase {
    std::string line, word;
  };
  const TRangeCase outOfRange[] = {
      {"\\aa,5,\"z\"", "aa"}, {"\\aa,0-1,\"z\"", "aa"}, {"\\s,4,\"z\"", "s"},  {"\\?s,4", "?s"},
      {"\\?n,0-1", "?n"},       {"\\dd,4", "dd"},           {"\\sw,0,4", "sw"},       {"\\sw,0-1,0", "sw"},
  };
  for (const TRangeCase& c : outOfRange) {
    Run(c.line);
    const Strings errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << c.line;
    EXPECT_NE(errors[0].find(Sjis("\\" + c.word + ":範囲外の行にアクセスしました：")), std::string::npos) << c.line;
  }
  Run("\\txt,\"|\"");
  EXPECT_EQ(Value("ResultStr[0]"), "first|x=1|Y=22|last");

  EXPECT_EQ(Answer("\\?s,2"), "0|Y=22");
  EXPECT_EQ(Answer("\\?v,\"x\""), "1|1");
  EXPECT_EQ(Answer("\\?n,1"), "0|x");
  EXPECT_EQ(Answer("\\?v,\"y\""), "22|22");
  EXPECT_EQ(Answer("\\idx,\"FIRST\""), "0|");
  EXPECT_EQ(Answer("\\idxn,\"Y\""), "2|");
  EXPECT_EQ(Answer("\\idx,\"none\""), "-1|");
  Run("\\v,\"x\",\"5\"");
  Run("\\v,\"new\",\"7\"");
  Run("\\v,\"y\",\"\"");
  Run("\\sw,0,3");
  Run("\\dd,1");
  Run("\\s,0,\"s0\"");
  Run("\\txt,\",\"");
  EXPECT_EQ(Value("ResultStr[0]"), "s0,last,first");
  Run("\\sort");
  Run("\\txt,\",\"");
  EXPECT_EQ(Value("ResultStr[0]"), "first,last,s0");
  Run("\\ad,\";\",\"p; q ;r\",1,0");
  EXPECT_EQ(Answer("\\?c"), "6|");

  Run("\\c,2");
  Run("\\txt,\",\"");
  EXPECT_EQ(Value("ResultStr[0]"), "first,last");
  Run("\\c,4");
  EXPECT_EQ(Answer("\\?c"), "4|");
  Run("\\c,0-7");
  EXPECT_EQ(Answer("\\?c"), "0|");
  Run("\\c,2147483647");
  EXPECT_EQ(Answer("\\?c"), "1048576|");
  Run("\\i");
  Run("\\d");
  const Strings errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(Sjis("\\d:範囲外の行にアクセスしました：")), std::string::npos);
  EXPECT_EQ(Answer("\\?c"), "0|");
}

TEST_F(UtilityCommands, ListAssignsOnlyFromAnotherList) {
  Run("\\var,list,a,b");
  Run("\\scp,b");
  Run("\\a,\"copied\"");
  Run("\\scp,a");
  Run("\\asn,b");
  EXPECT_EQ(Answer("\\?s,0"), "0|copied");
  Run("\\asn,math");
  Run("\\asn,\"nothing\"");
  const Strings errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find(Sjis("\\asn:異なるオブジェクトはAssignできません：")), std::string::npos);
  EXPECT_NE(errors[1].find(Sjis("\\asn:オブジェクトが存在しません：nothing")), std::string::npos);
}

TEST_F(UtilityCommands, ListFilesStayInsideTheGameFolder) {
  std::filesystem::create_directory(host_->GameFolder() / "sub");
  Run("\\var,list,a");
  Run("\\scp,a");
  Run("\\a,\"one\"");
  Run("\\a,\"two\"");
  Run("\\stf,\"sub\\\\out.txt\"");
  EXPECT_EQ(Errors(), Strings{});
  Run("\\i");
  Run("\\l,\"sub\\\\out.txt\"");
  EXPECT_EQ(Answer("\\?s,1"), "0|two");

  for (const char* name : {"..\\\\up.txt", "sub\\\\..\\\\in.txt", "/tmp/abs.txt", "\\\\root.txt", "C:x.txt", "sub\\\\"}) {
    Run(std::string("\\stf,\"") + name + "\"");
    EXPECT_EQ(Errors().size(), 1u) << name;
  }
  EXPECT_FALSE(Exists("../up.txt"));
  EXPECT_FALSE(Exists("in.txt"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/abs.txt"));

  Write("../outside.txt", "secret\r\n");
  Run("\\l,\"..\\\\outside.txt\"");
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Answer("\\?c"), "2|");
  std::filesystem::remove(host_->GameFolder() / "../outside.txt");
}

TEST_F(UtilityCommands, FileObjectReadsValuesAndLines) {
  Write("data.txt", "left=Sea\r\nright=Hill\r\ncount=42\r\n");
  Run("\\var,file,f");
  Run("\\scp,f");
  Run("\\l,\"data.txt\"");
  EXPECT_EQ(Errors(), Strings{});
  const TLineCase cases[] = {
      {"\\g,\"RIGHT\"", "0|Hill"},  {"\\g,\"count\"", "42|42"}, {"\\g,\"none\"", "0|"},
      {"\\gl,0", "0|left=Sea"},      {"\\gl,2", "0|count=42"}, {"\\gl,3", "0|"},
      {"\\gl,0-1", "0|"},            {"\\c", "3|"},             {"\\?l", "0|data.txt"},
  };
  for (const TLineCase& c : cases) EXPECT_EQ(Answer(c.line), c.answer) << c.line;

  Run("\\scp,dat");
  Run("\\s,\"file.svd\"");
  Run("\\scp,f");
  Run("\\i");
  EXPECT_EQ(Answer("\\c"), "0|");
  Run("\\scp,dat");
  Run("\\l,\"file.svd\"");
  Run("\\scp,f");
  EXPECT_EQ(Answer("\\g,\"left\""), "0|Sea");

  Run("\\l,\"missing.txt\"");
  const Strings errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(Sjis("\\l:ファイルの読み込みに失敗：missing.txt")), std::string::npos);
  EXPECT_EQ(Answer("\\c"), "3|");
}

TEST(FileIOLib, SavedNameOutsideTheGameFolderLoadsNothing) {
  TFileIOLib file;
  for (const char* name : {"..\\etc\\passwd", "/etc/passwd", "C:\\boot.ini"}) {
    TMemoryStream record;
    WriteStreamString(&record, name);
    record.SetPosition(0);
    EXPECT_TRUE(file.LoadFromStream(record)) << name;
    EXPECT_EQ(file.Count(), 0) << name;
    EXPECT_EQ(file.FileName(), "") << name;
  }
}

TEST_F(UtilityCommands, MiscTextsAndPaths) {
  // "表" and "ソ" end in the byte 0x5C, the backslash.
  const TLineCase cases[] = {
      {"\\crc,\"abc\"", "0|11ED"},
      {"\\efn,\"C:\\\\dir\\\\表.txt\"", "0|表.txt"},
      {"\\efn,\"表\"", "0|表"},
      {"\\efe,\"a.b\\\\ソ\"", "0|"},
      {"\\efe,\"dir\\\\ソ.ogg\"", "0|.ogg"},
      {"\\exp,\"dir\\\\表\"", "0|dir\\\\"},
      {"\\exp,\"表\"", "0|"},
      {"\\cfe,\"dir\\\\表\",\".png\"", "0|dir\\\\表.png"},
      {"\\cfe,\"a.txt\",\".dat\"", "0|a.dat"},
  };
  Run("\\scp,misc");
  for (const TLineCase& c : cases) EXPECT_EQ(Answer(c.line), Sjis(c.answer)) << c.line;
  Run("\\code,\"secret\",0");
  const std::string coded = Value("ResultStr[0]");
  EXPECT_NE(coded, "secret");
  Run("\\code,\"" + coded + "\",1");
  EXPECT_EQ(Value("ResultStr[0]"), "secret");
  EXPECT_EQ(Errors(), Strings{});
}

// The system-information library, loaded from the build folder before a test
// enters its game folder.
class MiscInfo : public UtilityCommands {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadSystemInfoDLL("DLL\\SystemInfo.dll")); }
  static void TearDownTestSuite() { FreeSystemInfoDLL(); }
};

// Byte counts of memory and disks pass 32 bits on today's machines: they are
// read in 64 bits and given in megabytes; a key without a number stays as it is.
TEST_F(MiscInfo, SizesInMegabytesAndOtherValuesAsTheyAre) {
  const uint64_t bytes = std::stoull(SystemInfoDLL()->GetValue("mem,total"));
  Run("\\scp,misc");
  EXPECT_EQ(Answer("\\info,\"mem,total\""), "0|" + std::to_string(bytes / 1024 / 1024));
  EXPECT_EQ(Answer("\\info,\"no,such,key\""), "0|");
  EXPECT_EQ(Answer("\\info,\"OS,Build\""), "0|" + SystemInfoDLL()->GetValue("OS,Build"));
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(UtilityCommands, PtofCopiesOnlyToNamesInsideTheGameFolder) {
  Write("source.dat", "bytes");
  Run("\\scp,misc");
  Run("\\ptof,\"source.dat\",\"copy.dat\"");
  EXPECT_EQ(Errors(), Strings{});
  EXPECT_TRUE(Exists("copy.dat"));
  for (const char* target : {"..\\\\up.dat", "/tmp/vel_ptof.dat", "D:copy.dat"}) {
    Run(std::string("\\ptof,\"source.dat\",\"") + target + "\"");
    EXPECT_EQ(Errors().size(), 1u) << target;
  }
  EXPECT_FALSE(Exists("../up.dat"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/vel_ptof.dat"));
  Write("../outer.dat", "x");
  Run("\\ptof,\"..\\\\outer.dat\",\"got.dat\"");
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_FALSE(Exists("got.dat"));
  std::filesystem::remove(host_->GameFolder() / "../outer.dat");
}

TEST_F(UtilityCommands, ExctOpensOnlyWebAddresses) {
  std::vector<std::string> opened;
  SetUriOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  Run("\\scp,misc");
  for (const char* target : {"https://example.org/a", "HTTP://example.org", "file:///etc/passwd", "notepad.exe",
                             "http://", "http://a b", "readme.txt; rm -rf ~"})
    Run(std::string("\\exct,\"") + target + "\"");
  SetUriOpener({});
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "HTTP://example.org"}));
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(UtilityCommands, CameraMovesWithTheFramesAndAnswersItsState) {
  Run("\\scp,cam");
  Run("\\mm,4");
  Run("\\p,100,-40,200");
  Run("\\?mm");
  EXPECT_EQ(Value("ResultInt[0]"), "4");
  host_->Run(1, 200);
  Run("\\?p");
  EXPECT_EQ(Results("ResultInt", 2), (Strings{"100", "-40"}));
  EXPECT_EQ(Script().Camera().OffsetX(), -100);

  Run("\\i");
  Run("\\?p");
  EXPECT_EQ(Results("ResultInt", 2), (Strings{"0", "0"}));
  Run("\\?mm");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(UtilityCommands, CameraTravelsWithTheGameState) {
  Run("\\scp,cam");
  Run("\\p,30,70,0");
  host_->Run(1, 16);
  Run("\\scp,dat");
  Run("\\s,\"cam.svd\"");
  Run("\\scp,cam");
  Run("\\p,0,0,0");
  host_->Run(1, 16);
  Run("\\scp,dat");
  Run("\\l,\"cam.svd\"");
  auto& camera = dynamic_cast<TCamera&>(Script().Camera());
  EXPECT_EQ(camera.X(), 30);
  EXPECT_EQ(camera.Y(), 70);
  EXPECT_EQ(Errors(), Strings{});
}

} // namespace
} // namespace vel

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
  void TearDown() override {
    SystemConfig = live_;
    DefaultConfig = defaults_;
    test::CommandTest::TearDown();
  }
  TVelScript& Script() { return host_->Script(); }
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
    SystemConfig.*c.field = 12;
    DefaultConfig.*c.field = 34;
    Run("\\?" + c.word);
    EXPECT_EQ(Value("ResultInt[0]"), "12");
    Run("\\d" + c.word);
    EXPECT_EQ(Value("ResultInt[0]"), "34");
    EXPECT_FALSE(Requested());
    Run("\\" + c.word + "," + c.value);
    EXPECT_EQ(SystemConfig.*c.field, c.stored);
    EXPECT_EQ(Requested(), c.applies);
  }
  EXPECT_EQ(Errors(), Strings{});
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
  Run("\\faa,7,9");
  EXPECT_EQ(SystemConfig.Font[7].AA, 2);
  Run("\\fst,0,3");
  Run("\\fsc,0,0-1");
  Run("\\?fst,0");
  EXPECT_EQ(Value("ResultInt[0]"), "3");
  EXPECT_EQ(SystemConfig.Font[0].StyleColor, 0);
  EXPECT_EQ(Errors(), Strings{});
  Requested();

  for (const char* line : {"\\fn,8,\"x\"", "\\faa,0-1,1", "\\?fst,8", "\\dfsc,100"}) {
    Run(line);
    EXPECT_EQ(Errors().size(), 1u) << line;
    EXPECT_FALSE(Requested()) << line;
  }
}

TEST_F(ConfigCommands, ActorVolumesByName) {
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
  Run("\\kl,0");
  EXPECT_EQ(Value("ResultInt[15]"), "0");
  Run("\\sc");
  EXPECT_EQ(Errors(), Strings{});
}

} // namespace
} // namespace vel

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
    ASSERT_TRUE(system_->Initialize(environment));
  }
  void TearDown() override {
    system_.reset();
    test::CommandTest::TearDown();
  }
  TVelScript& Game() { return host_->Script(); }
  static const TVelSystemKey& Keys(TVelScript& script) { return dynamic_cast<TVelSystemKey&>(script.SystemKeys()); }
  void UseHost(bool on) {
    system_->ExecuteCommand("\\scp,sys");
    system_->ExecuteCommand(on ? "\\srct,1" : "\\srct,0");
  }

  std::unique_ptr<TVelScript> system_ = std::make_unique<TVelScript>();
};

TEST_F(HostedCommands, HotKeysGoToTheHostOnlyWithTheUseHostFlag) {
  Game().SetSystemKeys(std::make_unique<TVelSystemKey>(&host_->Input()));
  system_->SetSystemKeys(std::make_unique<TVelSystemKey>(&host_->Input()));
  system_->ExecuteCommand("\\scp,skey");
  system_->ExecuteCommand("\\a,65,\"label\",\"menu\",3");
  EXPECT_EQ(Keys(*system_).Keys().size(), 1u);
  EXPECT_TRUE(Keys(Game()).Keys().empty());

  UseHost(true);
  system_->ExecuteCommand("\\scp,skey");
  system_->ExecuteCommand("\\a,66,\"x\",\"log\",0");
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
  EXPECT_EQ(system_->SystemRequest(), ScriptRequest::None);

  UseHost(true);
  system_->ExecuteCommand("\\scp,ext");
  system_->ExecuteCommand("\\s,\"@@" + std::string("host") + "\"");
  EXPECT_EQ(handed, &Game());
  EXPECT_EQ(Game().RequestLabel(), "@@host");
  system_->ExecuteCommand("\\i");
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(UtilityCommands, ExtensionStopsTheLinesUntilTheNextFrameEnds) {
  StartHost({}, "\\gvar,int,n\n\\scp,ext\n\\i\n\\cal,n = 1\n\\clk\n");
  host_->Watch("n");
  const auto frames = host_->Run(3, 16);
  EXPECT_EQ(frames[0].variables.at("n"), "0");
  EXPECT_EQ(frames[1].variables.at("n"), "0");
  EXPECT_EQ(frames[2].variables.at("n"), "1");
}

TEST_F(HostedCommands, NetworkObjectTakesEveryCommand) {
  Run("\\scp,tcp");
  Run("\\connect,\"example.org\",80");
  Run("\\?x");
  EXPECT_EQ(Errors(), Strings{});
}

} // namespace
} // namespace vel
