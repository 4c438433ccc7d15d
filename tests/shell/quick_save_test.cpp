/*
 * Tests the quick save slots: choosing the next slot file, clamping the slot count read from the
 * game settings, filling placeholders in slot texts, the model behind the quick load list, and
 * swapping two save files. The QuickSlots fixture works in a temporary folder and sets a code key,
 * eight slots and message table texts. It restores SystemConfig, the message table and the packs
 * on teardown, so every test starts from the same global state. A slot written with a key other
 * than kKey stands for a file that cannot be read.
 */
#include "base/message_table.h"
#include "base/settings_files.h"
#include "base/system_data.h"
#include "platform/dialogs.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"
#include "save_slot_fixture.h"
#include "shell/quick_load_form.h"
#include "shell/quick_save.h"
#include "support/folder_guards.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"
#include "base/data_access.h"
#include "base/whole_file.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace vel {
namespace {

using test::WriteSlot;

// Slots are written with this key; kKey + 1 makes a slot that is present but does not read back.
constexpr int32_t kKey = 0x123456;

class QuickSlots : public testing::Test {
protected:
  // inFolder_ is built from folder_, which works only because folder_ is declared first and so is
  // constructed before it.
  QuickSlots() : inFolder_(folder_.Path()) {
    saved_ = SystemConfig;
    savedMessages_ = MessageTable.Text();
    SystemConfig.CodeKey = kKey;
    SystemConfig.QuickSaveCount = 8;
    // Dialog checks compare against these texts, for example "write failed" and "swap failed" in
    // the swap tests.
    MessageTable.SetText("OK=OK\r\nWriteSaveFileError=write failed\r\nDeleteSaveFileError=delete failed\r\n"
                         "SwapSaveFileError=swap failed\r\nReadSaveFileError=read failed\r\n");
  }
  ~QuickSlots() override {
    ClosePacks();
    SystemConfig = saved_;
    MessageTable.SetText(savedMessages_);
  }
  // Returns "<missing>" for an absent file, so a test can tell a removed file from an empty one.
  std::string Content(const std::string& name) {
    auto bytes = ReadWholeFileBeneath(SaveFilePath(name), TWholeFileKind::Save);
    return bytes ? std::string(bytes->Bytes().begin(), bytes->Bytes().end()) : std::string("<missing>");
  }

  test::TTempDir folder_;
  test::TInFolder inFolder_;
  TSystemData saved_;
  std::string savedMessages_;
};

TEST_F(QuickSlots, TheNextQuickSaveTakesTheFirstMissingSlotElseTheOldest) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, double>> slots; // slot, date (negative: written with another key)
    int32_t count;
    std::string expected;
  };
  // Traces: for "all used", the dates are 30, 5 and 20, so slot 1 is the oldest. For "unreadable",
  // slots 0 and 2 carry the other key and only slot 1 is a candidate. When every slot is
  // unreadable, no file is returned, because unreadable slots are neither missing nor replaceable.
  const Case cases[] = {
      {"first missing", {{0, 10}, {1, 20}}, 8, "QuickSaveData2.svd"},
      {"a gap comes first", {{0, 10}, {2, 20}}, 8, "QuickSaveData1.svd"},
      {"all used: the oldest", {{0, 30}, {1, 5}, {2, 20}}, 3, "QuickSaveData1.svd"},
      {"equal dates: the lowest number", {{0, 30}, {1, 7}, {2, 7}}, 3, "QuickSaveData1.svd"},
      {"unreadable slots are never chosen", {{0, -1}, {1, 50}, {2, -1}}, 3, "QuickSaveData1.svd"},
      {"every slot unreadable: none", {{0, -1}, {1, -1}}, 2, ""},
      {"no slots", {}, 0, ""},
  };
  for (const Case& c : cases) {
    // Clears the previous case's slots and drops the remembered folder listing, so each case sees
    // only the files it writes.
    std::filesystem::remove_all(folder_.Path() / "SaveData");
    ForgetFolderListing();
    SystemConfig.QuickSaveCount = c.count;
    for (const auto& [slot, date] : c.slots)
      WriteSlot(QuickSlotFileName(slot), date < 0 ? 1 : date, date < 0 ? kKey + 1 : kKey);
    EXPECT_EQ(GetQuickSaveFileName(), c.expected) << c.what;
  }
}

TEST_F(QuickSlots, GameDatQuickSaveCountIsClamped) {
  // -5 becomes 0, 2000000000 becomes kMaxQuickSaveCount, and 12 stays as it is.
  for (const auto& [text, expected] : std::vector<std::pair<std::string, int32_t>>{
           {"QuickSaveCount=-5", 0}, {"QuickSaveCount=2000000000", kMaxQuickSaveCount}, {"QuickSaveCount=12", 12}}) {
    TMemoryStream stream(text.data(), text.size());
    TSystemData config;
    ReadGameDat(config, &stream);
    EXPECT_EQ(config.QuickSaveCount, expected) << text;
  }
}

