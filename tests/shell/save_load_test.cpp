#include "base/data_access.h"
#include "base/whole_file.h"
#include "imaging/image/argb_image.h"
#include "objects/dialogs/file_chooser.h"
#include "platform/dialogs.h"
#include "platform/native_forms.h"
#include "script/saves/save_data.h"
#include "script/saves/save_folder.h"
#include "shell/demo_run.h"
#include "shell/engine_fixture.h"
#include "shell/quick_load_form.h"
#include "shell/quick_save.h"
#include "save_slot_fixture.h"

#include <sys/stat.h>

#include <fstream>

namespace vel::test {
namespace {

// A menu that answers one code once, then closes.
class TCodeMenu final : public TEngineMenu {
public:
  explicit TCodeMenu(int32_t code) : code_(code) {}
  void Open() override {}
  void Close() override {}
  int32_t Update(int32_t) override { return std::exchange(code_, 1); }
  void Draw() override {}

private:
  int32_t code_;
};

// The game counts, in "step", the lines it ran after the request, and each
// continue label counts its runs.
const std::string kGame =
    "@@reset\n"
    "@@top\n"
    "\\gvar,int,step,qs,ql,sl,mark\n"
    "\\cal,mark=1\n"
    "\\clk\n"
    "\\cal,step=step+1\n"
    "\\clk\n"
    "@@OnQuickSave\n\\cal,qs=qs+1\n\\ret\n"
    "@@OnQuickLoad\n\\cal,ql=ql+1\n\\ret\n"
    "@@OnSelectLoad\n\\cal,sl=sl+1\n\\ret\n";

const std::string kQuickLayout = "FormCaption=Quick\r\nFileExistsText=%%%no %%%4y\r\nFileEmptyText=%%%no empty\r\n";

class SaveShortcuts : public EngineTest {
protected:
  SaveShortcuts() {
    MessageTable.SetText("OK=OK\r\nWriteSaveFileError=cannot write\r\nReadSaveFileError=cannot read\r\n"
                         "SelectLoad_Text=load the choice?\r\n");
    SystemConfig.QuickSaveCount = 3;
  }
  void BootGame(TEngineScreens screens = {}) {
    Boot({{"StartUp.s", kGame}, {"System\\QuickSaveLoad\\Layout.dat", kQuickLayout}}, true, std::move(screens));
    Frames(3);
  }
  int32_t Int(const std::string& name) { return engine_->GameScript().Evaluate(name).integer; }
};

TEST_F(SaveShortcuts, QuickSaveWritesTheFirstFreeSlotThenRunsItsLabel) {
  BootGame();
  TScriptedDialogs dialogs;
  engine_->QuickSave();
  EXPECT_TRUE(SaveFileExists("QuickSaveData0.svd"));
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
  Frames(2);
  EXPECT_EQ(Int("qs"), 1);
  // The label returned to the click wait it interrupted.
  EXPECT_EQ(Int("step"), 0);
  EXPECT_TRUE(dialogs.Shown().empty());
  engine_->QuickSave();
  EXPECT_TRUE(SaveFileExists("QuickSaveData1.svd"));
}

TEST_F(SaveShortcuts, AFailedQuickSaveIsReportedAndRunsNoLabel) {
  BootGame();
  // Every slot is there but written with another key: none may be overwritten.
  for (int slot = 0; slot < 3; ++slot) WriteSlot(QuickSlotFileName(slot), 1, SystemConfig.CodeKey + 1);
  const auto before = ReadWholeFileBeneath(SaveFilePath("QuickSaveData0.svd"), TWholeFileKind::Save)->Bytes();
  TScriptedDialogs dialogs;
  engine_->QuickSave();
  Frames(2);
  EXPECT_EQ(Int("qs"), 0);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].message, "cannot write");
  EXPECT_EQ(ReadWholeFileBeneath(SaveFilePath("QuickSaveData0.svd"), TWholeFileKind::Save)->Bytes(), before);
}

