/*
 * Drives the file select screen against save files kept in memory. FakeFiles answers every header,
 * thumbnail, delete and swap request the screen makes, and the fixture writes a layout file into a
 * temporary folder, opens the screen and feeds it mouse input. Dialogs are answered from a script
 * in each block, so both the confirm and the decline paths can be checked. The message table is
 * replaced with short known texts while each test runs. Update answers 0 while the screen stays, 1
 * once a file and operation are chosen, and -1 after cancelling.
 */
#include "objects/screens/vel_fileselect.h"

#include "base/message_dialog.h"
#include "base/message_table.h"
#include "platform/dialogs.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vel {
namespace {

// Save files held in memory: a file is its save date.
class FakeFiles final : public TFileSelectHost {
public:
  std::optional<TSaveSlotHeader> ReadHeader(const std::string& file) override {
    ++headerReads;
    const auto it = dates.find(file);
    if (it == dates.end()) return std::nullopt;
    TSaveSlotHeader header;
    header.Date = it->second;
    // The year is 2000 plus the date, so date 24 reads as 2024; the slot text test relies on this
    // for %%%yy and %%%4y.
    header.Year = 2000 + static_cast<int>(it->second);
    // The first name is the file name itself, which makes %%%NAME0 print the slot's file.
    header.Names[0] = file;
    return header;
  }
  bool LoadThumbnail(const std::string& file, TARGB8888& image) override {
    if (!dates.contains(file)) return false;
    image.SetSize(2, 2);
    return true;
  }
  bool FileExists(const std::string& file) override { return dates.contains(file); }
  bool DeleteFile(const std::string& file) override {
    // With failDelete set every delete fails; otherwise a delete succeeds only for a file that
    // exists.
    if (failDelete) return false;
    return dates.erase(file) > 0;
  }
  void SwapFiles(const std::string& first, const std::string& second) override {
    // The pair is recorded before swapping. A slot with no file hands its absence to the other
    // slot, so swapping a save with an empty slot moves the save.
    swaps.emplace_back(first, second);
    const auto a = dates.find(first);
    const auto b = dates.find(second);
    std::optional<double> da = a == dates.end() ? std::nullopt : std::optional<double>(a->second);
    std::optional<double> db = b == dates.end() ? std::nullopt : std::optional<double>(b->second);
    dates.erase(first);
    dates.erase(second);
    if (da) dates[second] = *da;
    if (db) dates[first] = *db;
  }
  std::string QuickSaveName() override { return "QuickSaveData3.svd"; }
  // An empty string means no quick save was picked in the list, which leaves the quickload button
  // without a result.
  std::string QuickLoadChoice() override { return quickLoad; }

  std::map<std::string, double> dates;
  std::vector<std::pair<std::string, std::string>> swaps;
  std::string quickLoad;
  bool failDelete = false;
  int headerReads = 0;
};

// Buttons in a row, 100 x 50 each, at y 0; button i is clicked at x = i * 100 + 10.
std::string Layout(const std::vector<std::string>& actions, const std::string& extra = "") {
  std::string text = "ButtonCount=" + std::to_string(actions.size()) + "\r\n" + extra;
  for (size_t i = 0; i < actions.size(); ++i) {
    const std::string b = "btn[" + std::to_string(i) + "]";
    text += b + ".Action=" + actions[i] + "\r\n";
    text += b + ".Position=" + std::to_string(i * 100) + ",0,0\r\n";
    text += b + ".HitSize=0,0,100,50\r\n";
    text += b + ".TextSize=0,0,100,50\r\n";
  }
  return text;
}

class FileSelectTest : public ::testing::Test {
protected:
  FileSelectTest() {
    // The message table is global, so its text is kept here and restored by the destructor, and
    // each test sees the fixed dialog texts set below.
    savedMessages_ = MessageTable.Text();
    MessageTable.SetText("OK=OK\r\nOVERSAVE_Text=overwrite?\r\nDELETE_Text=delete?\r\nNOSELECT_Text=no selection\r\n"
                         "NOFILEOPEN_Text=no file\r\nNOFILEDELETE_Text=nothing to delete\r\n"
                         "DeleteSaveFileError=delete failed\r\n");
  }
  ~FileSelectTest() override { MessageTable.SetText(savedMessages_); }

