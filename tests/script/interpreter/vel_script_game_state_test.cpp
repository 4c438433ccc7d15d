/*
 * Tests saving and loading of the interpreter's system data and game saves, using the headless
 * host's game folder on disk. Helpers read and alter saved files byte by byte, and Restart builds
 * a second interpreter in the same folder to show what a restart would see. GameState pauses a
 * game on a click wait inside a sub, an if and a for, saves, plays on and loads again. FailedLoad
 * rewrites saves whose script position or state no longer reads back and checks that each load
 * fails with one dialog and leaves the running game unchanged. The last test covers the fixed-size
 * state record: round trip, reset defaults and rejected blocks.
 */
#include "base/error_log.h"
#include "base/message_table.h"
#include "base/sjis_text.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "objects/text_objects.h"
#include "platform/dialogs.h"
#include "script/saves/save_data.h"
#include "script/interpreter/vel_script.h"
#include "support/headless_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>

namespace vel {
namespace {

using test::THeadlessHost;
using Scripts = std::map<std::string, std::string>;

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void FlipByte(const std::filesystem::path& path, size_t offset) {
  std::string bytes = ReadFileBytes(path);
  // The test stops if the file is too short to hold the offset.
  ASSERT_GT(bytes.size(), offset);
  // XOR with a nonzero value always changes the byte, so the file's content no longer matches what
  // was written.
  bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5A);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A second interpreter started in the same game folder, as after a restart.
std::unique_ptr<TVelScript> Restart() {
  auto script = std::make_unique<TVelScript>();
  script->Commands() = test::MinimalCommands();
  // No host is given in the environment; OnlyTheScriptWithoutHostKeepsIt shows that only such a
  // script keeps system data.
  EXPECT_TRUE(script->Initialize({}));
  return script;
}

std::string SystemValue(TVelScript& script, std::string_view name) {
  // With error reports off, an undefined name evaluates to an empty text instead of an error line,
  // which is how empty system data shows.
  script.Calculation().SetErrorReport(false);
  return script.Evaluate(name).text;
}

class ScriptSystemData : public testing::Test {
protected:
  void SetUp() override {
    // The key is set before the run so every save here is written with it, and TearDown sets it
    // back to 0.
    SystemConfig.CodeKey = 0x123456;
    ASSERT_TRUE(host_.Start("test.s", "@@top"));
    host_.Run(1, 16);
  }
  void TearDown() override { SystemConfig.CodeKey = 0; }

  std::filesystem::path Saved(std::string_view name) const { return host_.GameFolder() / "SaveData" / name; }

