/*
 * Tests TVelPath, an ordered list of unique directory prefixes that each end in one backslash.
 * Resolve checks the bare name first, then each prefix in the order added, through an exists
 * callback, and reports a hit to a found callback when asked. The fixture wires both callbacks to
 * an in-memory set of names and a list of hits, so no disk is touched. Saving writes a 4-byte
 * count, each entry as a string with a 2-byte length, then one lock byte.
 */
#include "script/interpreter/search_path.h"

#include "base/stream.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <set>

namespace vel {
namespace {

class SearchPath : public ::testing::Test {
protected:
  void SetUp() override {
    path.SetExistsCallback([this](const std::string& name) { return files.count(name) > 0; });
    path.SetFoundCallback([this](const std::string& name) { found.push_back(name); });
  }

  TVelPath path;
  std::set<std::string> files;
  std::vector<std::string> found;
};

TEST_F(SearchPath, DirectoriesGetOneBackslashAndStayUnique) {
  path.Add("bg");
  // "BG\\" is the same directory as "bg" without regard to case, so it is dropped. The empty entry
  // is kept without a backslash.
  path.Add("BG\\");
  path.Add("");
  path.Add("se\\");
  EXPECT_EQ(path.Items(), (std::vector<std::string>{"bg\\", "", "se\\"}));
  path.Remove("Se\\");
  EXPECT_EQ(path.Items(), (std::vector<std::string>{"bg\\", ""}));

  // The second byte of a two-byte character is not a backslash.
  const std::string table = Sjis("表");
  // The character's second byte equals a backslash, yet Add still appends one of its own.
  ASSERT_EQ(table.back(), '\\');
  path.Add(table);
  EXPECT_EQ(path.Items().back(), table + "\\");
}

TEST_F(SearchPath, ResolveOrder) {
  path.Add("a");
  path.Add("b");
  files = {"x.png", "a\\x.png", "a\\y.png", "b\\y.png", "b\\z.png"};
  struct Case {
    const char* name;
    const char* result;
  };
  const Case cases[] = {
      {"x.png", "x.png"},      // the name itself wins
      {"y.png", "a\\y.png"},   // the first directory added wins
      {"z.png", "b\\z.png"},
      {"none.png", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(path.Resolve(c.name, false), c.result) << c.name;
  // With false as the second argument, the found callback is never called.
  EXPECT_TRUE(found.empty());

  EXPECT_EQ(path.Resolve("z.png", true), "b\\z.png");
  EXPECT_EQ(path.Resolve("none.png", true), "");
  // Only the successful lookup is reported; the failed one adds nothing.
  EXPECT_EQ(found, (std::vector<std::string>{"b\\z.png"}));

  TVelPath bare;
  bare.Add("a");
  // With no exists callback set, nothing resolves, not even a name in the fixture's set.
  EXPECT_EQ(bare.Resolve("x.png", true), "");
}

TEST_F(SearchPath, StreamRoundTripWithLockAndCleanFailures) {
  path.Add("bg");
  path.Add("se");
  path.SetLock(1);
  TMemoryStream s;
  ASSERT_TRUE(path.SaveToStream(&s));
  // Count 2 as four little-endian bytes, "bg\\" and "se\\" each with a 2-byte length of 3, then
  // lock byte 1.
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{2, 0, 0, 0, 3, 0, 'b', 'g', '\\', 3, 0, 's', 'e', '\\', 1}));

  TVelPath loaded;
  loaded.Add("old");
  s.SetPosition(0);
  // The "old" entry is replaced by the loaded list.
  ASSERT_TRUE(loaded.LoadFromStream(&s));
  EXPECT_EQ(loaded.Items(), path.Items());
  EXPECT_EQ(loaded.Lock(), 1);
  loaded.Clear();
  // Clear also resets the lock to 0.
  EXPECT_EQ(loaded.Lock(), 0);

  EXPECT_FALSE(loaded.SaveToStream(nullptr));
  EXPECT_FALSE(loaded.LoadFromStream(nullptr));
  for (size_t cut = 0; cut < s.Bytes().size(); ++cut) {
    TMemoryStream part(s.Bytes().data(), cut);
    EXPECT_FALSE(loaded.LoadFromStream(&part)) << "cut at " << cut;
  }
  // A count of -1, and a count of 16 with too few bytes behind it.
  const std::vector<uint8_t> badCounts[] = {{0xFF, 0xFF, 0xFF, 0xFF, 0}, {0x10, 0, 0, 0, 0, 0, 0}};
  for (const auto& bytes : badCounts) {
    TMemoryStream bad(bytes);
    EXPECT_FALSE(loaded.LoadFromStream(&bad));
  }
}

} // namespace
} // namespace vel
