/*
 * Checks loading of the system information library and of the TDLLObject base it builds on.
 * LoadSystemInfoDLL maps a Windows-style DLL name to a shared library, SystemInfoDLL gives the
 * instance it holds, and GetValue answers comma-separated keys as text. A probe subclass shows how
 * BindEntries and GetProc decide whether a load succeeds. The last test checks CreateUniqueId.
 */
#include "base/system_info.h"
#include "platform/library_loader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vel {
namespace {

// Parses a decimal answer and flags empty text or any non-digit; empty text gives 0 so that
// std::stoull is never called on it.
uint64_t Number(const std::string& text) {
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
  return text.empty() ? 0 : std::stoull(text);
}

TEST(SystemInfoDLL, BindsOurLibraryAndAnswersMemoryAndDiskKeys) {
  // The Windows-style name maps to SystemInfo.so in the engine's library folder.
  ASSERT_TRUE(LoadSystemInfoDLL("DLL\\SystemInfo.dll"));
  const TDllSystemInfo* info = SystemInfoDLL();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ModulePath(), (EngineLibraryFolder() / "SystemInfo.so").string());

  const uint64_t memAvail = Number(info->GetValue("mem,avail"));
  const uint64_t memTotal = Number(info->GetValue("mem,total"));
  EXPECT_GT(memTotal, 0u);
  EXPECT_LE(memAvail, memTotal);
  const uint64_t driveTotal = Number(info->GetValue("drive,total"));
  EXPECT_GT(driveTotal, 0u);
  EXPECT_LE(Number(info->GetValue("drive,avail")), driveTotal);

  // Keys match regardless of case, and mem,TotalMemory answers the same as mem,total; an unknown
  // key gives empty text.
  EXPECT_EQ(info->GetValue("MEM,TotalMemory"), info->GetValue("Mem,Total"));
  EXPECT_FALSE(info->GetValue("OS,Build").empty());
  EXPECT_EQ(info->GetValue("no,such,key"), "");
  FreeSystemInfoDLL();
  EXPECT_EQ(SystemInfoDLL(), nullptr);
}

// A failed load still leaves an instance, one that is not loaded and answers every key with empty
// text.
TEST(SystemInfoDLL, MissingLibraryFailsAndLeavesAnEmptyInstance) {
  EXPECT_FALSE(LoadSystemInfoDLL("DLL\\NoSuchLibrary.dll"));
  ASSERT_NE(SystemInfoDLL(), nullptr);
  EXPECT_FALSE(SystemInfoDLL()->Loaded());
  EXPECT_EQ(SystemInfoDLL()->GetValue("mem,total"), "");
  FreeSystemInfoDLL();
}

// A loaded shared library of the system's that exports no "Get".
std::filesystem::path LoadedLibC() {
  // The path on each mapping line starts at its first slash. The first line naming libc.so.6 gives
  // the path, and an empty path means none was found.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const size_t at = line.find('/');
    if (at != std::string::npos && line.find("/libc.so.6") != std::string::npos) return line.substr(at);
  }
  return {};
}

TEST(SystemInfoDLL, LibraryWithoutGetLoadsButAnswersNothing) {
  const auto libc = LoadedLibC();
  ASSERT_FALSE(libc.empty());
  test::TTempDir dir;
  // The link gets a mixed-case .so name in a folder added to the search, so the lowercase
  // DLL\noget.dll resolves to it.
  std::filesystem::create_symlink(libc, dir.Path() / "NoGet.so");
  AddLibrarySearchFolder(dir.Path());

  EXPECT_TRUE(LoadSystemInfoDLL("DLL\\noget.dll"));
  EXPECT_TRUE(SystemInfoDLL()->Loaded());
  EXPECT_EQ(SystemInfoDLL()->GetValue("mem,total"), "");
  FreeSystemInfoDLL();
}

// Binds a list of entries; loading succeeds only when all exist.
class TProbeDLL final : public TDLLObject {
public:
  // Keeps the entry names to bind; the pointers must outlive the probe, as the string literals
  // used here do.
  explicit TProbeDLL(std::vector<const char*> entries) : entries_(std::move(entries)) {}

protected:
  // Binds each name in turn and fails at the first missing one. proc starts non-null so that
  // GetProc can be seen to reset it to null on failure.
  bool BindEntries() override {
    for (const char* name : entries_) {
      void* proc = reinterpret_cast<void*>(1);
      if (!GetProc(name, proc)) {
        EXPECT_EQ(proc, nullptr);
        return false;
      }
    }
    return true;
  }

private:
  std::vector<const char*> entries_;
};

TEST(DLLObject, LoadsOnceAndReportsItsBinding) {
  TProbeDLL probe({"Get"});
  void* proc = nullptr;
  // GetProc fails before any library is loaded.
  EXPECT_FALSE(probe.GetProc("Get", proc)); // nothing loaded yet
  // Spaces around the name are trimmed. A second LoadDLL on a loaded object returns false and
  // keeps the first binding.
  EXPECT_TRUE(probe.LoadDLL("  DLL\\SystemInfo.dll "));
  EXPECT_FALSE(probe.LoadDLL("DLL\\SystemInfo.dll"));
  EXPECT_TRUE(probe.Loaded());
  EXPECT_TRUE(probe.GetProc("Get", proc));
  EXPECT_NE(proc, nullptr);

  TProbeDLL strict({"Get", "NoSuchEntry"});
  // One missing entry makes BindEntries fail, so the whole load fails.
  EXPECT_FALSE(strict.LoadDLL("DLL\\SystemInfo.dll"));
}

// All 2000 ids must have 32 upper-case hex digits and differ from one another; the set catches any
// repeat.
TEST(UniqueId, ThirtyTwoUpperCaseHexDigitsDifferentEachCall) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = CreateUniqueId();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
}

} // namespace
} // namespace vel