  THeadlessHost host_{Scripts{{"test.s", "@@top\n\\svar,int,sv\\cal,sv=42\n\\clk"}}};
};

TEST_F(ScriptSystemData, SaveWritesTheFileAndAnEqualCopyThatSurviveARestart) {
  ASSERT_TRUE(host_.Script().SaveGame("slot.svd", true));
  const std::string main = ReadFileBytes(Saved("SystemData.dat"));
  EXPECT_FALSE(main.empty());
  // The copy is byte for byte the same as the main file.
  EXPECT_EQ(ReadFileBytes(Saved("SystemData.dat.bak")), main);

  auto restarted = Restart();
  EXPECT_EQ(SystemValue(*restarted, "sv"), "42");
  // The restarted interpreter reads the variable and the read-line log back from the system data
  // file.
  EXPECT_EQ(restarted->ReadLineLog()->GetMaxLine("test.s@@top"), 2);
}

// A load writes the system data first; unchanged, the file is left alone (a
// save and a load in a loop would otherwise push it to the disk every time).
TEST_F(ScriptSystemData, ALoadRewritesTheFileOnlyWhenTheSystemDataChanged) {
  ASSERT_TRUE(host_.Script().SaveGame("slot.svd", true));
  // The file as it is now, held open so that its inode number stays its own.
  const int held = ::open(Saved("SystemData.dat").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  struct stat heldStat {};
  ASSERT_EQ(::fstat(held, &heldStat), 0);
  const auto sameFile = [&] {
    struct stat now {};
    return ::stat(Saved("SystemData.dat").c_str(), &now) == 0 && now.st_ino == heldStat.st_ino &&
           now.st_dev == heldStat.st_dev;
  };
  ASSERT_TRUE(host_.Script().LoadGame("slot.svd"));
  EXPECT_TRUE(sameFile());
  ASSERT_TRUE(host_.Script().SaveGame("slot.svd", true));
  // Neither the load nor a second save rewrote the unchanged system data.
  EXPECT_TRUE(sameFile());

  // Changing a system variable makes the next load write the file, and the restart reads back 43.
  host_.Script().ExecuteCommand("\\cal,sv=43");
  ASSERT_TRUE(host_.Script().LoadGame("slot.svd"));
  EXPECT_FALSE(sameFile());
  ::close(held);
  EXPECT_EQ(SystemValue(*Restart(), "sv"), "43");
}

TEST_F(ScriptSystemData, SavesAreWrittenAndReadOnlyInsideTheSaveFolder) {
  ASSERT_TRUE(host_.Script().SaveGame("slot.svd", true));
  std::filesystem::copy_file(Saved("slot.svd"), host_.GameFolder() / "top.svd");
  // A name reaching above the save folder is refused for loading and saving, and nothing is
  // written outside.
  EXPECT_FALSE(host_.Script().LoadGame("..\\top.svd"));
  EXPECT_FALSE(host_.Script().SaveGame("..\\escaped.svd", true));
  EXPECT_FALSE(std::filesystem::exists(host_.GameFolder() / "escaped.svd"));
}

// Each restart reports on standard error what it could not read.
TEST_F(ScriptSystemData, CopyServesWhenTheFileIsDamaged) {
  const auto restartSaying = [](std::string_view said) {
    testing::internal::CaptureStderr();
    auto script = Restart();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
    return script;
  };
  ASSERT_TRUE(host_.Script().SaveGame("slot.svd", true));
  // Offset 40 damages the main file only, so the restart falls back to the copy and says so once
  // on standard error.
  FlipByte(Saved("SystemData.dat"), 40);
  EXPECT_EQ(SystemValue(*restartSaying("vel: SaveData/SystemData.dat cannot be read; using SaveData/SystemData.dat.bak\n"),
                        "sv"),
            "42");

  // (The restarted script wrote the file again as it ended.)
  FlipByte(Saved("SystemData.dat"), 40);
  FlipByte(Saved("SystemData.dat.bak"), 40);
  // With both damaged, the system data starts empty, and the message says that.
  EXPECT_EQ(SystemValue(*restartSaying("vel: SaveData/SystemData.dat and its copy cannot be read; the system data "
                                       "starts empty\n"),
                        "sv"),
            "");

  // A first start has neither file, and nothing to say.
  std::filesystem::remove(Saved("SystemData.dat"));
  std::filesystem::remove(Saved("SystemData.dat.bak"));
  EXPECT_EQ(SystemValue(*restartSaying(""), "sv"), "");
}

TEST_F(ScriptSystemData, OnlyTheScriptWithoutHostKeepsIt) {
  TVelScript system;
  system.Commands() = test::MinimalCommands();
  TScriptEnvironment environment;
  // Giving a host makes this script share the host's system variables, while its own system data
  // save and load are refused.
  environment.Host = &host_.Script();
  ASSERT_TRUE(system.Initialize(environment));
  EXPECT_FALSE(system.SaveSystemData("SystemData.dat"));
  EXPECT_FALSE(system.LoadSystemData("SystemData.dat"));
  // It shares the host's system variables.
  EXPECT_EQ(SystemValue(system, "sv"), "42");
  EXPECT_FALSE(std::filesystem::exists(Saved("SystemData.dat")));
}

// A game paused on a click wait inside a \sub, an \if and a \for.
const Scripts kGame = {{"test.s",
                        "@@top\n"
                        "\\gvar,int,g,i\\gvar,list,lst\n"
                        "\\cal,g=5\n"
                        "\\sub,@@inner,,7\n"
                        "\\cal,g=g+1000\n"
                        "\\clk\n"
                        "@@inner\n"
                        "\\var,int,loc\n"
                        "\\cal,loc=ParamInt[0]*2\n"
                        "\\if,1\\for,i=0,i<1,i++\n"
                        "\\clk\n"
                        "\\next\\fi\n"
                        "\\ret"}};

class GameState : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Start("test.s", "@@top"));
    host_.Run(1, 16);
    // SetUp runs until the script waits for a click inside the \for of @@inner.
    ASSERT_EQ(host_.Script().CurrentRoutine().WaitState, ScriptWaitState::ClickWait);
    LoadMessageTable(MessageTable, nullptr);
    // The message table gives the load failure dialog its text, "cannot read", which the tests
    // compare against.
    MessageTable.SetText("ReadSaveFileError=cannot read\r\nOK=OK");
  }
  void TearDown() override { MessageTable.Clear(); }

