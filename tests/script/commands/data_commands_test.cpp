/*
 * Exercises the data scopes: save files ("dat"), system data ("sdat"), the backlog ("log"), search
 * paths ("path"), replace rules ("rep") and the file and line logs ("flog", "llog"). Host starts a
 * fresh host for each script body and gives it a TLogDataBacklog, which the backlog test casts
 * back to read entries. Tests either run a body over frames or issue single commands with Run.
 * They then read the script's objects or the Result lists.
 */
#include "base/system_data.h"
#include "script/commands/command_test.h"
#include "script/commands/log_backlog.h"

#include <fstream>

namespace vel {
namespace {

using test::THeadlessHost;
using test::Strings;
namespace fs = std::filesystem;

// A host with a backlog, made afresh for each script body.
class DataCommands : public test::CommandTest {
protected:
  THeadlessHost& Host(const std::string& body = "\\clk\n") {
    StartHost({}, body);
    host_->Script().SetBacklog(std::make_unique<TLogDataBacklog>());
    ResetErrorLog();
    return *host_;
  }

  TVelScript& Script() { return host_->Script(); }
};

TEST_F(DataCommands, GameSavedAndLoadedInTheScript) {
  // The body saves with score 10, then sets score to 20 and loads. Score is back to 10, while
  // loads, declared with svar, keeps its 1 after the load.
  THeadlessHost& host = Host(
      "\\svar,int,loads\n\\gvar,int,score\n\\cal,score = 10\n"
      "\\scp,sys\n\\n,\"[rb,一,いち]章\",\"two\"\n\\scp,dat\n\\s,\"slot1.svd\"\n"
      "\\if,loads == 0\n\\cal,loads = 1\n\\cal,score = 20\n\\l,\"slot1.svd\"\n\\fi\n\\clk\n");
  host.Watch("score");
  host.Watch("loads");
  const auto frames = host.Run(2, 16);
  EXPECT_EQ(frames[1].variables.at("score"), "10");
  EXPECT_EQ(frames[1].variables.at("loads"), "1");
  EXPECT_EQ(frames[1].waitState, ScriptWaitState::ClickWait);
  EXPECT_EQ(Errors(), Strings{});

  Run("\\g,\"slot1.svd\"");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  Run("\\gd,\"slot1.svd\"");
  EXPECT_GE(std::stoi(Value("ResultInt[0]")), 2024);
  // The name written with a ruby tag is answered as the text after the tag only.
  EXPECT_EQ(Value("ResultStr[0] + \"|\" + ResultStr[1]"), Sjis("章|two"));

  Run("\\d,\"slot1.svd\"");
  EXPECT_FALSE(Script().SaveFileExists("slot1.svd"));
  Run("\\g,\"slot1.svd\"");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
  // The planted values show that querying a missing save clears the answers rather than leaving
  // them.
  Run("\\cal,ResultInt[0] = 9,ResultStr[0] = \"x\"");
  Run("\\gd,\"slot1.svd\"");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
  EXPECT_EQ(Value("ResultStr[0]"), "");
}

TEST_F(DataCommands, SaveOfAnotherGameIsNotRecognised) {
  Host();
  Run("\\scp,dat");
  const int32_t key = SystemConfig.CodeKey;
  // Any key other than the game's own makes the save unrecognised, although the file exists.
  SystemConfig.CodeKey = key ^ 0x1234;
  Run("\\s,\"other.svd\"");
  SystemConfig.CodeKey = key;
  ASSERT_TRUE(Script().SaveFileExists("other.svd"));
  Run("\\g,\"other.svd\"");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
}

TEST_F(DataCommands, NamesLeavingTheSaveFolderAreRefused) {
  THeadlessHost& host = Host();
  const fs::path victim = host.GameFolder() / "victim.txt";
  std::ofstream(victim) << "keep";
  Run("\\scp,dat");
  // A parent-folder step, a subfolder and a drive prefix are each refused with their own message.
  // The file outside the save folder survives.
  Run("\\d,\"..\\victim.txt\"");
  Run("\\s,\"sub/x.svd\"");
  Run("\\scp,sdat");
  Run("\\s,\"C:sys.dat\"");
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_EQ(Errors(), (Strings{"[ERROR]:" + Sjis("セーブファイル名が不正です：..\\victim.txt"),
                               "[ERROR]:" + Sjis("セーブファイル名が不正です：sub/x.svd"),
                               "[ERROR]:" + Sjis("システムデータファイル名が不正です：C:sys.dat")}));
}

TEST_F(DataCommands, SystemDataSavedClearedAndLoaded) {
  Host();
  Run("\\svar,int,kept");
  Run("\\cal,kept = 3");
  Run("\\scp,sdat");
  Run("\\s,\"extra.dat\"");
  // "i" removes the system variables; loading the system data brings kept back with its value.
  Run("\\i");
  Run("\\vexs,\"kept\"");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
  Run("\\l,\"extra.dat\"");
  EXPECT_EQ(Value("kept"), "3");
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(DataCommands, BacklogEntriesFromTheScript) {
  Host();
  Run("\\gvar,str,who");
  Run("\\cal,who = \"Alice\"");
  Run("\\scp,log");
  // "o" evaluates its arguments, so the name comes from the variable and the "[n]" tag does not
  // appear in the stored text. "t" stores its arguments as written. The later entry is at index 0.
  Run("\\o,who,\"Hello\" + \"[n]\",\"v01.ogg\",200,3");
  Run("\\t,who,plain,v02,100,0");
  const TVelLogData& log = dynamic_cast<TLogDataBacklog&>(Script().Backlog()).Data();
  ASSERT_EQ(log.Count(), 2);
  EXPECT_EQ(log.GetName(1), "Alice");
  EXPECT_EQ(log.GetText(1), "Hello");
  EXPECT_EQ(log.GetVoice(1), "v01.ogg");
  EXPECT_EQ(log.GetVoiceVolume(1), 200);
  EXPECT_EQ(log.GetVoiceAGCLevel(1), 3);
  EXPECT_EQ(log.GetName(0), "who");  // taken as written
  EXPECT_EQ(log.GetText(0), "plain");
  Run("\\i");
  EXPECT_EQ(log.Count(), 0);
}

TEST_F(DataCommands, SearchPathsAndReplaceRules) {
  Host();
  Run("\\scp,path");
  // Each path is stored with a trailing backslash.
  Run("\\a,\"voice\"");
  Run("\\a,\"bgm\"");
  // Removed by the name it was added with, though stored with a backslash.
  Run("\\d,\"VOICE\"");
  EXPECT_EQ(Script().Path().Items(), Strings{"bgm\\"});
  Run("\\lk,1");
  Run("\\?lk");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  Run("\\i");
  EXPECT_EQ(Script().Path().Count(), 0);

  TVelReader& reader = Script().Reader();
  Run("\\scp,rep");
  Run("\\a,{foo},{bar},0");
  ASSERT_EQ(reader.ReplaceRules().size(), 1u);
  EXPECT_EQ(reader.ReplaceRules()[0].replacement, "bar");
  Run("\\et,{>>}");
  Run("\\nt,\"--\"");
  // "lk,1" switches replacement off without clearing the rules or the prefixes.
  Run("\\lk,1");
  Run("\\?lk");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  EXPECT_FALSE(reader.ReplaceEnabled());
  // The prefixes stay while replacement is off.
  EXPECT_EQ(reader.TextLinePrefix(), ">>");
  EXPECT_EQ(reader.EmptyLinePrefix(), "--");
  Run("\\lk,0");
  EXPECT_TRUE(reader.ReplaceEnabled());
  // Rules, like paths, are removed whatever the case of the name.
  Run("\\d,{FOO}");
  EXPECT_TRUE(reader.ReplaceRules().empty());
  Run("\\i");
  EXPECT_EQ(reader.TextLinePrefix(), "");
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(DataCommands, FileLogPatternsAreRemovedAsTheyWereStored) {
  Host();
  const TFileRecorder& recorder = Script().FileRecorder();
  Run("\\scp,flog");
  // Patterns are stored lower-cased and cut to 15 characters.
  Run("\\a,\"ABCDEFGHIJKLMNOPQRST\"");
  EXPECT_EQ(recorder.Patterns()[0], "abcdefghijklmno");
  // The pattern is compared lower-cased and cut, as it was stored.
  Run("\\d,\"ABCDEFGHIJKLMNOPQRST\"");
  EXPECT_EQ(recorder.Patterns()[0], "");

  // Of 65 additions, p63 lands in slot 63 and p64 is stored nowhere.
  for (int i = 0; i < 65; ++i) Run("\\a,\"p" + std::to_string(i) + "\"");
  EXPECT_EQ(recorder.Patterns()[63], "p63");
  EXPECT_EQ(std::count(recorder.Patterns().begin(), recorder.Patterns().end(), "p64"), 0);

  Run("\\lk,1");
  Run("\\?lk");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  // "i" lifts the suspension set by "lk" and empties the patterns.
  Run("\\i");
  EXPECT_FALSE(recorder.Suspended());
  EXPECT_EQ(recorder.Patterns()[63], "");

  Run("\\s,\"BG\\Room.png\",4");
  // File names are looked up without regard to case. "cc" clears the record, after which a name
  // not recorded answers -1.
  Run("\\g,\"bg\\room.png\"");
  EXPECT_EQ(Value("ResultInt[0]"), "4");
  Run("\\cc");
  Run("\\g,\"bg\\room.png\"");
  EXPECT_EQ(Value("ResultInt[0]"), "-1");
}

TEST_F(DataCommands, LineLogStoresForcedAndAnswersReadState) {
  Host();
  Run("\\scp,llog");
  Run("\\s,\"key\",10");
  // A second store for the same key replaces the first value, even a larger one.
  Run("\\s,\"key\",3");
  Run("\\g,\"KEY\"");
  EXPECT_EQ(Value("ResultInt[0]"), "3");
  Run("\\lk,1");
  EXPECT_TRUE(Script().LineRecordingSuspended());
  Run("\\?lk");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  Run("\\i");
  EXPECT_FALSE(Script().LineRecordingSuspended());
  Run("\\g,\"key\"");
  EXPECT_EQ(Value("ResultInt[0]"), "3");  // "i" keeps the log
  Run("\\k");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
  Run("\\cc");
  Run("\\g,\"key\"");
  EXPECT_EQ(Value("ResultInt[0]"), "-1");
  EXPECT_EQ(Errors(), Strings{});
}

} // namespace
} // namespace vel
