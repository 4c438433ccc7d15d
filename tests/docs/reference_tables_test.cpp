/*
 * Checks that three reference pages list exactly the names the engine defines: markup tags,
 * hot-key actions and headless input line words. Each test compares a page's section, read through
 * Documented, with the engine's list as a set, so an entry missing from the page and an extra
 * entry on it both fail.
 */
#include "docs/doc_tables.h"
#include "objects/messages/message_layout.h"
#include "script/interpreter/vel_script.h"
#include "shell/input_script.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vel {
namespace {

using Names = std::set<std::string>;

// Turning the list into a set drops its order and duplicates, so only which names appear is
// compared.
Names AsSet(const std::vector<std::string_view>& names) { return Names(names.begin(), names.end()); }

// The page's entries under the marker's subject, as a set.
Names Documented(const std::string& page, const std::string& marker, const std::string& subject) {
  const auto documented = test::DocumentedNames(page, marker);
  const auto found = documented.find(subject);
  EXPECT_NE(found, documented.end()) << "docs/" << page << " has no section \"" << marker << ": " << subject << "\"";
  // A missing section is reported as a failure, but an empty set is still returned so the
  // comparison runs and names every engine word that lacks an entry.
  return found == documented.end() ? Names{} : found->second;
}

TEST(MarkupReference, EveryTagTheLayoutRunsHasAnEntryAndNoOther) {
  EXPECT_EQ(Documented("markup.md", "tags", "markup"), AsSet(MarkupTagNames()));
}

TEST(KeyReference, EveryHotKeyActionHasAnEntryAndNoOther) {
  EXPECT_EQ(Documented("keys.md", "actions", "hotkeys"), AsSet(SystemActionWords()));
}

// The input table names each kind of line as "<frame> word ...".
TEST(HeadlessReference, EveryKindOfInputLineHasAnEntryAndNoOther) {
  Names words;
  for (const std::string& entry : Documented("headless.md", "lines", "input")) {
    std::istringstream fields(entry);
    std::string frame, word;
    // Only the second whitespace-separated field is compared; the first must be the literal
    // "<frame>", and the rest of the entry is ignored.
    fields >> frame >> word;
    EXPECT_EQ(frame, "<frame>") << entry;
    words.insert(word);
  }
  EXPECT_EQ(words, AsSet(TInputScript::LineWords()));
}

} // namespace
} // namespace vel