TEST_F(SaveShortcuts, QuickLoadRestoresTheChosenSlotThenRunsItsLabel) {
  BootGame();
  engine_->QuickSave();
  Frames(2);
  engine_->GameScript().SetIntVariable("mark", 0, 9);
  {
    // Cancelled: nothing loads and no label runs.
    TScriptedForm<TQuickLoadForm> cancel;
    engine_->QuickLoad();
    Frames(2);
    EXPECT_EQ(Int("mark"), 9);
    EXPECT_EQ(Int("ql"), 0);
  }
  TScriptedForm<TQuickLoadForm> choose({[](TQuickLoadForm& form) {
    form.SelectRow(0);
    return form.Ok() ? TQuickLoadForm::kOk : TQuickLoadForm::kCancel;
  }});
  engine_->QuickLoad();
  Frames(2);
  EXPECT_EQ(Int("mark"), 1);
  EXPECT_EQ(Int("ql"), 1);
}

TEST_F(SaveShortcuts, SelectionLoadAsksAndLoadsOnlyOnYes) {
  BootGame();
  ASSERT_TRUE(engine_->GameScript().SaveGame(kSelectSaveFileName, true));
  engine_->GameScript().SetIntVariable("mark", 0, 9);
  {
    TScriptedDialogs no({0});
    engine_->SelectionLoad();
    Frames(2);
    ASSERT_EQ(no.Shown().size(), 1u);
    EXPECT_EQ(no.Shown()[0].message, "load the choice?");
    EXPECT_EQ(Int("mark"), 9);
    EXPECT_EQ(Int("sl"), 0);
  }
  TScriptedDialogs yes({1});
  engine_->SelectionLoad();
  Frames(2);
  EXPECT_EQ(Int("mark"), 1);
  EXPECT_EQ(Int("sl"), 1);
}

TEST_F(SaveShortcuts, ScriptRequestsAndMenuCodesReachTheShortcuts) {
  // "\qs" from the script, and the menu's code 14.
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\qs\n\\clk\n"}});
  Frames(4);
  EXPECT_TRUE(SaveFileExists("QuickSaveData0.svd"));
  TEngineScreens screens;
  screens.Menu = std::make_unique<TCodeMenu>(14);
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\m\n\\clk\n"}}, true, std::move(screens));
  Frames(6);
  EXPECT_TRUE(SaveFileExists("QuickSaveData1.svd"));
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
  // Code 15 opens the quick load list.
  TScriptedForm<TQuickLoadForm> list;
  TEngineScreens more;
  more.Menu = std::make_unique<TCodeMenu>(15);
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\m\n\\clk\n"}}, true, std::move(more));
  Frames(6);
  EXPECT_EQ(list.Opened(), 1);
}

TEST_F(SaveShortcuts, SavesWrittenByTheShortcutsLoadBackToTheSameBytes) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\gvar,int,mark\n\\cal,mark=1\n\\clk\n"},
        {"System\\QuickSaveLoad\\Layout.dat", kQuickLayout}});
  Frames(3);
  engine_->QuickSave();
  Frames(1);
  TVelSaveData first(SystemConfig.CodeKey);
  ASSERT_TRUE(first.LoadFromFile(SaveFilePath("QuickSaveData0.svd"), false, true));
  TScriptedForm<TQuickLoadForm> choose({[](TQuickLoadForm& form) {
    form.SelectRow(0);
    return form.Ok() ? TQuickLoadForm::kOk : TQuickLoadForm::kCancel;
  }});
  engine_->QuickLoad();
  ASSERT_TRUE(engine_->GameScript().SaveGame("again.svd", true));
  TVelSaveData second(SystemConfig.CodeKey);
  ASSERT_TRUE(second.LoadFromFile(SaveFilePath("again.svd"), false, true));
  EXPECT_EQ(first.Data()->Bytes(), second.Data()->Bytes());
}

TEST_F(SaveShortcuts, SceneReturnRunsItsLabelOnlyWhenItReturned) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\gvar,int,back,sr\n\\scp,sys\\lk,0\n\\sub,@@scene\n\\cal,back=1\n"
                      "\\clk\n@@scene\n\\clk\n@@OnSceneReturn\n\\cal,sr=sr+1\n\\ret\n"}});
  Frames(3);
  engine_->SceneReturn();
  Frames(2);
  EXPECT_EQ(Int("sr"), 0) << "no return point set";
  engine_->GameScript().State().Text(ScriptStateText::SceneReturn) = "@@TOP";
  engine_->GameScript().State().SceneReturnSet = 1;
  engine_->SceneReturn();
  Frames(2);
  EXPECT_EQ(Int("back"), 1);
  EXPECT_EQ(Int("sr"), 1);
}