  TVelObjectDataStringList* List() {
    TVelObjectManager& objects = host_.Script().Objects();
    for (int i = 0; i < objects.Count(); ++i) {
      // Returns the first string-list object, which is the one made for the list variable lst;
      // nullptr if there is none.
      if (objects.Item(i)->Kind() == ObjectKind::StringList) return static_cast<TVelObjectDataStringList*>(objects.Item(i));
    }
    return nullptr;
  }

  THeadlessHost host_{kGame};
};

TEST_F(GameState, LoadRestoresRoutinesReaderPathsVariablesAndObjects) {
  TVelScript& script = host_.Script();
  script.Path().Add("bg");
  script.State().SaveTexts[0] = "chapter";
  ASSERT_NE(List(), nullptr);
  List()->Lines() = {"x", "y"};
  const int32_t lineOffset = script.Reader().GetLineOffset();
  ASSERT_TRUE(script.SaveGame("slot.svd", false));

  // Play on: the click ends the wait and the game runs to its end.
  script.Path().Clear();
  host_.ClickAt(1, 10, 10);
  host_.Run(3, 16);
  // 5 + 1000 shows the sub returned and the line after the call ran.
  ASSERT_EQ(host_.Value("g"), "1005");
  ASSERT_EQ(script.Thread().Count(), 1);

  ASSERT_TRUE(script.LoadGame("slot.svd"));
  ASSERT_EQ(script.Thread().Count(), 2);
  const TScriptRoutine& routine = script.CurrentRoutine();
  // Entry block, then the running \if and the running \for that held the wait.
  ASSERT_EQ(routine.Count(), 3);
  EXPECT_EQ(routine.Block(0)->Kind, ScriptBlockKind::RoutineEntry);
  EXPECT_EQ(routine.Block(0)->Label, "@@top");
  EXPECT_EQ(routine.Block(1)->Kind, ScriptBlockKind::IfRunning);
  EXPECT_EQ(routine.Block(2)->Kind, ScriptBlockKind::ForRunning);
  EXPECT_EQ(routine.WaitState, ScriptWaitState::ClickWait);
  EXPECT_EQ(script.Reader().GetLabelName(), "@@inner");
  EXPECT_EQ(script.Reader().GetLineOffset(), lineOffset);
  // Path entries come back with a trailing backslash.
  EXPECT_EQ(script.Path().Items(), std::vector<std::string>{"bg\\"});
  EXPECT_EQ(script.State().SaveTexts[0], "chapter");
  EXPECT_EQ(host_.Value("g"), "5");
  // loc is 7 * 2, the local of the paused sub, restored from the save.
  EXPECT_EQ(host_.Value("loc"), "14");
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(List()->Lines(), (std::vector<std::string>{"x", "y"}));

  // And the game goes on from there, once the input lock of the reset has passed.
  host_.ClickAt(4 + 20, 10, 10);
  host_.Run(22, 16);
  // Going on from the loaded pause ends the game as before: 5 + 1000.
  EXPECT_EQ(host_.Value("g"), "1005");
  EXPECT_EQ(script.Thread().Count(), 1);
}

