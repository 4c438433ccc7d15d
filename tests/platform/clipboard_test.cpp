/*
 * Tests the clipboards. A memory clipboard and the desktop one both go through the shared
 * round-trip check with Shift JIS text and a small picture. SetScriptClipboard chooses which
 * clipboard ScriptClipboard returns, and SjisOrQuestionMarks converts UTF-8 to Shift JIS with one
 * question mark for each character it cannot map.
 */
#include "platform/clipboard.h"

#include "platform/gtk_form.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

const TClipboardPicture& TwoByTwo() {
  // Four different pixel values, so a round trip that reorders or alters any pixel fails the
  // comparison.
  static const TClipboardPicture picture{2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF}};
  return picture;
}

// What every clipboard does: the last thing put there is what it holds.
void ExpectRoundTrips(TClipboard& clipboard) {
  clipboard.SetText(Sjis("コピーした文"));
  EXPECT_EQ(clipboard.Content(), ClipboardContent::Text);
  EXPECT_EQ(clipboard.Text(), Sjis("コピーした文"));

  clipboard.SetPicture(TwoByTwo());
  EXPECT_EQ(clipboard.Content(), ClipboardContent::Picture);
  const std::optional<TClipboardPicture> picture = clipboard.Picture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(picture->height, 2);
  EXPECT_EQ(picture->pixels, TwoByTwo().pixels);
}

TEST(MemoryClipboard, TextAndPicturesRoundTripAndAPictureGivesWayToText) {
  TMemoryClipboard clipboard;
  EXPECT_EQ(clipboard.Content(), ClipboardContent::None);
  EXPECT_FALSE(clipboard.Text());
  ExpectRoundTrips(clipboard);
  clipboard.ReplacePictureWithText("locked");
  EXPECT_EQ(clipboard.Content(), ClipboardContent::Text);
  EXPECT_EQ(clipboard.Text(), "locked");
  clipboard.ReplacePictureWithText("again");
  EXPECT_EQ(clipboard.Text(), "locked") << "only a picture is replaced";
}

TEST(ScriptClipboard, IsTheInstalledOneElseTheDesktops) {
  TMemoryClipboard memory;
  SetScriptClipboard(&memory);
  EXPECT_EQ(&ScriptClipboard(), &memory);
  // Passing nullptr removes the installed clipboard, and ScriptClipboard falls back to
  // DesktopClipboard.
  SetScriptClipboard(nullptr);
  EXPECT_EQ(&ScriptClipboard(), &DesktopClipboard());
}

TEST(SjisOrQuestionMarks, CharactersWithoutAShiftJisFormBecomeQuestionMarks) {
  EXPECT_EQ(SjisOrQuestionMarks("あa"), Sjis("あa"));
  // The four-byte UTF-8 sequence between a and b has no Shift JIS form and becomes one question
  // mark. Below, a truncated sequence also becomes a single one.
  EXPECT_EQ(SjisOrQuestionMarks("a\xF0\x9F\x98\x80" "b"), "a?b");
  EXPECT_EQ(SjisOrQuestionMarks("\xE2\x82"), "?");
}

TEST(DesktopClipboard, TextAndAPictureRoundTripThroughGtk) {
  // Without a display the desktop round trip is skipped, not failed.
  if (!GtkReady()) GTEST_SKIP() << "no display";
  ExpectRoundTrips(DesktopClipboard());
}

} // namespace
} // namespace vel
