/*
 * Checks the dialog models without opening any window. It covers the memo's clamped layout and its
 * line, confirm and clipboard handling, the simple input's buttons, and the font dialog's writes
 * and cancel. It also covers the font preview, drawn through recording box font slots, and the
 * parsing and matching of file filters and chosen names. Text goes into and comes out of the
 * models in Shift-JIS, while the typed fields hold UTF-8.
 */
#include "objects/dialogs/file_chooser.h"
#include "objects/dialogs/font_dialog.h"
#include "objects/dialogs/script_forms.h"
#include "objects/fake_text_slots.h"
#include "platform/clipboard.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Each case requests a size and reads back the clamped layout. The first three fall below the
// minimum of 440 by 160, 600 by 400 is kept, and the huge request is cut to 1920 by 1080.
TEST(MemoLayout, ScriptSizesAreClampedSoTheButtonsNeverOverlap) {
  struct TCase {
    int32_t width, height, expectedWidth, expectedHeight;
  };
  for (const TCase& c : {TCase{0, 0, 440, 160}, TCase{-50, 100, 440, 160}, TCase{200, 120, 440, 160},
                         TCase{600, 400, 600, 400}, TCase{100000, 90000, 1920, 1080}}) {
    TMemoModel model;
    model.RequestSize(c.width, c.height);
    const TMemoLayout layout = model.Layout();
    EXPECT_EQ(layout.width, c.expectedWidth) << c.width;
    EXPECT_EQ(layout.height, c.expectedHeight) << c.height;
    // The copy button (136 wide at left 8) ends before OK, OK before Cancel.
    EXPECT_LE(layout.copyLeft + 136, layout.okLeft) << c.width;
    // At the minimum width 440, OK is at 162 and Cancel at 306: 162 + 136 = 298 stays left of
    // Cancel, and the copy button's end, 8 + 136 = 144, stays left of OK.
    EXPECT_LE(layout.okLeft + 136, layout.cancelLeft) << c.width;
    EXPECT_EQ(layout.okLeft, layout.width - 278);
    EXPECT_EQ(layout.cancelLeft, layout.width - 134);
    // Buttons sit 32 pixels above the bottom edge, and the text box is 16 narrower than the
    // window.
    EXPECT_EQ(layout.buttonTop, layout.height - 32);
    EXPECT_EQ(layout.boxWidth, layout.width - 16);
  }
}

TEST(MemoModel, LinesGoInAndComeBackAndUnconvertibleEditsAreRefused) {
  TMemoModel model;
  model.SetLines({Sjis("一行目"), "two"});
  // The lines are joined with a newline and converted to UTF-8 for the editor.
  EXPECT_EQ(model.typedUtf8, "一行目\ntwo");
  std::vector<std::string> lines;
  ASSERT_TRUE(model.Lines(lines));
  EXPECT_EQ(lines, (std::vector<std::string>{Sjis("一行目"), "two"}));

  model.editable = true;
  // An editable memo holding text with no Shift-JIS form is refused and stays unconfirmed.
  model.typedUtf8 = "x\xF0\x9F\x98\x80";
  EXPECT_EQ(model.Confirm(), RefusedTextMessage());
  EXPECT_FALSE(model.Confirmed());
  // A read-only memo confirms without checking the text, so the same content is accepted.
  model.editable = false;
  EXPECT_EQ(model.Confirm(), "");
  EXPECT_TRUE(model.Confirmed());
}

TEST(MemoModel, CopyPutsTheTextOnTheClipboard) {
  TMemoryClipboard clipboard;
  // The memory clipboard is installed only for Copy and removed before the check, so nothing later
  // writes into this local object.
  SetScriptClipboard(&clipboard);
  TMemoModel model;
  model.SetLines({Sjis("メモ"), "b"});
  model.Copy();
  SetScriptClipboard(nullptr);
  // Copy answers the Shift-JIS lines joined by a newline.
  EXPECT_EQ(clipboard.Text(), Sjis("メモ") + "\nb");
}

TEST(SimpleInputModel, OkConfirmsCancelDoesNotAndOneButtonConfirms) {
  TSimpleInputModel ok;
  ok.typedUtf8 = "ミナ";
  // Press(true) is OK: it confirms and converts the typed UTF-8 to Shift-JIS for Text.
  EXPECT_EQ(ok.Press(true), "");
  EXPECT_TRUE(ok.Confirmed());
  EXPECT_EQ(ok.Text(), Sjis("ミナ"));

  TSimpleInputModel cancel;
  cancel.typedUtf8 = "\xF0\x9F\x98\x80";
  // Cancel neither checks nor confirms, so unconvertible text gives no message.
  EXPECT_EQ(cancel.Press(false), "");
  EXPECT_FALSE(cancel.Confirmed());

  TSimpleInputModel refused;
  refused.typedUtf8 = "\xF0\x9F\x98\x80";
  // OK on unconvertible text answers the refusal message.
  EXPECT_EQ(refused.Press(true), RefusedTextMessage());

  TSimpleInputModel single;
  // With only one button shown, pressing it confirms even though it is reported as not OK.
  single.okShown = false;
  single.typedUtf8 = "a";
  EXPECT_EQ(single.Press(false), "");
  EXPECT_TRUE(single.Confirmed());
}