TEST_F(GameState, UnreadableSaveLeavesTheGameAsItIs) {
  TVelScript& script = host_.Script();
  ASSERT_TRUE(script.SaveGame("slot.svd", true));
  // Offset 100 damages the save so that it no longer reads.
  FlipByte(host_.GameFolder() / "SaveData" / "slot.svd", 100);
  script.ExecuteCommand("\\cal,g=6");

  TScriptedDialogs dialogs;
  EXPECT_FALSE(script.LoadGame("slot.svd"));
  EXPECT_FALSE(script.LoadGame("missing.svd"));
  EXPECT_FALSE(script.LoadGame(""));
  // Only the damaged save shows a dialog; the missing and the empty name fail without one.
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].message, "cannot read");
  EXPECT_EQ(host_.Value("g"), "6");
  // g keeps the value set after the save, and the sub's routine is still open.
  EXPECT_EQ(script.Thread().Count(), 2);
}

// A screen whose state cannot be written, as when a picture does not encode.
class TUnwritableGraphic final : public TScriptGraphic {
public:
  // The save fails here, and SaveGame must then write no file.
  bool SaveToStream(TStream&) override { return false; }
  bool LoadFromStream(TStream&) override { return true; }
  void Reset() override {}
  uint32_t BackgroundColor() const override { return 0xFF000000; }
  void SetBackgroundColor(uint32_t) override {}
  void Update(int32_t) override {}
  TARGB8888CellDraw* DrawTarget() override { return nullptr; }
  void DrawFrame(int32_t, int32_t) override {}
  void MarkRedraw(int32_t, int32_t, int32_t, int32_t) override {}
  void Refresh() override {}
  TThumbnailBitmap MakeThumbnail(int32_t, int32_t) override { return {}; }
};

TEST_F(GameState, APartThatCannotWriteItselfFailsTheSaveAndWritesNoFile) {
  TVelScript& script = host_.Script();
  script.SetGraphic(std::make_unique<TUnwritableGraphic>());
  EXPECT_FALSE(script.SaveGame("slot.svd", false));
  EXPECT_FALSE(script.SaveFileExists("slot.svd"));
}

// What a paused game looks like from outside; a failed load must not change it.
struct TGameView {
  std::string g, loc, label;
  int32_t lineOffset = 0;
  int routines = 0, blocks = 0;
  ScriptWaitState wait = ScriptWaitState::Run;
  std::vector<std::string> lines;
  // The defaulted comparison checks every field, so any difference fails the test.
  bool operator==(const TGameView&) const = default;
};

class FailedLoad : public GameState {
protected:
  TGameView View() {
    TVelScript& script = host_.Script();
    TGameView view{host_.Value("g"), host_.Value("loc"), script.Reader().GetLabelName(),
                   script.Reader().GetLineOffset(), script.Thread().Count(), script.CurrentRoutine().Count(),
                   script.CurrentRoutine().WaitState, {}};
    if (TVelObjectDataStringList* list = List()) view.lines = list->Lines();
    return view;
  }

  // Loads a save that must fail: one dialog, no script error, and the game
  // goes on from where it was.
  void ExpectLoadFailsAndTheGameGoesOn(std::string_view name) {
    TVelScript& script = host_.Script();
    script.ExecuteCommand("\\cal,g=6");
    List()->Lines() = {"kept"};
    // The snapshot is taken after g and the list have changed, so anything taken from the save
    // would make it differ.
    const TGameView before = View();

    TScriptedDialogs dialogs;
    EXPECT_FALSE(script.LoadGame(name));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].message, "cannot read");
    EXPECT_EQ(View(), before);
    EXPECT_FALSE(ErrorRaised);

    // A click goes on to the end of the game as it ran.
    host_.ClickAt(host_.Trace().back().index + 1, 10, 10);
    host_.Run(3, 16);
    // 6 + 1000 shows the game went on with the values from before the load.
    EXPECT_EQ(host_.Value("g"), "1006");
    EXPECT_EQ(script.Thread().Count(), 1);
  }
};