  void WriteLayout(const std::string& text, const char* name = "System/FileSelect/SaveLayout.dat") {
    dir.Write(name, text);
  }
  void Open(int32_t mode = TVelFileselect::kSave) {
    display.SetSize(8, 8);
    screen.Open(mode, {}, display);
  }
  int32_t Press(int32_t index, int32_t button = TScreenInput::kLeftButton, int32_t elapsedMs = 0) {
    TScreenInput input;
    // x = index * 100 + 10 and y 10 fall inside that button's 100 x 50 hit box from the layout.
    input.X = index * 100 + 10;
    input.Y = 10;
    input.Moved = true;
    input.Button = button;
    return screen.Update(elapsedMs, input);
  }
  int32_t Idle(int32_t elapsedMs) { return screen.Update(elapsedMs, {}); }
  // Runs idle updates until the screen answers (at most a few).
  int32_t Result() {
    // Stops at the first nonzero answer; 0 after four updates means nothing was chosen or
    // cancelled.
    for (int i = 0; i < 4; ++i)
      if (const int32_t result = Idle(0)) return result;
    return 0;
  }

  test::TTempDir dir;
  // Declared after dir because it needs dir's path; screen likewise follows files, which it is
  // built on.
  test::TInFolder inFolder{dir.Path()};
  FakeFiles files;
  TVelFileselect screen{files};
  TARGB8888 display;
  std::string savedMessages_;
};

TEST_F(FileSelectTest, SlotsAreNumberedByPageAndButton) {
  WriteLayout(Layout({"data0", "data1", "data2", "data3", "page2"}, "PageDataCount=6\r\nFileExistsText=%%%no\r\n"
                                                                      "FileEmptyExistsText=empty %%%no\r\n"));
  Open();
  Press(4);
  EXPECT_EQ(screen.Page(), 2);
  Press(3);
  // With PageDataCount=6, slot 3 on page 2 is 2 * 6 + 3 = 15.
  EXPECT_EQ(screen.Selection(), "SaveData15.svd");
  EXPECT_TRUE(screen.Button(3).Checked());
}

TEST_F(FileSelectTest, TextSizeIsTheTextAreasLeftTopRightAndBottom) {
  const struct {
    std::string value;
    TLayoutRect area;
  } cases[] = {
      {"16,6,200,38", {16, 6, 200, 38}},
      {"150,20,230,44", {150, 20, 230, 44}},
      {"0,0,100,50", {0, 0, 100, 50}},
      {"8,12", {8, 12, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WriteLayout("ButtonCount=1\r\nbtn[0].Action=data0\r\nbtn[0].TextSize=" + c.value + "\r\n");
    // A fresh screen for each case, so each one reads its own layout.
    TVelFileselect fresh{files};
    display.SetSize(8, 8);
    fresh.Open(TVelFileselect::kSave, {}, display);
    EXPECT_EQ(fresh.Button(0).TextRect(), c.area);
  }
}

TEST_F(FileSelectTest, PageDataCountAndActionsAreBounded) {
  for (const auto& [text, expected] :
       std::vector<std::pair<std::string, int32_t>>{{"0", 1}, {"-3", 1}, {"40", 16}, {"6", 6}}) {
    WriteLayout(Layout({"data0"}, "PageDataCount=" + text + "\r\n"));
    Open();
    EXPECT_EQ(screen.PageDataCount(), expected) << text;
    screen.Close();
  }
  // data16 and page16 are no actions; a data button past the page's count is locked.
  WriteLayout(Layout({"data16", "page16", "data3", "data0"}, "PageDataCount=2\r\n"));
  Open();
  Press(0);
  Press(1);
  EXPECT_EQ(screen.Page(), 0);
  EXPECT_EQ(screen.Selection(), "");
  // data3 is slot 3, past the page's two slots 0 and 1, so it is locked and pressing it selects
  // nothing.
  EXPECT_TRUE(screen.Button(2).Locked());
  Press(2);
  EXPECT_EQ(screen.Selection(), "");
  Press(3);
  EXPECT_EQ(screen.Selection(), "SaveData0.svd");
}

TEST_F(FileSelectTest, SavingOverAFileAsksFirst) {
  files.dates["SaveData0.svd"] = 1;
  WriteLayout(Layout({"data0", "data1", "open"}, "PageDataCount=2\r\n"));
  {
    // The scripted answer 0 declines the overwrite: nothing is chosen and the selection is
    // dropped.
    TScriptedDialogs dialogs({0});
    Open();
    Press(0);
    Press(2);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].message, "overwrite?");
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(screen.Selection(), "");
  }
  {
    TScriptedDialogs dialogs({1});
    // With answer 1 the same question is accepted; the first press selects slot 0 again and the
    // second press opens it.
    Press(0);
    Press(0);  // the selected slot again opens it
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(screen.ChosenFile(), "SaveData0.svd");
    EXPECT_EQ(screen.ChosenOperation(), TVelFileselect::kSave);
    EXPECT_EQ(screen.ContinueLabel(), "*OnSave");
  }
  screen.Close();
  {
    // An empty slot is saved without a question.
    TScriptedDialogs dialogs;
    Open();
    Press(1);
    Press(2);
    // SaveData1.svd has no date in FakeFiles, so no overwrite question is asked.
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(screen.ChosenFile(), "SaveData1.svd");
  }
}

TEST_F(FileSelectTest, DeleteAsksAndReportsAFailure) {
  files.dates["SaveData0.svd"] = 1;
  files.dates["SaveData1.svd"] = 2;
  WriteLayout(Layout({"data0", "data1", "delete"}, "PageDataCount=2\r\n"));
  Open();
  // The newest file is the one with the largest date: 2 beats 1.
  EXPECT_EQ(screen.NewestFile(), "SaveData1.svd");
  {
    TScriptedDialogs dialogs({0});
    Press(1);
    Press(2);
    EXPECT_TRUE(files.dates.contains("SaveData1.svd"));
  }
  {
    TScriptedDialogs dialogs({1});
    Press(1);
    Press(2);
    EXPECT_FALSE(files.dates.contains("SaveData1.svd"));
    EXPECT_EQ(screen.NewestFile(), "SaveData0.svd");
  }
  {
    files.failDelete = true;
    TScriptedDialogs dialogs({1});
    Press(0);
    Press(2);
    // Two dialogs are shown: the delete question, then the failure message with the application
    // title as its caption.
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[1].message, "delete failed");
    EXPECT_EQ(dialogs.Shown()[1].caption, ApplicationTitle());
  }
}