class FontDialog : public testing::Test {
protected:
  // Slot 3 starts with AA 1, Style 2, StyleColor 0x112233 and the first of its two names, which
  // the cancel checks read back.
  FontDialog() {
    config_.Font[3] = TFontSetting{1, 2, 0x112233, Sjis("ＭＳ ゴシック")};
    config_.FontChoices[3] = {{Sjis("ＭＳ ゴシック"), false}, {Sjis("ＭＳ 明朝"), false}};
  }
  TSystemData config_;
  int reloads_ = 0;
  // Declared after config_ and reloads_ because members are initialised in declaration order, so
  // both exist when the model is built.
  TFontDialogModel model_{config_, [this] { ++reloads_; }};
};

TEST_F(FontDialog, EveryChangeWritesTheSlotAndReloadsAndCancelRestoresTheSnapshot) {
  model_.Setup(3, Sjis("あいう"), 24, 24);
  EXPECT_EQ(model_.Slot(), 3);
  model_.SetName(Sjis("ＭＳ 明朝"));
  model_.SetQuality(0);
  model_.SetStyleBit(1, true);
  model_.SetStyleBit(2, false);
  // Style goes from 2 to 3 with bit 1 set, to 1 with bit 2 cleared, and to 5 with bit 4 set.
  model_.SetStyleBit(4, true);
  // The chooser sees the colour with its first and last bytes swapped: 0x112233 reads as 0x332211.
  EXPECT_EQ(model_.ChooserColour(), 0x332211u);
  model_.SetChooserColour(0x0000FF); // red in the chooser's order
  EXPECT_EQ(config_.Font[3].Name, Sjis("ＭＳ 明朝"));
  EXPECT_EQ(config_.Font[3].AA, 0);
  EXPECT_EQ(config_.Font[3].Style, 5);
  EXPECT_EQ(config_.Font[3].StyleColor, 0xFF0000);
  // Six changes make six reloads: name, quality, three style bits and the colour each write the
  // slot and reload once.
  EXPECT_EQ(reloads_, 6);

  // Cancel writes back every value from before these changes and reloads once more, making seven.
  model_.Cancel();
  EXPECT_EQ(config_.Font[3].Name, Sjis("ＭＳ ゴシック"));
  EXPECT_EQ(config_.Font[3].AA, 1);
  EXPECT_EQ(config_.Font[3].Style, 2);
  EXPECT_EQ(config_.Font[3].StyleColor, 0x112233);
  EXPECT_EQ(reloads_, 7);
}

TEST_F(FontDialog, SetupKeepsPresentValuesForOutOfRangeArguments) {
  model_.Setup(3, Sjis("あ"), 20, 20);
  // Slot 8, empty text and cell sizes 0 and -4 are each out of range, so each keeps its present
  // value.
  model_.Setup(8, "", 0, -4);
  EXPECT_EQ(model_.Slot(), 3);
  // Installed after both Setup calls; only drawing goes through the slots, so the single recorded
  // call shows what Setup kept.
  test::TBoxTextSlots slots;
  TARGB8888 preview;
  model_.DrawPreview(preview);
  ASSERT_EQ(slots.calls.size(), 1u);
  EXPECT_EQ(slots.calls[0].slot, 3);
  EXPECT_EQ(slots.calls[0].text, Sjis("あ"));
  EXPECT_EQ(slots.calls[0].cellWidth, 20);
  EXPECT_EQ(slots.calls[0].cellHeight, 20);
}

