#include "docs/doc_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace vel {
namespace {

using Texts = std::set<std::string>;

// The texts the engine's sources hand to the error log: every string literal
// of a statement that logs (LogError, LogScriptError, the evaluator's and the
// reader's Report, a pack error, a message chosen for a jump error), without
// the prefixes the log itself adds and the bare "\" a command word is put after.
Texts LoggedTexts() {
  static const std::regex call(R"((^|[^A-Za-z_.])(LogError|LogScriptError|Report|ReportLoad|EPackError|WriteErrorLog)\(|const char\* message =)");
  static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
  Texts texts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VEL_SOURCE_DIR) + "/src")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string source = test::FileText(entry.path());
    for (auto at = std::sregex_iterator(source.begin(), source.end(), call); at != std::sregex_iterator(); ++at) {
      const size_t start = static_cast<size_t>(at->position(0));
      const std::string statement = source.substr(start, source.find(';', start) - start);
      for (auto text = std::sregex_iterator(statement.begin(), statement.end(), literal); text != std::sregex_iterator();
           ++text) {
        const std::string unescaped = std::regex_replace((*text)[1].str(), std::regex(R"(\\\\)"), "\\");
        if (unescaped.size() < 4 || unescaped == "[ERROR]:" || unescaped == "[位置]:") continue;
        texts.insert(unescaped);
      }
    }
  }
  return texts;
}

TEST(ErrorReference, EveryMessageTheSourcesLogHasAnEntryAndEveryEntryIsLogged) {
  const auto documented = test::DocumentedNames("errors.md", "messages");
  ASSERT_TRUE(documented.count("errorlog"));
  const Texts& entries = documented.at("errorlog");
  const Texts logged = LoggedTexts();
  ASSERT_FALSE(logged.empty());
  // A message may be written after a command word ("\" + word + text): its
  // entry shows it with one word and holds the logged text.
  const auto holds = [](const std::string& entry, const std::string& text) {
    return entry.find(text) != std::string::npos;
  };
  for (const std::string& text : logged) {
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) { return holds(entry, text); }))
        << "docs/errors.md has no entry for \"" << text << "\"";
  }
  for (const std::string& entry : entries) {
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const std::string& text) { return holds(entry, text); }))
        << "docs/errors.md names \"" << entry << "\", which the engine never writes";
  }
}

} // namespace
} // namespace vel
