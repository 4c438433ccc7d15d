/*
 * Checks that the settings document lists exactly the keys the settings reader reads, one set for
 * the game data file and one for the config file. It cuts the reader's source text between two
 * marker strings, collects key names from it with two regular expressions, and compares the
 * resulting sets with the documented names.
 */
#include "docs/doc_tables.h"

#include <gtest/gtest.h>

#include <regex>

namespace vel {
namespace {

using Keys = std::set<std::string>;

// The keys the settings reader's source reads between two of its lines: plain
// ones by name, numbered ones with "[n]" for their number.
Keys KeysReadBetween(const std::string& from, const std::string& to) {
  const std::string source = test::FileText(std::string(VEL_SOURCE_DIR) + "/src/base/settings_files.cpp");
  const size_t start = source.find(from);
  // The end marker is searched from the start marker, so it must come after it; a missing start
  // gives npos here too.
  const size_t end = source.find(to, start);
  EXPECT_NE(start, std::string::npos) << from;
  EXPECT_NE(end, std::string::npos) << to;
  // Returning an empty set lets the caller's spot checks fail instead of substr throwing on npos.
  if (start == std::string::npos || end == std::string::npos) return {};
  const std::string body = source.substr(start, end - start);
  static const std::regex plain(R"re((integer|boolean|setting|Value|Text)\("([A-Za-z]+)")re");
  // Indexed("Font", i, ".Name") yields "Font[n].Name", while Indexed("DLLObject", i) leaves group
  // 3 empty and yields "DLLObject[n]".
  static const std::regex numbered(R"re(Indexed\("([A-Za-z]+)", i(, "(\.[A-Za-z]+)")?\))re");
  Keys keys;
  for (auto at = std::sregex_iterator(body.begin(), body.end(), plain); at != std::sregex_iterator(); ++at)
    keys.insert((*at)[2].str());
  for (auto at = std::sregex_iterator(body.begin(), body.end(), numbered); at != std::sregex_iterator(); ++at)
    keys.insert((*at)[1].str() + "[n]" + (*at)[3].str());
  return keys;
}

TEST(SettingsReference, EveryKeyOfGameDatAndConfigHasAnEntryAndNoOther) {
  const auto documented = test::DocumentedNames("settings.md", "settings");
  ASSERT_TRUE(documented.count("gamedat") && documented.count("config"));
  const Keys gameDat = KeysReadBetween("void ReadGameDat(", "void ReadConfig(");
  const Keys config = KeysReadBetween("void ForEachConfigKey(", "struct TConfigReader");
  // These spot checks make sure the scan found real keys, so an empty document cannot match an
  // empty scan and pass.
  ASSERT_TRUE(gameDat.count("ScreenWidth") && gameDat.count("DLLObject[n]"));
  ASSERT_TRUE(config.count("FPSLimit") && config.count("Font[n].Name") && config.count("ActorMute[n]"));
  EXPECT_EQ(documented.at("gamedat"), gameDat);
  EXPECT_EQ(documented.at("config"), config);
}

} // namespace
} // namespace vel