// A save/load screen that chooses one file with an operation at its second
// update, and notes whether that file was already on the disk when it closed.
class TChoosingScreen final : public TEngineFileSelect {
public:
  TChoosingScreen(std::string file, int32_t operation, std::string label, bool& existedAtClose)
      : file_(std::move(file)), operation_(operation), label_(std::move(label)), existedAtClose_(existedAtClose) {}
  void Open(int32_t) override { updates_ = 0; }
  void Close() override { existedAtClose_ = SaveFileExists(file_); }
  int32_t Update(int32_t) override { return ++updates_ == 1 ? kOpen : kChosen; }
  void Draw() override {}
  std::string ChosenFile() const override { return file_; }
  int32_t ChosenOperation() const override { return operation_; }
  std::string ContinueLabel() const override { return label_; }

private:
  std::string file_;
  int32_t operation_;
  std::string label_;
  bool& existedAtClose_;
  int updates_ = 0;
};

class ScreenChoices : public SaveShortcuts {
protected:
  void BootWith(const std::string& request, std::unique_ptr<TEngineFileSelect> screen) {
    TEngineScreens screens;
    screens.FileSelect = std::move(screen);
    Boot({{"StartUp.s", "@@reset\n@@top\n\\gvar,int,qs\n\\scp,sys\n" + request +
                            "\n\\clk\n@@OnQuickSave\n\\cal,qs=qs+1\n\\ret\n"}},
         true, std::move(screens));
    Frames(6);
  }
};

TEST_F(ScreenChoices, TheEngineActsOnTheChosenOperationAfterClosingTheScreen) {
  // A quick save chosen on the load screen saves, under the bare name in the save folder.
  bool existed = true;
  BootWith("\\l", std::make_unique<TChoosingScreen>("QuickSaveData0.svd", TEngineFileSelect::kSaveForm,
                                                      "*OnQuickSave", existed));
  EXPECT_TRUE(SaveFileExists("QuickSaveData0.svd"));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "SaveData" / "SaveData"));
  EXPECT_FALSE(existed) << "the screen closes before the save";
  EXPECT_EQ(Int("qs"), 1);
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

TEST_F(ScreenChoices, AFailedSaveIsReportedAndRunsNoLabel) {
  TScriptedDialogs dialogs;
  bool existed = false;
  BootWith("\\s", std::make_unique<TChoosingScreen>("..\\outside.svd", TEngineFileSelect::kSaveForm,
                                                      "*OnQuickSave", existed));
  EXPECT_EQ(Int("qs"), 0);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].message, "cannot write");
}

class SaveScreenKeys : public EngineTest {
protected:
  void Press(int32_t key) {
    SystemInputQueue().Push(TInputEvent::KeyDown(key));
    Frames(1);
    SystemInputQueue().Push(TInputEvent::KeyUp(key));
    Frames(1);
  }
};

TEST_F(SaveScreenKeys, TheScreenStaysOpenUntilACancelKeyOrItsOwnHotKey) {
  // S is the game's hot key for the save screen; the screen has no layout.
  Boot({{"StartUp.s", "@@reset\n@@top\n\\var,skey,keys\\scp,keys\\a,65619,\"\",\"save\",0\n"
                      "\\scp,sys\\lk,0\n\\clk\n"}});
  Frames(30);
  for (const int32_t leave : {int32_t(vk::Escape), int32_t('S')}) {
    Press('S');
    Frames(20);
    EXPECT_EQ(engine_->Mode(), TEngineMode::SaveScreen) << leave;
    Press(leave);
    Frames(2);
    EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript) << leave;
  }
}

// A game whose state outgrows what a load can take back: the save stops as
// soon as the state passes that size, the slot keeps its older save, and
// nothing stops the scripts.
class LargeState : public EngineTest {};

TEST_F(LargeState, ASaveLargerThanALoadTakesBackLeavesTheSlotAsItWas) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\var,img,a[16000]\n\\clk\n"}});
  Frames(2);
  folder_.Write("SaveData/big.svd", "an older save");
  EXPECT_FALSE(engine_->GameScript().SaveGame("big.svd", true));
  EXPECT_EQ(ReadBytes(folder_.Path() / "SaveData" / "big.svd"), "an older save");
  EXPECT_TRUE(ErrorLogLines().empty());
  EXPECT_FALSE(ErrorRaised);
}

class SpecialImages : public EngineTest {};