TEST_F(QuickSlots, SlotTextsReplaceEveryPlaceholderInAnyCase) {
  TSaveSlotHeader header;
  header.Year = 2024;
  header.Month = 3;
  header.Day = 7;
  header.Hour = 9;
  header.Minute = 5;
  header.Second = 2;
  header.Names = {"a", "b", "c", "d"};
  header.Text = "preview";
  // %%%yy gives two year digits and %%%4y gives four. Placeholder letters match in any case, as in
  // %%%YY and %%%Mm. %%%no and an unknown %%%x are left as written.
  const std::pair<const char*, const char*> cases[] = {
      {"%%%yy", "24"},       {"%%%4y", "2024"},   {"%%%mm", "03"},     {"%%%dd", "07"},
      {"%%%hh", "09"},       {"%%%nn", "05"},     {"%%%ss", "02"},     {"%%%NAME0%%%name1%%%Name2%%%name3", "abcd"},
      {"%%%TEXT", "preview"}, {"%%%YY/%%%Mm", "24/03"}, {"%%%no %%%x", "%%%no %%%x"},
  };
  for (const auto& [pattern, expected] : cases) EXPECT_EQ(FormatSaveSlotText(pattern, &header), expected) << pattern;
  // Without a header, every placeholder stays in the text.
  EXPECT_EQ(FormatSaveSlotText("%%%yy %%%text", nullptr), "%%%yy %%%text");
}

// A NaN date reads back as 0.0, and a zero date formats as the year 1899.
TEST_F(QuickSlots, ANonFiniteSaveDateCountsAsZero) {
  WriteSlot("QuickSaveData0.svd", std::numeric_limits<double>::quiet_NaN(), kKey);
  const auto header = ReadSaveSlotHeader("QuickSaveData0.svd");
  ASSERT_TRUE(header);
  EXPECT_EQ(header->Date, 0.0);
  EXPECT_EQ(FormatSaveSlotText("%%%4y", &*header), "1899");
}

class QuickLoadList : public QuickSlots {
protected:
  // %%%no is the row number, while %%%name0 and %%%4y come from the slot's header.
  void WriteLayout() {
    test::BuildPack(folder_.Path() / "GameData", 0,
              {{"System\\QuickSaveLoad\\Layout.dat",
                "FormCaption=Quick load\r\nOkButton=Load\r\nCancelButton=Back\r\n"
                "FileExistsText=%%%no: %%%name0 %%%4y\r\nFileEmptyText=%%%no: no save data\r\n"}});
    ASSERT_TRUE(OpenPacks("GameData\\", ""));
  }
};

// Rows are sorted by date and numbered by position: slot 1 (2023) is row "1", slot 0 (2020) is row
// "2". Slot 2 is missing and slot 3 carries the other key, so both show the empty text and have no
// file.
TEST_F(QuickLoadList, RowsShowTheNewestFirstNumberedInThatOrder) {
  WriteLayout();
  SystemConfig.QuickSaveCount = 4;
  WriteSlot("QuickSaveData0.svd", EncodeSaveTime({2020, 1, 1, 0, 0, 0}), kKey, "old");
  WriteSlot("QuickSaveData1.svd", EncodeSaveTime({2023, 1, 1, 0, 0, 0}), kKey, "new");
  WriteSlot("QuickSaveData3.svd", 1, kKey + 1, "other key");
  TQuickLoadForm form;
  EXPECT_EQ(form.Caption(), "Quick load");
  EXPECT_EQ(form.OkCaption(), "Load");
  ASSERT_EQ(form.RowCount(), 4);
  EXPECT_EQ(form.RowText(0), "1: new 2023");
  EXPECT_EQ(form.RowText(1), "2: old 2020");
  EXPECT_EQ(form.RowText(2), "3: no save data");
  EXPECT_EQ(form.RowText(3), "4: no save data");
  EXPECT_EQ(form.RowFile(0), "QuickSaveData1.svd");
  EXPECT_EQ(form.RowFile(3), "");
}

// An empty row (1), a cleared selection (-1) and an out-of-range row (7) all leave OK disabled,
// and Ok() returns false with no chosen name.
TEST_F(QuickLoadList, OnlyARowWithAFileCanBeChosenAndAPressOutsideClears) {
  WriteLayout();
  SystemConfig.QuickSaveCount = 2;
  WriteSlot("QuickSaveData1.svd", 100, kKey);
  TQuickLoadForm form;
  EXPECT_FALSE(form.OkEnabled());
  EXPECT_FALSE(form.Ok());
  form.SelectRow(1);
  EXPECT_FALSE(form.OkEnabled());
  form.SelectRow(0);
  EXPECT_TRUE(form.OkEnabled());
  form.SelectRow(-1);
  EXPECT_EQ(form.SelectedRow(), -1);
  EXPECT_FALSE(form.OkEnabled());
  EXPECT_FALSE(form.Ok());
  EXPECT_EQ(form.ChosenName(), "");
  form.SelectRow(7);
  EXPECT_FALSE(form.Ok());
  form.SelectRow(0);
  EXPECT_TRUE(form.Ok());
  EXPECT_EQ(form.ChosenName(), "QuickSaveData1.svd");
}

