/*
 * Checks the report text MakeSystemInfo builds from the settings, the program's identity and a
 * system-information lookup. The lookup is either faked from a table, absent after the library is
 * freed, or the real library loaded from disk. Each report is split into CR LF lines and matched
 * whole or by pattern, so the tests rely on the padded labels such as "Name   :" and on "N/A"
 * wherever a value is not answered.
 */
#include "shell/system_report.h"

#include "base/system_data.h"
#include "base/system_info.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace vel {
namespace {

// Date, name and path come back on the report's second to fourth lines.
const TReportProgram kProgram{"2026/12/13", "Demo", "/games/vel"};

// A system-information library answering from a table.
TSystemInfoLookup Library(std::map<std::string, std::string> answers) {
  // The table is moved into the lambda so the lookup owns it. Any key the report asks for that is
  // not in the table returns the caller's fallback, which the expectations below show as "N/A".
  return [answers = std::move(answers)](std::string_view key, std::string_view fallback) {
    const auto it = answers.find(std::string(key));
    return it == answers.end() ? std::string(fallback) : it->second;
  };
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Only text ended by CR LF becomes a line. For "a\r\nb" the result is {"a"}, start stops at 3
  // against a size of 4, and the check below fails.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Memory and drive sizes are bytes shown as MB. For example, 1073741824 / 1048576 = 1024,
// 8796093022208 gives 8388608, and drive C's 5368709120 and 10737418240 give 5120 and 10240. Cache
// 20 << 20 is 20971520. The drive list "c,D" comes out as C and D. D's only answer, "lots", is not
// a number, so every value on D's lines is N/A.
TEST(SystemReport, ListsTheProgramTheSettingsAndTheLibrarysAnswers) {
  TSystemData config;
  config.FPSLimit = 60;
  config.StreamLength = 196608;
  config.CacheSize = 20 << 20;
  const auto lines = Lines(MakeSystemInfo(config, kProgram,
                                          Library({{"OS,Name", "Debian"},
                                                   {"OS,Build", "6.1.0"},
                                                   {"OS,CSDVersion", "#1 SMP"},
                                                   {"CPU,Name", "Test CPU"},
                                                   {"CPU,Famiry", "6"},
                                                   {"CPU,Model", "158"},
                                                   {"CPU,Stepping", "10"},
                                                   {"CPU,SSE2", "1"},
                                                   {"MEM,AvailMemory", "1073741824"},
                                                   {"MEM,TotalMemory", "8796093022208"},
                                                   {"DISPLAY,Width", "1920"},
                                                   {"DISPLAY,Height", "1080"},
                                                   {"DISPLAY,Color", "24"},
                                                   {"DISPLAY,Refresh", "60"},
                                                   {"SOUND,Name,0", "Test Audio"},
                                                   {"DRIVE,drives", "c,D"},
                                                   {"DRIVE,Name,C", "/"},
                                                   {"DRIVE,Type,C", "Fixed"},
                                                   {"DRIVE,Avail,C", "5368709120"},
                                                   {"DRIVE,Total,C", "10737418240"},
                                                   {"DRIVE,FileSystem,C", "ext4"},
                                                   {"DRIVE,Avail,D", "lots"}})));
  // The first seven lines are checked by position. The ones after that are only checked for
  // presence, in any order.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], Sjis("■APPLICATION"));
  EXPECT_EQ(lines[1], "Date   :2026/12/13");
  EXPECT_EQ(lines[2], "Name   :Demo");
  EXPECT_EQ(lines[3], "Path   :/games/vel");
  EXPECT_EQ(lines[4], "Version:N/A");
  EXPECT_EQ(lines[5], "Type   :Relese");
  EXPECT_EQ(lines[6], Sjis("■CONFIG"));
  for (const char* line : {"FPSLim :60", "SndLen :196608", "Cache  :20971520", "Color  :1",
                           "Name   :Debian", "Version:Build 6.1.0 (#1 SMP)",
                           "Name   :Test CPU (famiry6/model158/stepping10)", "SSE2   :1", "3DNow  :N/A",
                           "Memory :1024/8388608MB", "Page   :N/A/N/A", "State  :1920x1080 24bit 60Hz",
                           "Name   :Test Audio", "C:\\    :/ [Fixed]", "C      :5120/10240MB ext4",
                           "D:\\    :N/A [N/A]", "D      :N/A/N/AMB N/A"})
    EXPECT_TRUE(Has(lines, line)) << line;
  // Non-ASCII lines are compared against the Sjis form of the literal.
  EXPECT_TRUE(Has(lines, Sjis("Version:N/A 以上")));
  // Drive D's line ends the report, so drives come last, in the listed order.
  EXPECT_EQ(lines.back(), "D      :N/A/N/AMB N/A");
}

TEST(SystemReport, WithoutTheLibraryEveryValueIsNotAvailable) {
  // With no library loaded, the two-argument MakeSystemInfo has nothing to ask, so every value
  // falls back.
  FreeSystemInfoDLL();
  const auto lines = Lines(MakeSystemInfo(TSystemData{}, kProgram));
  for (const char* line : {"Name   :N/A", "Memory :N/A/N/AMB", "Clock  :N/AMHz", "State  :N/AxN/A N/Abit N/AHz"})
    EXPECT_TRUE(Has(lines, line)) << line;
  // No drive letters, no drive lines.
  EXPECT_EQ(lines.back(), Sjis("■DRIVE"));
}

// Our library answers what Linux can tell: memory, the game folder's drive,
// the system and the processor.
TEST(SystemReport, TheLibraryAnswersFromTheMachine) {
  // The library is freed right after the report is built and before any check, so later tests
  // start with no library loaded.
  ASSERT_TRUE(LoadSystemInfoDLL("DLL\\SystemInfo.dll"));
  const std::string text = MakeSystemInfo(TSystemData{}, CurrentReportProgram());
  FreeSystemInfoDLL();
  const auto lines = Lines(text);
  EXPECT_TRUE(std::regex_search(text, std::regex("Memory :[0-9]+/[0-9]+MB"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("C      :[0-9]+/[0-9]+MB [a-z0-9]+"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("C:\\\\    :/[^ ]* \\[Fixed\\]"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("x8664  :[01]"))) << text;
  const auto os = std::find(lines.begin(), lines.end(), Sjis("■OS"));
  ASSERT_NE(os, lines.end());
  // The line after the OS heading is the system's name, which the real library must answer.
  EXPECT_NE(os[1], "Name   :N/A") << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Date   :[0-9]{4}/[0-9]{2}/[0-9]{2}"))) << text;
}

} // namespace
} // namespace vel
