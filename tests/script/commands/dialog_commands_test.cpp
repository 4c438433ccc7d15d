/*
 * Exercises the dialog scopes: the text input dialog object ("dlg"), the stock dialogs ("dlgs"),
 * the clipboard ("clip") and special folders ("misc"). Each dialog is answered by a TScriptedForm
 * or TScriptedDialogs player, so no window appears. The player's queued callbacks inspect the
 * model the command built, act on it and return the result. The fixture installs a memory
 * clipboard and the title "Demo", and removes the clipboard and font-reloader hooks in TearDown.
 * Answer runs one line and joins ResultInt[0] and ResultStr[0] with "|", so both answers are
 * checked in one comparison.
 */
#include "base/message_dialog.h"
#include "base/stream.h"
#include "objects/dialogs/file_chooser.h"
#include "objects/dialogs/font_dialog.h"
#include "objects/dialogs/script_forms.h"
#include "objects/dialogs/text_dialog.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/native_forms.h"
#include "platform/special_folders.h"
#include "script/commands/command_test.h"

#include <glib.h>

namespace vel {
namespace {

using test::Strings;

class DialogCommands : public test::CommandTest {
protected:
  void SetUp() override {
    StartHost();
    ResetErrorLog();
    SetScriptClipboard(&clipboard_);
    SetApplicationTitle("Demo");
  }
  void TearDown() override {
    // The clipboard hook points at a member of this fixture, so it is removed before the fixture
    // goes.
    SetScriptClipboard(nullptr);
    SetScriptFontReloader(nullptr);
    test::CommandTest::TearDown();
  }
  TVelScript& Script() { return host_->Script(); }
  std::string Answer(const std::string& line) {
    Run(line);
    return Value("ResultInt[0]") + "|" + Value("ResultStr[0]");
  }
  TMemoryClipboard clipboard_;
};

TEST_F(DialogCommands, DlgSetsTheDialogExecutesItAndPausesTheLines) {
  TScriptedForm<TTextInputModel> player;
  Run("\\scp,dlg");
  Run("\\t,\"名前\"");
  Run("\\c,\"名前を入力してください。\"");
  Run("\\p,\"ユキ\"");
  // The limit of 4 appears in the label the dialog shows. The callback returns 1 when Confirm
  // returns an empty result.
  Run("\\l,4");
  player.Add([](TTextInputModel& model) {
    EXPECT_EQ(model.Caption(), Sjis("名前"));
    EXPECT_EQ(model.Prompt(), Sjis("名前を入力してください。"));
    EXPECT_EQ(model.Typed(), "ユキ");
    EXPECT_EQ(model.LimitLabel(), Sjis("最大4文字(２バイト文字は2文字)までです。"));
    model.Type("ミナ");
    return model.Confirm().empty() ? 1 : 0;
  });
  EXPECT_EQ(Answer("\\e"), "1|" + Sjis("ミナ"));

  // Cancelled: 0 and an empty text, though the dialog keeps what was typed.
  player.Add([](TTextInputModel& model) {
    model.Type("アヤ");
    return 0;
  });
  EXPECT_EQ(Answer("\\e"), "0|");
  EXPECT_EQ(Script().TextDialog().Text(), Sjis("アヤ"));

  Run("\\i");
  EXPECT_EQ(Script().TextDialog().Caption(), Sjis("テキスト入力ダイアログ"));
  EXPECT_EQ(Script().TextDialog().MaxLength(), -1);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(DialogCommands, ExecuteStopsTheLinesUntilTheNextFrameEnds) {
  TScriptedForm<TTextInputModel> player;
  // The lines after "e" wait: n is still 0 at the end of frames 0 and 1, and becomes 1 in frame 2.
  // Nothing is queued on the player; only the opening is counted.
  StartHost({}, "\\gvar,int,n\n\\scp,dlg\n\\e\n\\cal,n = 1\n\\clk\n");
  host_->Watch("n");
  const auto frames = host_->Run(3, 16);
  EXPECT_EQ(frames[0].variables.at("n"), "0");
  EXPECT_EQ(frames[1].variables.at("n"), "0");
  EXPECT_EQ(frames[2].variables.at("n"), "1");
  EXPECT_EQ(player.Opened(), 1);
}

TEST_F(DialogCommands, TheDialogRecordTravelsWithTheGameState) {
  Run("\\scp,dlg");
  Run("\\t,\"題\"");
  Run("\\l,12");
  host_->Run(1, 16);
  Run("\\scp,dat");
  // The caption and limit are saved with the game, cleared by "i" and come back with the load.
  Run("\\s,\"dlg.svd\"");
  Run("\\scp,dlg");
  Run("\\i");
  host_->Run(1, 16);
  Run("\\scp,dat");
  Run("\\l,\"dlg.svd\"");
  EXPECT_EQ(Script().TextDialog().Caption(), Sjis("題"));
  EXPECT_EQ(Script().TextDialog().MaxLength(), 12);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(DialogCommands, FileChoosersTakeTheirArgumentsAndAnswerTheChosenName) {
  TScriptedForm<TFileChooserModel> player;
  player.Add([](TFileChooserModel& model) {
    EXPECT_FALSE(model.save);
    EXPECT_EQ(model.file, "a.png");
    EXPECT_EQ(model.title, Sjis("開く"));
    EXPECT_EQ(model.folder, "pics");
    // The filter text alternates names and ";"-separated patterns, split here into two filters.
    EXPECT_EQ(model.filters, (std::vector<TFileFilter>{{"画像", {"*.bmp", "*.png"}}, {"すべて", {"*.*"}}}));
    return model.Choose("/home/p/絵.png").empty() ? 1 : 0;
  });
  Run("\\scp,dlgs");
  EXPECT_EQ(Answer("\\o,\"a.png\",\"開く\",\"pics\",\"png\",\"画像|*.bmp;*.png|すべて|*.*\""),
            "1|" + Sjis("/home/p/絵.png"));
  player.Add([](TFileChooserModel& model) {
    EXPECT_TRUE(model.save);
    EXPECT_EQ(model.defaultExtension, "txt");
    return model.Choose("/tmp/memo").empty() ? 1 : 0;
  });
  // The default extension is added to a chosen name that has none.
  EXPECT_EQ(Answer("\\s,\"\",\"\",\"\",\"txt\",\"\""), "1|/tmp/memo.txt");
  // Cancelled: 0 and the name it started with.
  EXPECT_EQ(Answer("\\o,\"b.png\",\"\",\"\",\"\",\"\""), "0|b.png");
  EXPECT_EQ(player.Opened(), 3);
}

TEST_F(DialogCommands, ColourChooserAnswersTheColourAndItsHexText) {
  TScriptedForm<TColourModel> player;
  player.Add([](TColourModel& model) {
    EXPECT_EQ(model.colour, 0x123456u);
    model.colour = 0x00ff80;
    return 1;
  });
  Run("\\scp,dlgs");
  // The colour is answered as "$" hex text in ResultStr[0] and as a number in ResultInt[1]. With
  // no callback queued, the answer is 0 and the colour given.
  EXPECT_EQ(Answer("\\c,$123456"), "1|$00ff80");
  EXPECT_EQ(Value("ResultInt[1]"), std::to_string(0x00ff80));
  EXPECT_EQ(Answer("\\c,$0000ff"), "0|$0000ff");
}

TEST_F(DialogCommands, MessageBoxesKeepTheScriptsButtonTexts) {
  TScriptedDialogs dialogs({1, 0});
  Run("\\scp,dlgs");
  EXPECT_EQ(Answer("\\d,\"本文\",\"\""), "1|");
  EXPECT_EQ(Answer("\\d,\"続けますか？\",\"確認\",\"はい\",\"いいえ\""), "0|");
  ASSERT_EQ(dialogs.Shown().size(), 2u);
  // Only text and caption: one button whose text is empty, under the title.
  ASSERT_EQ(dialogs.Shown()[0].buttons.size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].buttons[0].text, "");
  EXPECT_EQ(dialogs.Shown()[0].caption, "Demo");
  EXPECT_EQ(dialogs.Shown()[0].message, Sjis("本文"));
  ASSERT_EQ(dialogs.Shown()[1].buttons.size(), 2u);
  EXPECT_EQ(dialogs.Shown()[1].caption, Sjis("確認"));
  // The button texts come out in the reverse of their argument order.
  EXPECT_EQ(dialogs.Shown()[1].buttons[1].text, Sjis("はい"));
  EXPECT_EQ(dialogs.Shown()[1].buttons[0].text, Sjis("いいえ"));
}

TEST_F(DialogCommands, SimpleInputFormWithOneOrTwoButtons) {
  TScriptedForm<TSimpleInputModel> player;
  player.Add([](TSimpleInputModel& model) {
    EXPECT_TRUE(model.okShown);
    EXPECT_EQ(model.okText, Sjis("決定"));
    EXPECT_EQ(model.cancelText, Sjis("やめる"));
    EXPECT_EQ(model.label, Sjis("名前"));
    EXPECT_EQ(model.typedUtf8, "ユキ");
    model.typedUtf8 = "ミナ";
    model.Press(false);
    return 0;
  });
  player.Add([](TSimpleInputModel& model) {
    EXPECT_FALSE(model.okShown);
    EXPECT_EQ(model.cancelText, Sjis("閉じる"));
    EXPECT_EQ(model.caption, "Demo");
    EXPECT_EQ(model.label, Sjis("テキストを入力してください"));
    model.typedUtf8 = "x";
    model.Press(false);
    return 1;
  });
  Run("\\scp,dlgs");
  // The arguments are the initial text, caption, label, OK text and cancel text. In both calls,
  // ResultInt[0] is what the callback returns and ResultStr[0] is the text typed.
  EXPECT_EQ(Answer("\\t,\"ユキ\",\"題\",\"名前\",\"決定\",\"やめる\""), "0|" + Sjis("ミナ"));
  // With one button text, the OK button is hidden and the text goes to the cancel button. An empty
  // caption takes the title, and an empty label takes a default label.
  EXPECT_EQ(Answer("\\t,\"\",\"\",\"\",\"閉じる\""), "1|x");
}

TEST_F(DialogCommands, MemoShowsAListAndCopiesEditsBackWhenConfirmed) {
  TScriptedForm<TMemoModel> player;
  Run("\\var,list,notes");
  Run("\\scp,notes");
  Run("\\a,\"一\"");
  Run("\\a,\"二\"");
  player.Add([](TMemoModel& model) {
    EXPECT_EQ(model.typedUtf8, "一\n二");
    EXPECT_TRUE(model.editable);
    EXPECT_TRUE(model.okShown);
    EXPECT_FALSE(model.copyShown);
    EXPECT_TRUE(model.cancelShown);
    EXPECT_EQ(model.Layout().width, TMemoModel::kMinWidth);
    EXPECT_EQ(model.Layout().height, 500);
    model.typedUtf8 = "三\n四\n五";
    return model.Confirm().empty() ? 1 : 0;
  });
  player.Add([](TMemoModel& model) {
    EXPECT_FALSE(model.editable);
    model.typedUtf8 = "changed";
    return model.Confirm().empty() ? 1 : 0;
  });
  Run("\\scp,dlgs");
  // Editable memo: the list is shown one item per line, a width of 100 gives kMinWidth and the
  // height of 500 is kept. Confirming copies the edited lines back into the list.
  EXPECT_EQ(Answer("\\sl,notes,\"メモ\",\"\",\"OK\",\"\",\"キャンセル\",1,100,500"), "1|");
  Run("\\scp,notes");
  EXPECT_EQ(Answer("\\txt,\"/\""), "0|" + Sjis("三/四/五"));
  Run("\\scp,dlgs");
  // Read-only memo: the text changed in the dialog is not copied back, though confirmed.
  EXPECT_EQ(Answer("\\sl,notes,\"\",\"\",\"OK\",\"\",\"\",0,0,0"), "1|");
  Run("\\scp,notes");
  EXPECT_EQ(Answer("\\txt,\"/\""), "0|" + Sjis("三/四/五"));
}

TEST_F(DialogCommands, FontDialogKeepsChangesWhenConfirmedAndRestoresOnCancel) {
  int reloads = 0;
  SetScriptFontReloader([&reloads] { ++reloads; });
  SystemConfig.Font[2] = TFontSetting{2, 0, 0x000000, Sjis("ＭＳ ゴシック")};
  TScriptedForm<TFontDialogModel> player;
  player.Add([](TFontDialogModel& model) {
    EXPECT_EQ(model.Slot(), 2);
    EXPECT_EQ(model.nameLabel, Sjis("書体"));
    model.SetStyleBit(1, true);
    return 1;
  });
  player.Add([](TFontDialogModel& model) {
    model.SetStyleBit(4, true);
    model.SetQuality(0);
    return 0;
  });
  Run("\\scp,dlgs");
  // Confirmed: the style bit set in the dialog stays in the slot's setting.
  EXPECT_EQ(Answer("\\f,2,\"\",\"書体\",\"\",\"あいう\",24,24"), "1|");
  EXPECT_EQ(SystemConfig.Font[2].Style, 1);
  // Cancelled: the style and quality changed in the dialog are undone. By now the reloader has run
  // four times over both dialogs.
  EXPECT_EQ(Answer("\\f,2,\"\",\"\",\"\",\"\",0,0"), "0|");
  EXPECT_EQ(SystemConfig.Font[2].Style, 1);
  EXPECT_EQ(SystemConfig.Font[2].AA, 2);
  EXPECT_EQ(reloads, 4);
  SystemConfig.Font[2] = TFontSetting{};
}

TEST_F(DialogCommands, ClipboardTextListsAndPictures) {
  Run("\\scp,clip");
  // "gt" answers 0 with nothing copied, 1 after text and 2 after a picture.
  EXPECT_EQ(Answer("\\gt"), "0|");
  Run("\\ct,\"コピー\"");
  EXPECT_EQ(Answer("\\gt"), "1|");
  EXPECT_EQ(Answer("\\pt"), "0|" + Sjis("コピー"));

  Run("\\var,list,lines");
  Run("\\scp,lines");
  Run("\\a,\"a\"");
  Run("\\a,\"二\"");
  Run("\\scp,clip");
  Run("\\cl,lines");
  // Each list line is followed by CR LF, the last one included.
  EXPECT_EQ(clipboard_.Text(), "a\r\n" + Sjis("二") + "\r\n");
  clipboard_.SetText("x\ry\r\nz\n");
  // Pasting splits on CR, CR LF and LF alike.
  Run("\\pl,lines");
  Run("\\scp,lines");
  EXPECT_EQ(Answer("\\txt,\"/\""), "0|x/y/z");

  Write("pic.bmp", test::BmpFile(3, 2));
  Run("\\scp,clip");
  Run("\\cb,\"pic.bmp\"");
  EXPECT_EQ(Answer("\\gt"), "2|");
  const std::optional<TClipboardPicture> picture = clipboard_.Picture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 3);
  EXPECT_EQ(picture->height, 2);
  // No text on the clipboard: the list stays.
  Run("\\pl,lines");
  Run("\\scp,lines");
  EXPECT_EQ(Answer("\\txt,\"/\""), "0|x/y/z");
  Run("\\scp,clip");
  // After copying a picture from a name that leaves the game folder and running "ci", the
  // clipboard still holds a picture.
  Run("\\cb,\"..\\\\outside.bmp\"");
  Run("\\ci");
  EXPECT_EQ(Answer("\\gt"), "2|");
}

TEST_F(DialogCommands, SpecialFoldersAreTheDesktopsFolders) {
  Run("\\scp,misc");
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  // Each folder is answered with a trailing backslash. 5 gives the documents folder, or the home
  // folder when there is none; 40 gives the home folder, 26 the configuration folder, and 36
  // nothing.
  EXPECT_EQ(Answer("\\gsf,5"), "0|" + std::string(documents ? documents : g_get_home_dir()) + "\\");
  EXPECT_EQ(Answer("\\gsf,40"), "0|" + std::string(g_get_home_dir()) + "\\");
  EXPECT_EQ(Answer("\\gsf,26"), "0|" + std::string(g_get_user_config_dir()) + "\\");
  EXPECT_EQ(Answer("\\gsf,36"), "0|");
}

} // namespace
} // namespace vel