TEST_F(SpecialImages, EveryNameFormIsServedInAnyCase) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  Frames(2);
  WriteSlot("SaveData1.svd", 5, SystemConfig.CodeKey);
  folder_.Write("import.bmp", "not a picture but bytes");
  std::filesystem::create_directory(folder_.Path() / "SaveData" / "folder.svd");
  for (const char* name : {"$$$GameThreadImage,0.BMP", "$$$gamethreadimage,1.bmp", "$$$SYSTEMTHREADIMAGE,0.bmp",
                           "$$$systemthreadimage,1.bmp", "$$$gamethreadimagez,40.bmp", "$$$SystemThreadImageZ,x.bmp",
                           "$$$saveimage,SaveData1.svd.bmp", "$$$FileImport,import.bmp"}) {
    EXPECT_FALSE(ResolveDataPath(name).empty()) << name;
    EXPECT_TRUE(OpenDataStream(name, TDataUse::Picture)) << name;
  }
  // A file import is a picture's only: no other reader is handed one, though
  // whether it exists is answered for every reader.
  EXPECT_EQ(ResolveDataPath("$$$FileImport,import.bmp"), "$$$FileImport,import.bmp");
  EXPECT_FALSE(OpenDataStream("$$$FileImport,import.bmp"));
  for (const char* name : {"$$$gamethreadimage,2.bmp", "$$$gamethreadimage,0.png", "$$$saveimage,SaveData2.svd.bmp",
                           "$$$saveimage,..\\GameData\\data0.pack.bmp", "$$$saveimage,sub\\SaveData1.svd.bmp",
                           "$$$saveimage,.bmp", "$$$saveimage,folder.svd.bmp", "$$$saveimage,SaveData1.svd.png",
                           "$$$fileimport,missing.bmp"}) {
    EXPECT_TRUE(ResolveDataPath(name).empty()) << name;
    EXPECT_FALSE(OpenDataStream(name, TDataUse::Picture)) << name;
  }
}

TEST_F(SpecialImages, NamesTheyDoNotServeGoToTheHooksInstalledBefore) {
  SetExistsHook([](const std::string& name) { return name == "hosted.txt"; });
  SetOpenHook([](const std::string& name) -> std::unique_ptr<TMemoryStream> {
    if (name != "hosted.txt") return nullptr;
    return std::make_unique<TMemoryStream>();
  });
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  Frames(2);
  EXPECT_TRUE(OpenDataStream("hosted.txt"));
  EXPECT_TRUE(OpenDataStream("$$$gamethreadimage,0.bmp"));
  engine_.reset();
  // The engine gives the host its hooks back.
  EXPECT_TRUE(ExistsHook() && ExistsHook()("hosted.txt"));
  SetExistsHook(nullptr);
  SetOpenHook(nullptr);
}

TEST_F(SpecialImages, TheSaveImageIsTheThumbnail) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  WriteSlot("SaveData1.svd", 5, SystemConfig.CodeKey, "t", 0xFF00FF00);
  auto stream = OpenDataStream("$$$saveimage,SaveData1.svd.bmp");
  ASSERT_TRUE(stream);
  TARGB8888 image;
  ASSERT_TRUE(image.LoadFromStream(stream.get(), "x.bmp"));
  EXPECT_EQ(image.GetWidth(), 8);
  EXPECT_EQ(image.GetHeight(), 6);
  const uint32_t p = image.Store()->Row(3)[3];
  EXPECT_EQ(p & 0xFF00FF, 0u);
  EXPECT_GE((p >> 8) & 0xFF, 0xF0u);
}

TEST_F(SpecialImages, TheZFormDrawsTheSceneUpToItsPriority) {
  // A red fill at z 500 over the background.
  Boot({{"StartUp.s", "@@reset\n@@top\n\\var,img,red\\scp,red\\l,\"rect,0,0,800,600,$FFFF0000\"\\p,0,0,500\\e\n"
                      "\\clk\n"}});
  Frames(3);
  const auto pixel = [](const char* name) {
    auto stream = OpenDataStream(name);
    TARGB8888 image;
    if (!stream || !image.LoadFromStream(stream.get(), "x.bmp")) return 0u;
    return image.Store()->Row(10)[10] & 0xFFFFFF;
  };
  EXPECT_EQ(pixel("$$$gamethreadimage,0.bmp"), 0xFF0000u);
  EXPECT_EQ(pixel("$$$gamethreadimagez,65535.bmp"), 0xFF0000u);
  EXPECT_NE(pixel("$$$gamethreadimagez,100.bmp"), 0xFF0000u);
  EXPECT_EQ(pixel("$$$gamethreadimagez,notanumber.bmp"), 0xFF0000u);
}

