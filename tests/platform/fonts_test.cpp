/*
 * Checks that the font family list sorts installed Japanese faces and splits them by pitch under
 * their Shift JIS names, and that Windows face names resolve through fontconfig to installed IPA
 * families whose files exist. Expected names are written in UTF-8 and converted with Sjis before
 * any comparison.
 */
#include "platform/fonts.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vel {
namespace {

// Converts the UTF-8 literal to Shift JIS first, because the listed family names are compared byte
// for byte in that encoding.
bool Contains(const std::vector<std::string>& list, const char* utf8) {
  return std::find(list.begin(), list.end(), Sjis(utf8)) != list.end();
}

TEST(FontFamilies, ListJapaneseFacesByPitchUnderTheirShiftJisNames) {
  const auto all = InstalledFontFamilies(TFontPitch::Any);
  const auto fixed = InstalledFontFamilies(TFontPitch::Fixed);
  const auto variable = InstalledFontFamilies(TFontPitch::Variable);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  // The sizes add up only if each family falls into exactly one of the fixed and variable lists.
  EXPECT_EQ(all.size(), fixed.size() + variable.size());

  EXPECT_TRUE(Contains(fixed, "IPAゴシック"));
  EXPECT_TRUE(Contains(fixed, "ＭＳ ゴシック"));
  EXPECT_TRUE(Contains(fixed, "ＭＳ 明朝"));
  EXPECT_TRUE(Contains(variable, "IPA Pゴシック"));
  EXPECT_TRUE(Contains(variable, "ＭＳ Ｐゴシック"));
  EXPECT_FALSE(Contains(variable, "ＭＳ ゴシック"));
  // Latin-only families do not cover Japanese.
  EXPECT_FALSE(Contains(all, "DejaVu Sans"));
}

TEST(FontFamilies, WindowsFacesMatchAnInstalledJapaneseFont) {
  const struct {
    const char* face;
    const char* family;
  } cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"ＭＳ 明朝", "IPAMincho"},
      {"ＭＳ Ｐ明朝", "IPAPMincho"},
      {"IPAゴシック", "IPAGothic"},
  };
  for (const auto& c : cases) {
    const auto file = MatchFontFace(Sjis(c.face));
    ASSERT_TRUE(file) << c.face;
    EXPECT_EQ(file->family, c.family) << c.face;
    EXPECT_TRUE(std::filesystem::exists(file->path)) << c.face;
  }
  EXPECT_EQ(FontconfigFamily("Arial"), "Arial");
}

} // namespace
} // namespace vel