// The state stream of a save split at the reader's position: the routine
// stack, the position fields, and all that follows them.
struct TSavedState {
  TScriptThread thread;
  TVelReader::TSavedPosition position;
  std::vector<uint8_t> rest;

  // Opens the save with the same key, reads the routine stack and the reader position, and keeps
  // the remaining bytes as they are.
  explicit TSavedState(const std::string& file) {
    TVelSaveData save(SystemConfig.CodeKey);
    EXPECT_TRUE(save.LoadFromFile(file, false, true));
    TMemoryStream& data = *save.Data();
    EXPECT_TRUE(thread.LoadFromStream(&data));
    EXPECT_TRUE(TVelReader::ReadSavedPosition(data, position));
    rest.resize(static_cast<size_t>(data.Remaining()));
    data.Read(rest.data(), rest.size());
  }

  void SaveAs(const std::string& file) {
    TMemoryStream data;
    thread.SaveToStream(&data);
    for (const std::string* text : {&position.fileName, &position.label}) {
      // Each text field is 128 bytes: a length byte, then the text, then zeros.
      std::array<uint8_t, 128> field{};
      field[0] = static_cast<uint8_t>(text->size());
      std::copy(text->begin(), text->end(), field.begin() + 1);
      data.WriteBuffer(field.data(), field.size());
    }
    data.WriteI32(position.lineOffset);
    data.WriteI32(position.column);
    data.WriteBuffer(rest.data(), rest.size());
    TVelSaveData save(SystemConfig.CodeKey);
    save.SetHeader("", "", "", "", "");
    save.SetData(data);
    ASSERT_TRUE(save.SaveToFile(file, true, true));
  }
};

