/*
 * Checks how font settings are read and applied. ReadFontData turns "font[i].list[j]=" lines into
 * per-slot choice lists, and FontStyleBlock turns style bits and a colour into layered draw
 * parameters. ApplyFontSettings then picks, for each slot, either a bitmap game font loaded from
 * files or packs, or a system font. A fake slot target stands in for the renderer: it reports each
 * slot's current face and bitmap state and records the one load or style call each slot receives.
 * The pack test also drives the global error log and the open packs, so it sets both up first and
 * resets them at its end.
 */
#include "base/data_access.h"
#include "base/error_log.h"
#include "base/font_settings.h"
#include "platform/sjis.h"
#include "support/folder_guards.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vel {
namespace {

namespace fs = std::filesystem;

// True only for an entry that is not marked as a game font and whose name equals the Shift-JIS
// form of the UTF-8 text, so it finds installed families and never game fonts.
bool HasChoice(const std::vector<TFontChoice>& choices, const char* utf8) {
  return std::any_of(choices.begin(), choices.end(),
                     [&](const TFontChoice& c) { return c.name == Sjis(utf8) && !c.gameFont; });
}

TEST(FontData, AppendsInstalledFamiliesByPitchAndGameFonts) {
  TSystemData config;
  config.FontChoices[0] = {{"Earlier", true}};
  // The text covers spaces around a value, a skipped list index, upper-case keys, list index 31,
  // and list index 32, which the test expects to add nothing to slot 3.
  const std::string text = "font[0].list[0]=system_fix\r\n"
                           "font[0].list[1]= Game \r\n"
                           "font[0].list[3]=Game\r\n"
                           "font[1].list[0]=system_pro\r\n"
                           "FONT[2].LIST[31]=system\r\n"
                           "font[3].list[32]=Beyond\r\n";
  TMemoryStream stream(text.data(), text.size());
  ReadFontData(config, &stream);

  // Entries are appended after what the list already held, so "Earlier" stays first.
  const auto& fixed = config.FontChoices[0];
  ASSERT_GE(fixed.size(), 4u);
  EXPECT_EQ(fixed.front().name, "Earlier");
  EXPECT_TRUE(HasChoice(fixed, "ＭＳ ゴシック"));
  EXPECT_TRUE(HasChoice(fixed, "IPAゴシック"));
  EXPECT_FALSE(HasChoice(fixed, "IPA Pゴシック"));
  // Both "Game" lines end the list, with the surrounding spaces dropped, and the second-to-last
  // entry is expected to be marked as a game font.
  EXPECT_EQ(fixed[fixed.size() - 2].name, "Game");
  EXPECT_TRUE(fixed[fixed.size() - 2].gameFont);
  EXPECT_EQ(fixed.back().name, "Game");

  EXPECT_TRUE(HasChoice(config.FontChoices[1], "ＭＳ Ｐゴシック"));
  EXPECT_FALSE(HasChoice(config.FontChoices[1], "ＭＳ ゴシック"));
  // A "system" entry gives the fixed-pitch families plus the proportional ones. Its size is slot
  // 0's count less that list's three other entries ("Earlier" and the two "Game" entries), plus
  // slot 1's whole count.
  EXPECT_EQ(config.FontChoices[2].size(), fixed.size() - 3 + config.FontChoices[1].size());
  EXPECT_TRUE(config.FontChoices[3].empty());
}

TEST(FontStyle, LayersFollowTheStyleBits) {
  // With no style bits only layer 15 has a colour, opaque white with weight 0; every other layer
  // keeps colour 0.
  const TFontStyleBlock plain = FontStyleBlock(0, 0x123456);
  EXPECT_EQ(plain.colour[15], 0xFFFFFFFFu);
  EXPECT_EQ(plain.weight[15], 0);
  EXPECT_EQ(std::count(plain.colour.begin(), plain.colour.end(), 0u), 15);

  const TFontStyleBlock all = FontStyleBlock(7, 0x7F123456);
  // Bits 7 give the text layer weight 3. They also add layer 0 at offset (2, 2), whose alpha is
  // 0x66 while the colour's low 24 bits pass through, so 0x7F123456 becomes 0x66123456.
  EXPECT_EQ(all.weight[15], 3);
  EXPECT_EQ(all.colour[0], 0x66123456u);
  EXPECT_EQ(all.x[0], 2);
  EXPECT_EQ(all.y[0], 2);
  EXPECT_EQ(all.weight[0], 3);
  EXPECT_EQ(all.flags[0], 1);
  // Layers 2 to 5 are opaque copies of the colour at offsets (-1,0), (1,0), (0,1) and (0,-1), each
  // of weight 5, while layer 1 stays empty.
  const int16_t xs[] = {-1, 1, 0, 0}, ys[] = {0, 0, 1, -1};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(all.colour[2 + k], 0xFF123456u);
    EXPECT_EQ(all.x[2 + k], xs[k]);
    EXPECT_EQ(all.y[2 + k], ys[k]);
    EXPECT_EQ(all.weight[2 + k], 5);
    EXPECT_EQ(all.flags[2 + k], 1);
  }
  EXPECT_EQ(all.colour[1], 0u);

