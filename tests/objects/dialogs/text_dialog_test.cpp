/*
 * Checks the text input without a window. It covers which Shift-JIS strings are refused and with
 * which message, the limit label, and the model's conversion between the UTF-8 it edits and the
 * Shift-JIS it answers. It also covers the dialog object's saved record and Execute. In the
 * Execute tests TScriptedForm plays the view's part: each Execute takes the next queued answer,
 * which may type into the model and returns 1 for OK or 0 otherwise.
 */
#include "objects/dialogs/text_dialog.h"

#include "base/stream.h"
#include "base/stream_string.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// The refusal messages for a limit of 16 and for forbidden characters, in Shift-JIS, as
// TextInputRefusal answers them.
const std::string& TooLong16() { return Sjis("最大16文字(2バイト文字は8文字)までです。"); }
const std::string& Forbidden() { return Sjis("使用禁止文字が含まれています。"); }

// One refusal check: its label for failures, the Shift-JIS input, the byte limit and the expected
// message, empty when the input is accepted.
struct TRefusalCase {
  const char* name;
  std::string sjis;
  int32_t maxLength;
  std::string refusal;
};

TEST(TextInputRefusal, LimitsAndForbiddenCharacters) {
  // Limits count Shift-JIS bytes: nine two-byte characters are 18 bytes and exceed 16. Any
  // negative limit means no limit.
  const TRefusalCase cases[] = {
      {"sixteen bytes under 16", std::string(16, 'a'), 16, ""},
      {"seventeen bytes under 16", std::string(17, 'a'), 16, TooLong16()},
      {"nine two-byte characters under 16", Sjis("あいうえおかきくけ"), 16, TooLong16()},
      {"empty under no limit", "", -1, ""},
      {"any negative maximum is no limit", std::string(300, 'a'), -5, ""},
      {"empty under a limit of 0", "", 0, ""},
      {"a comma", "a,b", -1, Forbidden()},
      {"the two-byte comma", Sjis("ミナ、ユキ"), -1, ""},
      {"a backslash", "a\\", -1, Forbidden()},
      {"a brace", "{x", -1, Forbidden()},
      {"a double quote", "\"", -1, Forbidden()},
      {"a control character", "a\tb", -1, Forbidden()},
      // "ソ" ends in 0x5C: the second byte of a two-byte character is no backslash.
      {"a trail byte that looks like a backslash", Sjis("ソ"), -1, ""},
      // User-defined characters (外字) are refused as the notice says.
      {"a user-defined character", "\xF0\x40", -1, Forbidden()},
  };
  for (const TRefusalCase& c : cases) EXPECT_EQ(TextInputRefusal(c.sjis, c.maxLength), c.refusal) << c.name;
}

TEST(TextInputModel, LimitLabelShowsTheLimitAndItsHalfOnlyWhenThereIsOne) {
  // With a limit of 16 the label shows 16 and its half, 8, for two-byte characters; a negative
  // limit gives no label at all.
  EXPECT_EQ(TTextInputModel("", "", "", 16).LimitLabel(), Sjis("最大16文字(２バイト文字は8文字)までです。"));
  EXPECT_EQ(TTextInputModel("", "", "", -1).LimitLabel(), "");
  EXPECT_EQ(TTextInputModel("", "", "", -30).LimitLabel(), "");
}

TEST(TextInputModel, TypedTextIsMeasuredAndCheckedInShiftJis) {
  // Six bytes of UTF-8, four of Shift-JIS.
  TTextInputModel fits("", "", "", 4);
  fits.Type("ミナ");
  EXPECT_EQ(fits.Confirm(), "");
  EXPECT_TRUE(fits.Confirmed());
  EXPECT_EQ(fits.TypedSjis(), Sjis("ミナ"));

  TTextInputModel noForm("", "", "", -1);
  // Text with no Shift-JIS form is refused with the forbidden-character message even without a
  // limit, and TypedConverts reports it.
  noForm.Type("ミナ\xF0\x9F\x98\x80");
  EXPECT_EQ(noForm.Confirm(), Forbidden());
  EXPECT_FALSE(noForm.Confirmed());
  EXPECT_FALSE(noForm.TypedConverts());
}

