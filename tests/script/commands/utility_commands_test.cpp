/*
 * Tests the utility objects reached through script commands: math, list, file, dat, misc and cam.
 * The fixture starts a host whose name-value-file factory builds a TFileIOLib, so the script's
 * file objects are backed by it. Answer runs one line and joins ResultInt[0] and ResultStr[0] with
 * "|", so a single string checks both result slots. The tests cover clamped integer results, list
 * row ranges and their logged errors, paths kept inside the game folder, data budget accounting,
 * the system-information library, and the rate limit on opening addresses, which reports on stderr
 * rather than in the error log.
 */
#include "base/budget.h"
#include "base/stream.h"
#include "base/stream_string.h"
#include "base/system_info.h"
#include "objects/file_io_lib.h"
#include "platform/open_uri.h"
#include "script/commands/command_test.h"
#include "script/interpreter/camera.h"

#include <algorithm>
#include <filesystem>

namespace vel {
namespace {

using test::Strings;

class UtilityCommands : public test::CommandTest {
protected:
  void SetUp() override {
    TObjectFactories factories;
    // The factory is called for each file object the script declares and returns a fresh
    // TFileIOLib each time.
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
  // Names are taken relative to the game folder, so "../x" checks the folder's parent.
  bool Exists(const std::string& name) { return std::filesystem::exists(host_->GameFolder() / name); }
};

struct TLineCase {
  std::string line;
  std::string answer;
};

TEST_F(UtilityCommands, MathAnswersWithinTheInt32Range) {
  // Angles and results are in thousandths: "\sin,1571" is sin(1.571) = 1000. atan takes x and then
  // y and answers in 0 to 2π: (-5,0) gives π = 3142 and (min,min) gives 5π/4 = 3927. Results
  // outside int32 clamp: 10^20 gives INT32_MAX, (-2)^33 gives INT32_MIN, and 65536² gives
  // INT32_MAX.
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
  // Math commands set only ResultInt, so every answer ends in an empty text after "|".
  for (const TLineCase& c : cases) EXPECT_EQ(Answer(c.line), c.answer + "|") << c.line;
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(UtilityCommands, ListCommandsAndTheirOutOfRangeLogs) {
  Run("\\var,list,a,b");
  Run("\\scp,a");
  // Rows are 0-based. "\aa,0" inserts before row 0, and "\aa,3" on three rows appends, giving four
  // rows, 0 to 3.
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
  // Each out-of-range row access logs exactly one error naming its word and leaves the rows
  // unchanged; the "\txt" join that follows checks this.
  for (const TRangeCase& c : outOfRange) {
    Run(c.line);
    const Strings errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << c.line;
    EXPECT_NE(errors[0].find(Sjis("\\" + c.word + ":範囲外の行にアクセスしました：")), std::string::npos) << c.line;
  }
  Run("\\txt,\"|\"");
  EXPECT_EQ(Value("ResultStr[0]"), "first|x=1|Y=22|last");

  // "\?v" and "\idxn" match names case-insensitively ("y" finds "Y=22"), and ResultInt holds the
  // value parsed as a number. "\idx" matches a whole row case-insensitively and answers -1 when
  // nothing matches.
  EXPECT_EQ(Answer("\\?s,2"), "0|Y=22");
  EXPECT_EQ(Answer("\\?v,\"x\""), "1|1");
  EXPECT_EQ(Answer("\\?n,1"), "0|x");
  EXPECT_EQ(Answer("\\?v,\"y\""), "22|22");
  EXPECT_EQ(Answer("\\idx,\"FIRST\""), "0|");
  EXPECT_EQ(Answer("\\idxn,\"Y\""), "2|");
  EXPECT_EQ(Answer("\\idx,\"none\""), "-1|");
  // Trace: first,x=1,Y=22,last. Setting x gives x=5, "new" appends new=7, and the empty "y"
  // removes Y=22. The swap of 0 and 3 gives new=7,x=5,last,first; deleting row 1 and setting row 0
  // leaves s0,last,first.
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
  // "\ad" splits its text on ";" and appends the three parts, so three rows become six.
  Run("\\ad,\";\",\"p; q ;r\",1,0");
  EXPECT_EQ(Answer("\\?c"), "6|");

  // "\c" sets the row count: 2 cuts, 4 grows, a negative count gives 0, and a huge count is held
  // to 1048576.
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
  // On an empty list, "\d" logs one range error and the count stays at 0.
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
  // "\asn" copies the rows of another list. A non-list object and a missing name each log their
  // own error.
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

  // Each name is refused with one logged error and nothing is written: a parent folder, a path
  // that leaves and re-enters "sub", an absolute path, a root-relative path, a drive-relative
  // name, and a folder with no file name.
  for (const char* name : {"..\\\\up.txt", "sub\\\\..\\\\in.txt", "/tmp/abs.txt", "\\\\root.txt", "C:x.txt", "sub\\\\"}) {
    Run(std::string("\\stf,\"") + name + "\"");
    EXPECT_EQ(Errors().size(), 1u) << name;
  }
  EXPECT_FALSE(Exists("../up.txt"));
  EXPECT_FALSE(Exists("in.txt"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/abs.txt"));

  Write("../outside.txt", "secret\r\n");
  // Loading from outside the folder is refused too, and the list keeps its two rows.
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
  // "\g" finds a name case-insensitively and puts its number in ResultInt; a missing name answers
  // 0 and empty. "\gl" out of range, above or below, also answers 0 and empty.
  const TLineCase cases[] = {
      {"\\g,\"RIGHT\"", "0|Hill"},  {"\\g,\"count\"", "42|42"}, {"\\g,\"none\"", "0|"},
      {"\\gl,0", "0|left=Sea"},      {"\\gl,2", "0|count=42"}, {"\\gl,3", "0|"},
      {"\\gl,0-1", "0|"},            {"\\c", "3|"},             {"\\?l", "0|data.txt"},
  };
  for (const TLineCase& c : cases) EXPECT_EQ(Answer(c.line), c.answer) << c.line;

  Run("\\scp,dat");
  // The dat object's save and load carry the file object's lines with the game state, so the
  // cleared f gets left=Sea back.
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
  // A failed load keeps the three lines already held.
  EXPECT_EQ(Answer("\\c"), "3|");
}

// The lines a file or list object reads are held against the data budget,
// each at its bytes and the string that holds them: a file of short lines the
// budget cannot hold is refused with the load's error naming the budget, and
// the object keeps the lines it had.
TEST_F(UtilityCommands, LinesReadAreHeldAgainstTheDataBudget) {
  constexpr int kLines = 1000;
  Write("kept.txt", "kept=1\r\n");
  // A file of 1000 newlines is 1000 bytes but 1000 empty lines, each of which costs a whole string
  // against the budget.
  Write("lines.txt", std::string(kLines, '\n'));
  const struct {
    const char* kind;
    const char* count; // the line that answers how many lines it holds
  } cases[] = {{"file", "\\c"}, {"list", "\\?c"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string object = std::string("o") + c.kind;
    Run("\\var," + std::string(c.kind) + "," + object);
    Run("\\scp," + object);
    Run("\\l,\"kept.txt\"");
    const int64_t before = BudgetInUse(TBudgetKind::DataBytes);
    // Room for the file's bytes several times over, not for a string per line.
    SetBudgetLimit(TBudgetKind::DataBytes, before + 10 * kLines);
    Run("\\l,\"lines.txt\"");
    // The limit goes back to kDataBudgetBytes, the default, before the next load.
    SetBudgetLimit(TBudgetKind::DataBytes, kDataBudgetBytes);
    EXPECT_EQ(Errors(), Strings{"[ERROR]:" + Sjis("\\l:ファイルの読み込みに失敗：lines.txt: over the memory budget")});
    EXPECT_EQ(Answer(c.count), "1|");
    // A refused load releases everything it charged: the object still holds kept.txt's one line,
    // and in-use equals the value from before the load.
    EXPECT_EQ(BudgetInUse(TBudgetKind::DataBytes), before);

    Run("\\l,\"lines.txt\"");
    EXPECT_EQ(Errors(), Strings{});
    EXPECT_EQ(Answer(c.count), std::to_string(kLines) + "|");
    // A string per empty line, in place of the line "kept=1".
    const int64_t string = sizeof(std::string);
    // Where sizeof(std::string) is 32, the 1000 empty lines add 32000 and dropping "kept=1" frees
    // 32 + 6, so in-use grows by 31962.
    EXPECT_EQ(BudgetInUse(TBudgetKind::DataBytes) - before, kLines * string - (string + 6));
  }
}

TEST(FileIOLib, SavedNameOutsideTheGameFolderLoadsNothing) {
  TFileIOLib file;
  for (const char* name : {"..\\etc\\passwd", "/etc/passwd", "C:\\boot.ini"}) {
    TMemoryStream record;
    WriteStreamString(&record, name);
    record.SetPosition(0);
    // A stored name outside the game folder still counts as a successful read of the record, but
    // the object loads no lines and keeps no name.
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
  // The expected answers are written in UTF-8 and converted, so "表" and "ソ" reach the commands as
  // two-byte characters. Their trail byte must not be taken as a folder separator; "a.b\ソ" has no
  // extension, because its dot lies in the folder part.
  for (const TLineCase& c : cases) EXPECT_EQ(Answer(c.line), Sjis(c.answer)) << c.line;
  Run("\\code,\"secret\",0");
  const std::string coded = Value("ResultStr[0]");
  EXPECT_NE(coded, "secret");
  // Mode 0 encodes and mode 1 decodes; the round trip must give back the original text.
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
  // The expected value is the library's raw byte count divided by 1024 twice: 17179869184 bytes
  // gives 16384.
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
  // Each target outside the game folder logs one error and creates nothing. A source outside the
  // folder is refused the same way.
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
  // The opener records each address instead of launching it, and it only receives requests while
  // AllowDesktopRequests is true.
  SetUriOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  AllowDesktopRequests(true);
  Run("\\scp,misc");
  testing::internal::CaptureStderr();
  for (const char* target : {"https://example.org/a", "HTTP://example.org", "file:///etc/passwd", "notepad.exe",
                             "http://", "http://a b", "readme.txt; rm -rf ~"}) {
    Run(std::string("\\exct,\"") + target + "\"");
    // The clock moves a full interval after each request, so the rate limit never refuses one
    // here; every refusal comes from the address check. Only http or https with a host and no
    // blanks is opened, and the scheme is matched case-insensitively.
    host_->Clock().Advance(kUriIntervalMs);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  AllowDesktopRequests(false);
  // The opener and the flag are reset before the checks, so a failed expectation does not leave
  // them set for later tests.
  SetUriOpener({});
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "HTTP://example.org"}));
  EXPECT_NE(said.find("exct: not opened: readme.txt; rm -rf ~\n"), std::string::npos) << said;
  EXPECT_EQ(Errors(), Strings{});
}

// A game that asks in a loop cannot flood the desktop: one address every two
// seconds reaches it, each other request is refused with one line; a headless
// run launches nothing and prints the address instead.
TEST_F(UtilityCommands, ExctIsRateLimitedAndHeadlessRunsLaunchNothing) {
  std::vector<std::string> opened;
  SetUriOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  Run("\\scp,misc");
  const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  AllowDesktopRequests(true);
  testing::internal::CaptureStderr();
  // Three frames of 100 requests each, with half an interval between frames. Frame 0 opens at t =
  // 0, frame 1 falls inside the interval, and frame 2 opens at t = full interval. 300 requests
  // minus 2 opened leaves 298 refusal lines.
  for (int frame = 0; frame < 3; ++frame) {
    for (int i = 0; i < 100; ++i) Run("\\exct,\"https://example.org/" + std::to_string(frame) + "\"");
    host_->Clock().Advance(kUriIntervalMs / 2);
  }
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/0", "https://example.org/2"}));
  EXPECT_EQ(lines(said), 298);
  EXPECT_NE(said.find("exct: not opened, one address every 2 seconds at most: https://example.org/1\n"),
            std::string::npos);

  opened.clear();
  AllowDesktopRequests(false);
  testing::internal::CaptureStderr();
  // The escape byte is printed as "?" and the address is refused. The valid address that follows
  // is only printed, because desktop requests are off.
  Run("\\exct,\"https://example.org/\x1B]0;x\"");
  Run("\\exct,\"https://example.org/b\"");
  said = testing::internal::GetCapturedStderr();
  SetUriOpener({});
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(said, "exct: not opened: https://example.org/?]0;x\n"
                  "exct: not opened in a headless run: https://example.org/b\n");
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
  // After 200 frames the camera stands at its target, and its x offset is the negated x position.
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
  // The cast throws std::bad_cast if the script's camera is not a TCamera.
  auto& camera = dynamic_cast<TCamera&>(Script().Camera());
  EXPECT_EQ(camera.X(), 30);
  EXPECT_EQ(camera.Y(), 70);
  EXPECT_EQ(Errors(), Strings{});
}

} // namespace
} // namespace vel