TEST_F(FontDialog, PreviewRampsGreyAndOneCharacterIsWhite) {
  // Grey for character i of n rises as i × 255 / (n - 1), truncated: 1 of 3 gives 127, and a lone
  // character is white, 255.
  EXPECT_EQ(TFontDialogModel::PreviewGrey(0, 1), 255);
  EXPECT_EQ(TFontDialogModel::PreviewGrey(0, 3), 0);
  EXPECT_EQ(TFontDialogModel::PreviewGrey(1, 3), 127);
  EXPECT_EQ(TFontDialogModel::PreviewGrey(2, 3), 255);

  test::TBoxTextSlots slots;
  TARGB8888 preview;
  model_.Setup(0, Sjis("字"), 32, 32);
  model_.DrawPreview(preview);
  ASSERT_EQ(slots.calls.size(), 1u);
  EXPECT_EQ(slots.calls[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(slots.calls[0].x, 10);
  // The 32-pixel cell is centred vertically, and the first character starts at x = 10.
  EXPECT_EQ(slots.calls[0].y, (TFontDialogModel::kPreviewHeight - 32) / 2);
  const TPixelStore& store = *preview.Store();
  // Row 0 holds the black frame, and the middle of the right side shows the 0x888888 ground, both
  // fully opaque.
  EXPECT_EQ(store.Row(0)[5], 0xFF000000u);                              // the frame
  EXPECT_EQ(store.Row(store.height / 2)[store.width - 5], 0xFF888888u); // the ground
}

TEST_F(FontDialog, PreviewDrawsOnlyTwoByteCharactersThatStartInsideIt) {
  test::TBoxTextSlots slots;
  TARGB8888 preview;
  // Twenty characters of 32 pixels: those from x = 410 on lie outside.
  std::string sample = "ab";
  for (int i = 0; i < 20; ++i) sample += Sjis("あ");
  model_.Setup(0, sample, 32, 32);
  model_.DrawPreview(preview);
  // Only the two-byte characters that start inside the preview width are drawn, 13 of the twenty;
  // "a" and "b" give no call.
  ASSERT_EQ(slots.calls.size(), 13u);
  for (const test::TGlyphCall& call : slots.calls) EXPECT_LT(call.x, TFontDialogModel::kPreviewWidth);
  // The ramp runs over all twenty characters.
  EXPECT_EQ(slots.calls[1].colour, 0xFF000000u | 0x0D0D0Du);
}

TEST(FileFilter, WindowsFiltersBecomeNamedPatternLists) {
  // Bars separate name and pattern fields. Patterns split at semicolons with surrounding spaces
  // dropped, and a name with no pattern after it is left out.
  EXPECT_EQ(ParseFileFilter(Sjis("画像|*.bmp;*.png|すべて|*.*")),
            (std::vector<TFileFilter>{{"画像", {"*.bmp", "*.png"}}, {"すべて", {"*.*"}}}));
  EXPECT_EQ(ParseFileFilter(Sjis("テキスト (*.txt)|*.txt; *.log|名前だけ")),
            (std::vector<TFileFilter>{{"テキスト (*.txt)", {"*.txt", "*.log"}}}));
  EXPECT_TRUE(ParseFileFilter("").empty());
  // "ポ" ends in 0x7C: the second byte of a two-byte character is no bar.
  EXPECT_EQ(ParseFileFilter(Sjis("ポ|*.s")), (std::vector<TFileFilter>{{"ポ", {"*.s"}}}));
}

TEST(FileFilter, PatternsMatchWithoutRegardToCase) {
  // Each letter becomes a bracket of its two cases; wildcards, dots and digits stay as they are,
  // and "*.*" becomes "*".
  EXPECT_EQ(CaseInsensitivePattern("*.bmp"), "*.[bB][mM][pP]");
  EXPECT_EQ(CaseInsensitivePattern("save?.PNG"), "[sS][aA][vV][eE]?.[pP][nN][gG]");
  EXPECT_EQ(CaseInsensitivePattern("*.*"), "*");
  EXPECT_EQ(CaseInsensitivePattern("*.7z"), "*.7[zZ]");
}

TEST(FileChooserModel, NamesWithoutAShiftJisFormAreRefused) {
  TFileChooserModel model;
  model.file = "start.txt";
  // The chosen path arrives in UTF-8; one with no Shift-JIS form is refused, and file keeps its
  // earlier value.
  EXPECT_EQ(model.Choose("/home/p/\xF0\x9F\x98\x80.txt"), FileNameRefusedMessage());
  EXPECT_EQ(model.file, "start.txt");
  EXPECT_EQ(model.Choose("/home/p/セーブ.txt"), "");
  // An accepted path is stored converted to Shift-JIS.
  EXPECT_EQ(model.file, Sjis("/home/p/セーブ.txt"));
}

TEST(FileChooserModel, SavedNamesWithoutAnExtensionGetTheDefaultOne) {
  TFileChooserModel model;
  model.save = true;
  model.defaultExtension = "sav";
  // Only the last path part is checked for an extension, so the dot in "a.b" does not count and
  // ".sav" is appended.
  EXPECT_EQ(model.Choose("/tmp/a.b/name"), "");
  EXPECT_EQ(model.file, "/tmp/a.b/name.sav");
  EXPECT_EQ(model.Choose("/tmp/name.txt"), "");
  // A name that already has an extension keeps it, even one other than the default.
  EXPECT_EQ(model.file, "/tmp/name.txt");
}

} // namespace
} // namespace vel