TEST(TextInputModel, StartsWithTheInitialTextInUtf8) {
  // Caption, prompt and initial text are given in Shift-JIS; Typed answers the initial text in
  // UTF-8 for the editor.
  TTextInputModel model(Sjis("題"), Sjis("名前"), Sjis("ユキ"), 8);
  EXPECT_EQ(model.Typed(), "ユキ");
  EXPECT_EQ(model.Caption(), Sjis("題"));
}

TEST(VelTextDialog, RecordRoundTripsAndAShortRecordChangesNothing) {
  TVelTextDialog dialog;
  // A fresh dialog has the default caption and prompt and a limit of -1.
  EXPECT_EQ(dialog.Caption(), Sjis("テキスト入力ダイアログ"));
  EXPECT_EQ(dialog.Prompt(), Sjis("入力してください。"));
  EXPECT_EQ(dialog.MaxLength(), -1);
  dialog.SetCaption(Sjis("名前"));
  dialog.SetPrompt(Sjis("ヒロインの名前"));
  dialog.SetText(Sjis("ミナ"));
  dialog.SetMaxLength(16);
  TMemoryStream stream;
  ASSERT_TRUE(dialog.SaveToStream(stream));

  // The record is caption, prompt and text as stream strings, then the limit as a 32-bit integer,
  // in that order.
  TMemoryStream expected;
  WriteStreamString(&expected, Sjis("名前"));
  WriteStreamString(&expected, Sjis("ヒロインの名前"));
  WriteStreamString(&expected, Sjis("ミナ"));
  expected.WriteI32(16);
  EXPECT_EQ(stream.Bytes(), expected.Bytes());

  TVelTextDialog loaded;
  stream.SetPosition(0);
  ASSERT_TRUE(loaded.LoadFromStream(stream));
  EXPECT_EQ(loaded.Caption(), Sjis("名前"));
  EXPECT_EQ(loaded.Prompt(), Sjis("ヒロインの名前"));
  EXPECT_EQ(loaded.Text(), Sjis("ミナ"));
  EXPECT_EQ(loaded.MaxLength(), 16);

  TMemoryStream shortRecord;
  // The same record one byte short: loading fails, and the caption and limit stay at their
  // defaults, so nothing of a partial read is applied.
  shortRecord.Write(stream.Bytes().data(), stream.Bytes().size() - 1);
  shortRecord.SetPosition(0);
  TVelTextDialog untouched;
  EXPECT_FALSE(untouched.LoadFromStream(shortRecord));
  EXPECT_EQ(untouched.Caption(), Sjis("テキスト入力ダイアログ"));
  EXPECT_EQ(untouched.MaxLength(), -1);
}

// A player who types and presses OK, as the view does.
int TypeAndConfirm(TTextInputModel& model, const std::string& utf8) {
  // An empty answer from Confirm means accepted and gives 1, as OK would; any refusal message
  // gives 0.
  model.Type(utf8);
  return model.Confirm().empty() ? 1 : 0;
}

TEST(VelTextDialog, ExecuteKeepsTheTypedTextAndIsTrueOnlyWhenConfirmed) {
  TScriptedForm<TTextInputModel> player;
  TVelTextDialog dialog;
  dialog.SetMaxLength(4);
  dialog.SetText(Sjis("ユキ"));
  // The answer sees the dialog's text already in the model, in UTF-8.
  player.Add([](TTextInputModel& model) {
    EXPECT_EQ(model.Typed(), "ユキ");
    return TypeAndConfirm(model, "ミナ");
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Text(), Sjis("ミナ"));

  // Cancelled: the typed text is stored all the same.
  player.Add([](TTextInputModel& model) {
    model.Type("アヤ");
    return 0;
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Text(), Sjis("アヤ"));

  // Text without a Shift-JIS form is never confirmed and never stored.
  player.Add([](TTextInputModel& model) { return TypeAndConfirm(model, "\xF0\x9F\x98\x80") == 1 ? 1 : 0; });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Text(), Sjis("アヤ"));
}

} // namespace
} // namespace vel