  // Bit 2 alone sets neither layer 0's weight nor layer 2's colour, so those layers come from the
  // other bits.
  const TFontStyleBlock shadow = FontStyleBlock(2, 0);
  EXPECT_EQ(shadow.weight[0], 0);
  EXPECT_EQ(shadow.colour[2], 0u);
}

// What the fake saw for one slot. The kind stays empty when the slot got no call, and aa is only
// recorded from system-font calls.
struct TSlotCall {
  std::string kind; // "bitmap" or "system"
  std::string name;
  bool horizontal = false, vertical = false;
  int32_t aa = 0;
};

// The test fills faces and bitmap with each slot's current state before the call; calls and blocks
// then hold what ApplyFontSettings did to each slot.
class TFakeSlots : public TFontSlotTarget {
public:
  std::string FaceName(int slot) const override { return faces[static_cast<size_t>(slot)]; }
  bool HasBitmapFont(int slot) const override { return bitmap[static_cast<size_t>(slot)]; }
  void LoadBitmapFont(int slot, const std::string& name, std::unique_ptr<TMemoryStream> h,
                      std::unique_ptr<TMemoryStream> v) override {
    // Records only whether each orientation's stream was supplied, not its bytes.
    calls[static_cast<size_t>(slot)] = {"bitmap", name, h != nullptr, v != nullptr, 0};
  }
  void SetSystemFontStyled(int slot, const std::string& face, uint8_t styleBits, int32_t aa,
                           const TFontStyleBlock& block, bool centre) override {
    // These tests expect style bits 0 and no centring on every system-font call, so any style
    // reaches the fake only through the block.
    EXPECT_EQ(styleBits, 0);
    EXPECT_FALSE(centre);
    blocks[static_cast<size_t>(slot)] = block;
    calls[static_cast<size_t>(slot)] = {"system", face, false, false, aa};
  }

  std::array<std::string, kFontSlotCount> faces;
  std::array<bool, kFontSlotCount> bitmap{};
  std::array<TSlotCall, kFontSlotCount> calls;
  std::array<TFontStyleBlock, kFontSlotCount> blocks;
};

using test::TInFolder;

