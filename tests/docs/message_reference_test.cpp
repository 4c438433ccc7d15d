#include "docs/doc_tables.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace vel {
namespace {

using Keys = std::set<std::string>;

// The keys of System\etc\Message.Dat the engine's sources read: the name given
// to the message table, or to the routines that look one up for their box.
Keys KeysTheEngineReads() {
  static const std::regex read(R"re((MessageText|FailWithKey|ShowFileError|FailSwap|[^A-Za-z_]Message)\("([A-Za-z_]+)"\))re");
  Keys keys;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VEL_SOURCE_DIR) + "/src")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string source = test::FileText(entry.path());
    for (auto at = std::sregex_iterator(source.begin(), source.end(), read); at != std::sregex_iterator(); ++at)
      keys.insert((*at)[2].str());
  }
  return keys;
}

Keys KeysOfFile(const std::filesystem::path& file) {
  Keys keys;
  std::istringstream lines(test::FileText(file));
  for (std::string line; std::getline(lines, line);)
    if (const size_t equals = line.find('='); equals != std::string::npos) keys.insert(line.substr(0, equals));
  return keys;
}

TEST(MessageReference, EveryTextTheEngineReadsHasAnEntryAndNoOther) {
  const auto documented = test::DocumentedNames("layouts.md", "texts");
  ASSERT_TRUE(documented.count("messages"));
  const Keys read = KeysTheEngineReads();
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(documented.at("messages"), read);
}

// The reference sends makers to the example games for a text of every key.
TEST(MessageReference, TheExampleGamesGiveEveryText) {
  const Keys read = KeysTheEngineReads();
  for (const char* game : {"demo", "tutorial"}) {
    const Keys given = KeysOfFile(std::string(VEL_SOURCE_DIR) + "/examples/" + game + "/data/System/etc/Message.Dat");
    for (const std::string& key : read) EXPECT_TRUE(given.count(key)) << game << " has no " << key;
  }
}

} // namespace
} // namespace vel