// No pack is opened, so there is no layout and no rows, even though a slot file exists.
TEST_F(QuickLoadList, WithoutTheLayoutTheListIsEmpty) {
  WriteSlot("QuickSaveData0.svd", 100, kKey);
  TQuickLoadForm form;
  EXPECT_EQ(form.RowCount(), 0);
}

TEST_F(QuickLoadList, TheScriptedStandInChoosesThroughTheModel) {
  WriteLayout();
  WriteSlot("QuickSaveData0.svd", 100, kKey);
  // The one script answers the first opening; the second opening has no script left and yields an
  // empty name, yet both openings are counted.
  TScriptedForm<TQuickLoadForm> scripted({[](TQuickLoadForm& form) {
    form.SelectRow(0);
    return form.Ok() ? TQuickLoadForm::kOk : TQuickLoadForm::kCancel;
  }});
  EXPECT_EQ(RunQuickLoadForm(), "QuickSaveData0.svd");
  EXPECT_EQ(RunQuickLoadForm(), "");
  EXPECT_EQ(scripted.Opened(), 2);
}

class SlotSwap : public QuickSlots {};

// The swap leaves no ".swap" file behind and shows no dialog.
TEST_F(SlotSwap, BothFilesChangePlaces) {
  TScriptedDialogs dialogs;
  WriteSlot("SaveData1.svd", 10, kKey, "one");
  WriteSlot("SaveData2.svd", 20, kKey, "two");
  const std::string one = Content("SaveData1.svd");
  const std::string two = Content("SaveData2.svd");
  EXPECT_TRUE(SwapSaveFiles("SaveData1.svd", "SaveData2.svd"));
  EXPECT_EQ(Content("SaveData1.svd"), two);
  EXPECT_EQ(Content("SaveData2.svd"), one);
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "SaveData" / "SaveData1.svd.swap"));
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(SlotSwap, AMissingFileLeavesTheOtherNameOnly) {
  TScriptedDialogs dialogs;
  WriteSlot("SaveData1.svd", 10, kKey, "one");
  const std::string one = Content("SaveData1.svd");
  // With the second file missing, the first file's bytes move to the second name and the first
  // name is gone.
  EXPECT_TRUE(SwapSaveFiles("SaveData1.svd", "SaveData5.svd"));
  EXPECT_EQ(Content("SaveData5.svd"), one);
  EXPECT_EQ(Content("SaveData1.svd"), "<missing>");
}

TEST_F(SlotSwap, AFailingWriteLosesNothing) {
  // Each case fails the n-th write of the swap; both saves must still be on the disk.
  for (int failAt = 1; failAt <= 3; ++failAt) {
    TScriptedDialogs dialogs;
    WriteSlot("SaveData1.svd", 10, kKey, "one");
    WriteSlot("SaveData2.svd", 20, kKey, "two");
    const std::string one = Content("SaveData1.svd");
    const std::string two = Content("SaveData2.svd");
    int writes = 0;
    // Fails the failAt-th write and passes the others to ReplaceFileContents, so each point of the
    // three-write swap is tried once.
    const TSaveFileWriter writer = [&](std::string_view path, const TMemoryStream& content) {
      if (++writes == failAt) return false;
      return ReplaceFileContents(path, content);
    };
    EXPECT_FALSE(SwapSaveFiles("SaveData1.svd", "SaveData2.svd", writer)) << failAt;
    EXPECT_EQ(Content("SaveData1.svd"), one) << failAt;
    EXPECT_EQ(Content("SaveData2.svd"), two) << failAt;
    ASSERT_EQ(dialogs.Shown().size(), 2u) << failAt;
    EXPECT_EQ(dialogs.Shown()[0].message, "write failed");
    EXPECT_EQ(dialogs.Shown()[1].message, "swap failed");
  }
  // A single file whose move fails stays where it was.
  TScriptedDialogs dialogs;
  // With SaveData2.svd gone, the swap is a single move, and the writer rejects every write.
  std::filesystem::remove(folder_.Path() / "SaveData" / "SaveData2.svd");
  ForgetFolderListing();
  const std::string one = Content("SaveData1.svd");
  EXPECT_FALSE(SwapSaveFiles("SaveData1.svd", "SaveData2.svd",
                             [](std::string_view, const TMemoryStream&) { return false; }));
  EXPECT_EQ(Content("SaveData1.svd"), one);
}

} // namespace
} // namespace vel