TEST_F(FailedLoad, SaveWhosePlaceInTheScriptsIsGone) {
  ASSERT_TRUE(host_.Script().SaveGame("slot.svd", false));
  struct Case {
    const char* what;
    std::function<void(TSavedState&)> change;
  };
  // Each case breaks one reference into the scripts: the paused position's label, line or file, or
  // the return label or line held by the sub's entry block.
  const Case cases[] = {
      {"label", [](TSavedState& state) { state.position.label = "@@gone"; }},
      {"line", [](TSavedState& state) { state.position.lineOffset = 99; }},
      {"file", [](TSavedState& state) { state.position.fileName = "gone.s"; }},
      {"return label", [](TSavedState& state) { state.thread.Routine(1)->Block(0)->Label = "@@gone"; }},
      {"return line", [](TSavedState& state) { state.thread.Routine(1)->Block(0)->LineOffset = -9; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSavedState state("SaveData\\slot.svd");
    ASSERT_EQ(state.thread.Count(), 2);
    c.change(state);
    state.SaveAs("SaveData\\old.svd");
    const size_t errors = ErrorLogLines().size();
    ASSERT_NO_FATAL_FAILURE(ExpectLoadFailsAndTheGameGoesOn("old.svd"));
    // The failed load adds no line to the error log.
    EXPECT_EQ(ErrorLogLines().size(), errors);
    // The game is started again and paused, so each case begins from the same state.
    ASSERT_TRUE(host_.Start("test.s", "@@top"));
    host_.Run(1, 16);
  }
  // The save as it was still loads.
  EXPECT_TRUE(host_.Script().LoadGame("slot.svd"));
  // The save left untouched still loads, and g is 5 from the moment it was written.
  EXPECT_EQ(host_.Value("g"), "5");
}

TEST_F(FailedLoad, GameStateThatDoesNotReadBack) {
  // A host that can make maths objects saves a game holding one.
  TVelScript& script = host_.Script();
  const auto makeList = script.Commands().CreateObjectByKind;
  // The factory makes maths objects for the kind "math", compared regardless of case, and leaves
  // every other kind to the previous factory.
  script.Commands().CreateObjectByKind = [makeList](TVelScript& s, std::string_view kind, std::string_view name) {
    return SJISSameText(kind, "math") ? std::make_unique<TVelObjectMath>(std::string(name)) : makeList(s, kind, name);
  };
  script.ExecuteCommand("\\gvar,math,m");
  ASSERT_TRUE(script.SaveGame("slot.svd", true));
  // m is deleted after the save, so if it reappears after the failed load, the load would have
  // added it.
  ASSERT_TRUE(script.Calculation().DeleteVariable("m", 0));
  // Then it no longer can: the game state stops reading at the maths object.
  script.Commands().CreateObjectByKind = makeList;
  ExpectLoadFailsAndTheGameGoesOn("slot.svd");
  EXPECT_EQ(script.Calculation().FindVariableSpace("m", 0), VariableSpace::None);

  // A state cut short after the routine stack fails the same way.
  ASSERT_TRUE(host_.Start("test.s", "@@top"));
  host_.Run(1, 16);
  TMemoryStream whole;
  script.Thread().SaveToStream(&whole);
  // The whole routine stack minus its last byte, saved with no further state.
  TMemoryStream cut(whole.Memory(), static_cast<size_t>(whole.Size()) - 1);
  TVelSaveData save(SystemConfig.CodeKey);
  save.SetHeader("", "", "", "", "");
  save.SetData(cut);
  ASSERT_TRUE(save.SaveToFile("SaveData\\broken.svd", true, true));
  ExpectLoadFailsAndTheGameGoesOn("broken.svd");
}

TEST(StateRecord, ResetDefaultsAndTheSavedBlock) {
  TScriptStateRecord record;
  record.LockWord = 3;
  record.InputMode = ScriptInputMode::Auto;
  record.SaveTexts[3] = std::string(70, 'a');
  record.Text(ScriptStateText::SceneReturn) = "@@scene";
  record.SceneReturnSet = 1;
  TMemoryStream stream;
  record.SaveToStream(stream);
  // The record always writes exactly kSize bytes.
  ASSERT_EQ(stream.Size(), static_cast<int64_t>(TScriptStateRecord::kSize));

  TScriptStateRecord loaded;
  stream.SetPosition(0);
  ASSERT_TRUE(loaded.LoadFromStream(stream));
  EXPECT_EQ(loaded.LockWord, 3);
  EXPECT_EQ(loaded.InputMode, ScriptInputMode::Auto);
  // Seventy characters come back as 63, the most a save text keeps.
  EXPECT_EQ(loaded.SaveTexts[3], std::string(63, 'a'));
  EXPECT_EQ(loaded.Text(ScriptStateText::SceneReturn), "@@scene");
  EXPECT_EQ(loaded.SceneReturnSet, 1);

  loaded.Reset();
  EXPECT_EQ(loaded.LockWord, kLockAll);
  EXPECT_EQ(loaded.CustomLockMask, kLockAll);
  EXPECT_EQ(loaded.InputMask, kLockAll);
  EXPECT_EQ(loaded.DrawPassMask, kLockAll);
  EXPECT_EQ(loaded.LineBudget, 2048);
  EXPECT_EQ(loaded.CursorVisible, 1);
  EXPECT_EQ(loaded.CursorHideTime, 10000);
  EXPECT_EQ(loaded.InputMode, ScriptInputMode::Normal);
  EXPECT_TRUE(loaded.Text(ScriptStateText::SceneReturn).empty());

  // A short block or an input mode out of range changes nothing.
  TMemoryStream shortStream(stream.Memory(), TScriptStateRecord::kSize - 1);
  EXPECT_FALSE(loaded.LoadFromStream(shortStream));
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(stream.Memory()),
                             static_cast<const uint8_t*>(stream.Memory()) + stream.Size());
  // Byte 12 is set to 9, which the test treats as an out-of-range input mode.
  bytes[12] = 9;
  TMemoryStream badMode(std::move(bytes));
  EXPECT_FALSE(loaded.LoadFromStream(badMode));
  // LockWord still holds the value from Reset, so both failed loads left the record unchanged.
  EXPECT_EQ(loaded.LockWord, kLockAll);
}

} // namespace
} // namespace vel