TEST_F(FileSelectTest, ASecondSlotSwapsInMode0AndSelectsOtherwise) {
  files.dates["SaveData0.svd"] = 1;
  files.dates["SaveData1.svd"] = 5;
  WriteLayout(Layout({"data0", "data1"}, "PageDataCount=2\r\nmode=0\r\n"));
  Open();
  EXPECT_EQ(screen.NewestFile(), "SaveData1.svd");
  Press(0);
  // In mode 0, pressing a second slot while one is selected swaps the two files and clears the
  // selection.
  Press(1);
  ASSERT_EQ(files.swaps.size(), 1u);
  EXPECT_EQ(files.swaps[0], std::make_pair(std::string("SaveData0.svd"), std::string("SaveData1.svd")));
  EXPECT_EQ(screen.Selection(), "");
  // The marker follows the newest save to its new slot.
  EXPECT_EQ(screen.NewestFile(), "SaveData0.svd");
  screen.Close();

  WriteLayout(Layout({"data0", "data1"}, "PageDataCount=2\r\nmode=1\r\n"));
  Open();
  Press(0);
  Press(1);
  // In mode 1 the press only moves the selection; the swap count stays at the one from mode 0.
  EXPECT_EQ(files.swaps.size(), 1u);
  EXPECT_EQ(screen.Selection(), "SaveData1.svd");
}

TEST_F(FileSelectTest, TheNewestMarkerIsFoundAgainAtEveryOpen) {
  files.dates["SaveData0.svd"] = 1;
  WriteLayout(Layout({"data0", "data1"}, "PageDataCount=2\r\nnewimg.filename=new.png\r\n"));
  Open();
  EXPECT_EQ(screen.NewestFile(), "SaveData0.svd");
  EXPECT_TRUE(screen.NewMarkerShown());
  screen.Close();
  files.dates["SaveData1.svd"] = 9;
  Open();
  // Date 9 now beats 1, and it is found because the newest file is looked up again when the screen
  // opens.
  EXPECT_EQ(screen.NewestFile(), "SaveData1.svd");
  // The newest across all sixteen pages; none shows on this page.
  screen.Close();
  files.dates["SaveData31.svd"] = 20;
  Open();
  // With two slots per page, 31 = 15 * 2 + 1, so the newest slot is on page 15 while page 0 is
  // shown.
  EXPECT_EQ(screen.NewestFile(), "SaveData31.svd");
  EXPECT_FALSE(screen.NewMarkerShown());
}