TEST_F(SpecialImages, LooseDataFilesStillOpenAndHooksGoWithTheEngine) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  folder_.Write("loose.txt", "loose bytes");
  auto stream = OpenDataStream("loose.txt");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Size(), 11);
  engine_.reset();
  EXPECT_TRUE(ResolveDataPath("$$$gamethreadimage,0.bmp").empty());
  EXPECT_FALSE(OpenDataStream("$$$gamethreadimage,0.bmp"));
}

TEST_F(SpecialImages, ThePictureThePlayerChoseLoadsThroughAFileImport) {
  // A real picture outside the game folder, under a Japanese name.
  TTempDir outside;
  std::filesystem::create_directories(outside.Path() / "写真");
  TARGB8888 picture;
  picture.SetSize(7, 5);
  TMemoryStream bytes;
  ASSERT_TRUE(picture.SaveToStream(&bytes));
  const std::filesystem::path chosen = outside.Path() / "写真" / "表紙.bmp";
  std::ofstream(chosen, std::ios::binary).write(reinterpret_cast<const char*>(bytes.Memory()), bytes.Size());
  ASSERT_EQ(::mkfifo((outside.Path() / "pipe.bmp").c_str(), 0600), 0);

  TScriptedForm<TFileChooserModel> chooser;
  chooser.Add([&](TFileChooserModel& model) { return model.Choose(chosen.string()).empty() ? 1 : 0; });
  Boot({{"StartUp.s", "@@reset\n@@top\n\\gvar,int,w,h\n\\gvar,str,held\n\\var,img,pic\n"
                      "\\scp,dlgs\n\\o,\"\",\"\",\"\",\"\",\"\"\n\\cal,held = ResultStr[0]\n"
                      "\\scp,pic\n\\l,\"$$$fileimport,\"+held\n\\?wh\n\\cal,w = ResultInt[0],h = ResultInt[1]\n"
                      "\\clk\n"}});
  Frames(4);
  EXPECT_EQ(chooser.Opened(), 1);
  // The script holds the chooser's path as Shift-JIS, and loads the picture from it.
  EXPECT_EQ(Text("held"), Sjis(chosen.string()));
  EXPECT_EQ(Text("w"), "7");
  EXPECT_EQ(Text("h"), "5");
  EXPECT_TRUE(ErrorLogLines().empty());
  // Any other reader is refused the file import; a fifo is no picture, nor waited for.
  EXPECT_FALSE(OpenDataStream("$$$fileimport," + Text("held")));
  EXPECT_FALSE(OpenDataStream("$$$fileimport," + Sjis((outside.Path() / "pipe.bmp").string()), TDataUse::Picture));
}

// A 7x5 BMP at `file`.
void WritePicture(const std::filesystem::path& file) {
  TARGB8888 picture;
  picture.SetSize(7, 5);
  TMemoryStream bytes;
  ASSERT_TRUE(picture.SaveToStream(&bytes));
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.Memory()), bytes.Size());
}