TEST(ApplyFontSettings, ValidatesNamesAndSetsUpGameOrSystemFonts) {
  test::TTempDir dir;
  // A horizontal game font, and a font with only its "@"-prefixed vertical part, as slots 1 and 5
  // expect.
  dir.Write("system/font/Game.of", "h");
  dir.Write("system/font/@Vert.of", "v");
  // Runs inside the temporary folder so that the system/font files written above are the ones
  // ApplyFontSettings finds.
  TInFolder inFolder(dir.Path());

  // The face expected wherever a slot's name cannot be used, as in slots 0 and 2.
  const std::string gothic = Sjis("ＭＳ ゴシック");
  const std::string ipa = Sjis("IPAゴシック");
  TSystemData config;
  TFakeSlots slots;
  // 0: no choices: the default face, a system font.
  config.Font[0] = {0, 2, 0x00FF00, "Anything"};
  // 1: unknown name, first choice a game font: that font, found as a file.
  config.FontChoices[1] = {{"Game", true}, {ipa, false}};
  config.Font[1] = {1, 0, 0, "Unknown"};
  // 2: unknown name, first choice installed: the default face.
  config.FontChoices[2] = {{ipa, false}, {"Game", true}};
  config.Font[2] = {2, 0, 0, "Unknown"};
  // 3: a listed name in another case, already the slot's face: styled again.
  config.FontChoices[3] = {{ipa, false}};
  config.Font[3] = {7, 1, 0, "  ipa" + Sjis("ゴシック") + " "};
  slots.faces[3] = ipa;
  // 4: unchanged game font: left alone.
  config.FontChoices[4] = {{"Game", true}};
  config.Font[4] = {1, 0, 0, "Game"};
  slots.faces[4] = "GAME";
  slots.bitmap[4] = true;
  // 5: only a vertical part exists.
  config.FontChoices[5] = {{"Vert", true}};
  config.Font[5] = {1, 0, 0, "Vert"};
  // 6: a listed game font without files becomes a system font of that name.
  config.FontChoices[6] = {{"NoFile", true}};
  config.Font[6] = {1, 0, 0, "NoFile"};

  ApplyFontSettings(config, slots);

  const struct {
    std::string name, kind;
    bool horizontal, vertical;
    int32_t aa;
  } expected[] = {
      {gothic, "system", false, false, 1},
      {"Game", "bitmap", true, false, 0},
      {gothic, "system", false, false, 4},
      {"ipa" + Sjis("ゴシック"), "system", false, false, 2},
      {"Game", "", false, false, 0},
      {"Vert", "bitmap", false, true, 0},
      {"NoFile", "system", false, false, 2},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(config.Font[i].Name, expected[i].name) << i;
    EXPECT_EQ(slots.calls[i].kind, expected[i].kind) << i;
    // A slot left alone records no call, so only its kept name is compared.
    if (expected[i].kind.empty()) continue;
    EXPECT_EQ(slots.calls[i].name, expected[i].name) << i;
    EXPECT_EQ(slots.calls[i].horizontal, expected[i].horizontal) << i;
    EXPECT_EQ(slots.calls[i].vertical, expected[i].vertical) << i;
    EXPECT_EQ(slots.calls[i].aa, expected[i].aa) << i;
  }
  // Layer 0 takes alpha 0x66 even though slot 0's colour 0x00FF00 has a zero top byte.
  EXPECT_EQ(slots.blocks[0].colour[0], 0x6600FF00u);
  // Slot 3 still gets weight 3 on the text layer, although the fake was passed style bits 0.
  EXPECT_EQ(slots.blocks[3].weight[15], 3);
}

TEST(ApplyFontSettings, AnUnreadablePackGivesASystemFont) {
  test::TTempDir dir;
  // The pack holds the font under a lower-case name, while ApplyFontSettings asks for "Game.of",
  // as the logged path shows.
  const fs::path pack = test::BuildPack(dir.Path() / "GameData", 0, {{"system\\font\\game.of", "h"}});
  TInFolder inFolder(dir.Path());
  SetErrorLogFolder(dir.Path());
  ResetErrorLog();
  ASSERT_TRUE(OpenPacks("GameData\\", ""));
  fs::resize_file(pack, 0); // the open pack's entries now lie past its end

  TSystemData config;
  config.FontChoices[0] = {{"Game", true}};
  config.Font[0] = {1, 0, 0, "Game"};
  TFakeSlots slots;
  ApplyFontSettings(config, slots);
  ClosePacks();
  // The failed read is logged once, and the slot falls back to a system font that keeps the
  // configured name.
  EXPECT_EQ(slots.calls[0].kind, "system");
  EXPECT_EQ(slots.calls[0].name, "Game");
  EXPECT_EQ(ErrorLogLines(),
            std::vector<std::string>{"[ERROR]:" + Sjis("パッケージからの読み込みに失敗しました:") + "system\\font\\Game.of"});
  // The log folder, the raised flag and the logged lines are global, so they are cleared for later
  // tests.
  SetErrorLogFolder({});
  ErrorRaised = false;
  ResetErrorLog();
}

} // namespace
} // namespace vel