TEST_F(FileSelectTest, QuickButtonsChooseTheirOperationOnEitherScreen) {
  WriteLayout(Layout({"quicksave", "quickload"}), "System/FileSelect/LoadLayout.dat");
  WriteLayout(Layout({"quicksave", "quickload"}));
  for (const int32_t mode : {TVelFileselect::kSave, TVelFileselect::kLoad}) {
    Open(mode);
    Press(0);
    // quicksave always names the host's quick save file with the save operation, on the load
    // screen too.
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(screen.ChosenFile(), "QuickSaveData3.svd");
    EXPECT_EQ(screen.ChosenOperation(), TVelFileselect::kSave);
    EXPECT_EQ(screen.ContinueLabel(), "*OnQuickSave");
    screen.Close();

    Open(mode);
    Press(1);
    EXPECT_EQ(Result(), 0) << "nothing chosen in the list";
    // Once the host reports a chosen quick save, quickload loads it.
    files.quickLoad = "QuickSaveData1.svd";
    Press(1);
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(screen.ChosenFile(), "QuickSaveData1.svd");
    EXPECT_EQ(screen.ChosenOperation(), TVelFileselect::kLoad);
    EXPECT_EQ(screen.ContinueLabel(), "*OnQuickLoad");
    files.quickLoad.clear();
    screen.Close();
  }
}

TEST_F(FileSelectTest, LoadingNeedsAnExistingFile) {
  files.dates["SaveData0.svd"] = 1;
  WriteLayout(Layout({"data0", "data1", "open"}, "PageDataCount=2\r\n"), "System/FileSelect/LoadLayout.dat");
  TScriptedDialogs dialogs;
  Open(TVelFileselect::kLoad);
  Press(1);
  // On the load screen, open stays locked while the selected slot is empty.
  EXPECT_TRUE(screen.Button(2).Locked());
  Press(1);
  EXPECT_EQ(Result(), 0);
  Press(0);
  EXPECT_FALSE(screen.Button(2).Locked());
  Press(2);
  EXPECT_EQ(Result(), 1);
  EXPECT_EQ(screen.ChosenOperation(), TVelFileselect::kLoad);
  EXPECT_EQ(screen.ContinueLabel(), "*OnLoad");
  // Exactly one dialog appears over the whole test, the no-file message; loading slot 0 asks
  // nothing.
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].message, "no file");
}

// The right click (and the cancel keys) first drop a selection, and only then
// leave the screen: the screen's own rule, pinned over the looser example.
TEST_F(FileSelectTest, CancelWaitsForTheBeginPauseAndDropsASelectionFirst) {
  WriteLayout(Layout({"data0"}, "BeginMuteTime=200\r\nEndMuteTime=100\r\n"));
  Open();
  // Only 100 ms of the 200 ms begin pause have passed, so the right click is ignored.
  EXPECT_EQ(Press(0, TScreenInput::kRightButton, 100), 0);
  EXPECT_EQ(Idle(50), 0);
  // 100 + 50 + 100 = 250 ms is past the pause, so this press selects slot 0.
  Press(0, TScreenInput::kLeftButton, 100);
  EXPECT_EQ(screen.Selection(), "SaveData0.svd");
  EXPECT_EQ(Press(0, TScreenInput::kRightButton), 0);
  EXPECT_EQ(screen.Selection(), "");
  TScreenInput escape;
  escape.Cancel = true;
  // With no selection left, cancel starts the 100 ms end pause instead of returning at once.
  EXPECT_EQ(screen.Update(0, escape), 0);
  EXPECT_EQ(Idle(60), 0);
  // 60 + 60 = 120 ms reaches the end pause, and the screen answers -1.
  EXPECT_EQ(Idle(60), -1);
}

TEST_F(FileSelectTest, SlotTextsComeFromTheTemplates) {
  files.dates["SaveData1.svd"] = 24;
  WriteLayout(Layout({"data0", "data1", "select"}, "PageDataCount=2\r\nFileExistsText=%%%no:%%%yy %%%NAME0\r\n"
                                                   "FileEmptyExistsText=%%%no:empty\r\n"
                                                   "FileSelectText=sel %%%no %%%4y\r\nFileEmptySelectText=sel %%%no -\r\n"));
  Open();
  // Slot 0 has no file and uses FileEmptyExistsText; slot 1 prints its number, the two-digit year
  // 24 and its first name.
  EXPECT_EQ(screen.ButtonText(0), "0:empty");
  EXPECT_EQ(screen.ButtonText(1), "1:24 SaveData1.svd");
  EXPECT_FALSE(screen.Button(2).Visible());
  Press(1);
  EXPECT_TRUE(screen.Button(2).Visible());
  // The select button appears only after a selection, and it uses FileSelectText with slot 1 and
  // the four-digit year 2024.
  EXPECT_EQ(screen.ButtonText(2), "sel 1 2024");
}

} // namespace
} // namespace vel