// Which files a script may read through "$$$fileimport,": a name beneath the
// game folder, or an absolute path only when the player chose it in the file
// chooser in this run, and only a regular file. The existence test and the
// load answer alike.
TEST_F(SpecialImages, AFileImportReadsTheGameFolderOrWhatThePlayerChose) {
  TTempDir outside;
  WritePicture(folder_.Path() / "import.bmp");
  // What a climbing name would read if it were clamped at the game folder.
  WritePicture(folder_.Path() / "other.bmp");
  WritePicture(outside.Path() / "chosen.bmp");
  WritePicture(outside.Path() / "other.bmp");
  ASSERT_EQ(::mkfifo((outside.Path() / "pipe.bmp").c_str(), 0600), 0);
  const std::string chosen = (outside.Path() / "chosen.bmp").string();
  const std::string pipe = (outside.Path() / "pipe.bmp").string();
  const struct {
    const char* what;
    std::string name;   // after the prefix
    std::string answer; // what the chooser answers first, if anything
    bool read;
  } cases[] = {
      {"a name in the game folder", "import.bmp", "", true},
      {"the same with \\", "sub\\..\\import.bmp", "", true},
      {"an absolute path not chosen", (outside.Path() / "other.bmp").string(), chosen, false},
      {"the absolute path chosen", chosen, chosen, true},
      {"the chosen path written with \\", "\\" + (outside.Path() / "chosen.bmp").relative_path().string(), chosen,
       true},
      {"a fifo chosen", pipe, pipe, false},
      {"a device chosen", "/dev/zero", "/dev/zero", false},
      {"a climbing name", "..\\other.bmp", "", false},
      {"a climb through the current folder", "./../other.bmp", "", false},
  };
  for (const auto& c : cases) {
    ResetErrorLog();
    ErrorRaised = false;
    TScriptedForm<TFileChooserModel> chooser;
    if (!c.answer.empty())
      chooser.Add([&](TFileChooserModel& model) { return model.Choose(c.answer).empty() ? 1 : 0; });
    Boot({{"StartUp.s", "@@reset\n@@top\n\\gvar,int,found,w\n\\var,img,pic\n"
                        "\\scp,dlgs\n\\o,\"\",\"\",\"\",\"\",\"\"\n"
                        "\\fexs,\"$$$fileimport," + c.name + "\"\n\\cal,found = ResultInt[0]\n"
                        "\\scp,pic\n\\l,\"$$$fileimport," + c.name + "\"\n\\?wh\n\\cal,w = ResultInt[0]\n\\clk\n"}});
    Frames(4);
    EXPECT_EQ(Text("found"), c.read ? "1" : "0") << c.what;
    if (c.read) {
      EXPECT_EQ(Text("w"), "7") << c.what;
      EXPECT_TRUE(ErrorLogLines().empty()) << c.what;
    } else {
      ASSERT_FALSE(ErrorLogLines().empty()) << c.what;
      EXPECT_EQ(SjisToUtf8(ErrorLogLines().front()).value_or(""), "[ERROR]:\\l：画像にロードに失敗：$$$fileimport," + c.name)
          << c.what;
    }
  }
}

// A save holds the file import's name, not its picture: after a restart the
// chooser's answer is no longer known, so the image comes back without the
// picture and the rest of the save loads.
TEST_F(SpecialImages, AnImportedPictureInASaveIsLeftOutAfterARestart) {
  TTempDir outside;
  WritePicture(outside.Path() / "chosen.bmp");
  const std::string chosen = (outside.Path() / "chosen.bmp").string();
  const std::string game = "@@reset\n@@top\n\\gvar,int,w\n\\var,img,pic\n"
                           "\\scp,dlgs\n\\o,\"\",\"\",\"\",\"\",\"\"\n"
                           "\\scp,pic\n\\l,\"$$$fileimport,\"+ResultStr[0]\n\\cal,w=7\n\\clk\n";
  {
    TScriptedForm<TFileChooserModel> chooser;
    chooser.Add([&](TFileChooserModel& model) { return model.Choose(chosen).empty() ? 1 : 0; });
    Boot({{"StartUp.s", game}});
    Frames(4);
  }
  ASSERT_TRUE(ErrorLogLines().empty());
  ASSERT_TRUE(engine_->GameScript().SaveGame("imported.svd", true));
  // Loaded in the same run, the picture comes back.
  EXPECT_TRUE(engine_->GameScript().LoadGame("imported.svd"));
  EXPECT_TRUE(ErrorLogLines().empty());

  // A new run: the chooser is not asked again, so nothing is chosen.
  Boot({{"StartUp.s", game}});
  Frames(4);
  ResetErrorLog();
  ErrorRaised = false;
  EXPECT_TRUE(engine_->GameScript().LoadGame("imported.svd"));
  Frames(1);
  EXPECT_TRUE(ErrorLogLines().empty());
  EXPECT_EQ(engine_->GameScript().Evaluate("w").integer, 7) << "the rest of the save is back";
}

TEST_F(SpecialImages, AFileImportThatDoesNotReadAnswersNothing) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  std::filesystem::create_directory(folder_.Path() / "folder.bmp");
  EXPECT_NO_THROW(EXPECT_FALSE(OpenDataStream("$$$fileimport,folder.bmp", TDataUse::Picture)));
}

} // namespace
} // namespace vel::test
