/*
 * Tests plug-in loading end to end: PlugInFile vets a configured name against the game's DLL
 * folder and returns the file or a reason, TScriptObjectDLL loads that file and makes instances,
 * and TVelDLLCustomObject does both for every slot of a settings record. The test plug-in appends
 * one line per call to plugin_events.txt in the game folder, and Events reads that file back so a
 * test can check which entries ran and in what order. Each test copies the built plug-in into the
 * fixture's DLL folder under the name it needs, so one binary serves as many differently named
 * libraries.
 */
#include "objects/script_object_dll.h"
#include "objects/vel_dll_custom_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "platform/vel_plugin.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

namespace vel {
namespace {

namespace fs = std::filesystem;

// VEL_BINARY_DIR comes from the build; every Install copies this one file, so libraries differ
// only by the file name they are installed under, which is also the name their events report.
const fs::path kTestPlugIn = fs::path(VEL_BINARY_DIR) / "lib" / "vel_test_plugin.so";

class PlugInTest : public ::testing::Test {
protected:
  // The DLL folder is made up front so Install and direct copies can write into it without
  // creating it first.
  PlugInTest() : inFolder_(folder_.Path()) { fs::create_directories(folder_.Path() / "DLL"); }

  fs::path Install(const std::string& name) {
    // std::filesystem::copy_file throws when the target already exists, so each name can be
    // installed only once per test.
    const fs::path to = folder_.Path() / "DLL" / name;
    fs::copy_file(kTestPlugIn, to);
    return to;
  }
  std::string Events() const {
    // An absent file means the plug-in never ran, which tests compare with an empty string.
    return fs::exists(folder_.Path() / "plugin_events.txt") ? folder_.Read("plugin_events.txt") : "";
  }

  test::TTempDir folder_;
  // Members are built in declaration order, so folder_ exists and has its path before inFolder_ is
  // built from it.
  test::TInFolder inFolder_;
};

TEST_F(PlugInTest, LibraryCallsItsEntriesInOrderAndDestroysInstancesBeforeFinalizing) {
  Install("calc.so");
  std::string reason;
  // The configured name uses a backslash as in a Windows settings file and still resolves inside
  // the DLL folder.
  const auto file = PlugInFile("DLL\\calc.so", folder_.Path(), true, reason);
  ASSERT_TRUE(file) << reason;
  {
    TScriptObjectDLL library(*file, "Calc");
    // The class name given as "Calc" comes back lower-cased.
    EXPECT_EQ(library.ClassName(), "calc");
    auto first = library.Create();
    auto second = library.Create();
    first->Reset();
    EXPECT_EQ(first->Op("take", 0), 1);
    // An empty command returns 0 and adds no event line, as the expected log shows.
    EXPECT_EQ(first->Op("", 0), 0);
    first.reset();
    // The library goes first; the instance left over is destroyed with it.
    EXPECT_EQ(second->Op("pass", 0), 0);
    // Instance numbers count up per library from 1; "op 1 4 take" carries the instance, the
    // command's length in bytes and the command.
    EXPECT_EQ(Events(), "initialize calc.so\ncreate 1\ncreate 2\ninit 1\nop 1 4 take\ndestroy 1\nop 2 4 pass\n");
    const std::string before = Events();
    {
      // Moving the instance out and dropping the new owner must log exactly one destroy; the
      // moved-from pointer destroys nothing.
      auto keep = std::move(second);
      (void)keep;
    }
    EXPECT_EQ(Events(), before + "destroy 2\n");
    // This instance is left alive on purpose so that the library's own teardown has to destroy it
    // before finalizing.
    auto third = library.Create();
    (void)third;
  }
  EXPECT_TRUE(Events().ends_with("create 3\ndestroy 3\nfinalize calc.so\n")) << Events();
}

TEST_F(PlugInTest, LongCommandsAreCutAtACharacterBoundaryAndAnswersComeBackInTheRecord) {
  Install("calc.so");
  std::string reason;
  // A bare file name is taken as living in the DLL folder, like the "DLL\\" form.
  TScriptObjectDLL library(*PlugInFile("calc.so", folder_.Path(), true, reason), "calc");
  auto instance = library.Create();
  // 254 ASCII bytes then a two-byte character: it would end at byte 256.
  EXPECT_EQ(instance->Op(std::string(254, 'a') + "\x82\xA0" + "tail", 0), 0);
  // A 300-byte command is cut to 255 bytes, the most a command may carry.
  EXPECT_EQ(instance->Op(std::string(300, 'b'), 0), 0);
  EXPECT_NE(Events().find("op 1 254 " + std::string(254, 'a') + "\n"), std::string::npos);
  EXPECT_NE(Events().find("op 1 255 " + std::string(255, 'b') + "\n"), std::string::npos);
  // The record layout is shared with the plug-in, so its size must match what the plug-in was
  // built against.
  static_assert(sizeof(VelPluginExchange) == 2080);
  VelPluginExchange record = {};
  record.values[0] = 7;
  std::strcpy(record.texts[0], "seven");
  // The second argument carries the record's address; the "echo" command copies slot 0 of both
  // arrays into slot 1 and returns 2.
  EXPECT_EQ(instance->Op("echo", reinterpret_cast<intptr_t>(&record)), 2);
  EXPECT_EQ(record.values[1], 7);
  EXPECT_STREQ(record.texts[1], "seven");
}

TEST_F(PlugInTest, UnsafeOrForeignLibrariesAreRefusedBeforeLoading) {
  Install("calc.so");
  test::TTempDir outside;
  fs::copy_file(kTestPlugIn, outside.Path() / "evil.so");
  // A link in the DLL folder pointing at a copy outside the game folder must be refused.
  fs::create_symlink(outside.Path() / "evil.so", folder_.Path() / "DLL" / "link.so");
  // A link whose target stays in the DLL folder is accepted, as the check after the loop shows.
  fs::create_symlink(folder_.Path() / "DLL" / "calc.so", folder_.Path() / "DLL" / "inside.so");
  // The first bytes of a Windows executable, padded out so the file is not refused for being
  // short.
  folder_.Write("DLL/windows.dll", std::string("MZ\x90\0", 4) + std::string(100, '\0'));
  folder_.Write("DLL/text.so", "not a library at all");
  fs::create_directories(folder_.Path() / "DLL" / "folder.so");
  struct TCase {
    const char* configured;
    bool allowed;
    const char* reason;
  };
  const std::string outsideName = (outside.Path() / "evil.so").string();
  // Each case is refused with its own reason; a missing file gives an empty reason, and without
  // consent even a good file is refused.
  const TCase cases[] = {
      {"..\\calc.so", true, "not a plain file name in the game's DLL folder"},
      {"DLL\\..\\DLL\\calc.so", true, "not a plain file name in the game's DLL folder"},
      {outsideName.c_str(), true, "not a plain file name in the game's DLL folder"},
      {"C:\\calc.so", true, "not a plain file name in the game's DLL folder"},
      {"link.so", true, "a link leaving its folder"},
      {"windows.dll", true, "a Windows library, which this engine cannot load"},
      {"text.so", true, "not a shared library for this machine"},
      {"folder.so", true, "not a regular file"},
      {"calc.so", false, "plug-ins are allowed only with --allow-plugins"},
      {"missing.so", true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.configured);
    std::string reason;
    EXPECT_FALSE(PlugInFile(c.configured, folder_.Path(), c.allowed, reason));
    EXPECT_EQ(reason, c.reason);
  }
  std::string reason;
  EXPECT_TRUE(PlugInFile("inside.so", folder_.Path(), true, reason));
  // No initialize line was logged: every check ran before any library was opened.
  EXPECT_EQ(Events(), "");
}

TEST_F(PlugInTest, ADllFolderThatLeadsOutOfTheGameFolderIsRefused) {
  test::TTempDir outside;
  fs::copy_file(kTestPlugIn, outside.Path() / "calc.so");
  fs::remove_all(folder_.Path() / "DLL");
  // The whole DLL folder becomes a link to a folder outside the game folder.
  fs::create_symlink(outside.Path(), folder_.Path() / "DLL");
  std::string reason;
  EXPECT_FALSE(PlugInFile("calc.so", folder_.Path(), true, reason));
  EXPECT_EQ(reason, "a link leaving its folder");
  // A DLL folder that is a link inside the game folder serves.
  fs::remove(folder_.Path() / "DLL");
  fs::create_directories(folder_.Path() / "libs");
  fs::copy_file(kTestPlugIn, folder_.Path() / "libs" / "calc.so");
  // A relative link target resolves next to the link, so "libs" stays inside the game folder.
  fs::create_symlink("libs", folder_.Path() / "DLL");
  const auto file = PlugInFile("calc.so", folder_.Path(), true, reason);
  ASSERT_TRUE(file) << reason;
  {
    TScriptObjectDLL library(*file, "calc");
  }
  // With no instances, loading and unloading the library only initializes and finalizes it.
  EXPECT_EQ(Events(), "initialize calc.so\nfinalize calc.so\n");
}

TEST_F(PlugInTest, LibraryLackingAnEntryIsRefusedWithItsName) {
  const fs::path other = fs::path(VEL_BINARY_DIR) / "lib" / "SystemInfo.so";
  // This library passes the file checks but lacks the entry the loader looks up, so only
  // construction fails.
  fs::copy_file(other, folder_.Path() / "DLL" / "info.so");
  std::string reason;
  const auto file = PlugInFile("info.so", folder_.Path(), true, reason);
  ASSERT_TRUE(file) << reason;
  try {
    TScriptObjectDLL library(*file, "info");
    FAIL();
  } catch (const EPlugInError& e) {
    // The message names the missing entry and is compared after the expected text passes through
    // Sjis.
    EXPECT_EQ(std::string(e.what()), Sjis("関数(_DLLInitialize)の所得に失敗しました"));
  }
}


// A settings record naming the plug-ins `slots` as (slot, "library,class").
TSystemData Slots(std::initializer_list<std::tuple<size_t, std::string, std::string>> slots) {
  // Slots not listed keep their default values; a slot listed twice keeps its last library and
  // class.
  TSystemData config;
  for (const auto& [slot, library, className] : slots) {
    config.DLLObjectName[slot] = library;
    config.DLLObjectClass[slot] = className;
  }
  return config;
}

TEST_F(PlugInTest, HostLoadsTheSlotsInOrderAndUnloadsThemInTheSameOrder) {
  Install("first.so");
  Install("second.so");
  // Slots are listed out of order; slot 5 names a file that was never installed.
  const TSystemData config = Slots({{2, "DLL\\second.so", "Second"}, {0, "first.so", "First"},
                                    {5, "DLL\\absent.so", "Absent"}});
  std::vector<std::string> lines;
  // The instances outlive the host: each library destroys its own before finalizing.
  std::unique_ptr<TScriptObjectClass> a, b;
  {
    TVelDLLCustomObject host(config, folder_.Path(), true, [&](const std::string& line) { lines.push_back(line); });
    // Only the two installed slots load, kept in slot order (0 before 2) and named in lower case.
    ASSERT_EQ(host.Count(), 2u);
    EXPECT_EQ(host.Name(0), "first");
    EXPECT_EQ(host.Name(1), "second");
    // Lookup ignores case: "SECOND" finds the library of slot 2.
    a = host.Create("SECOND");
    b = host.Create("first");
    EXPECT_EQ(host.Create("absent"), nullptr);
    // Names of skipped slots and the empty name both give no instance.
    EXPECT_EQ(host.Create(""), nullptr);
    ASSERT_TRUE(a && b);
    a->Reset();
    EXPECT_EQ(a->Op("take", 0), 1);
  }
  a.reset();
  b.reset();
  EXPECT_EQ(lines, std::vector<std::string>{}) << "a missing file is passed over silently";
  // Each library numbers its instances from 1; at teardown each library destroys its leftover
  // instance just before its own finalize, first.so before second.so.
  EXPECT_EQ(Events(),
            "initialize first.so\ninitialize second.so\ncreate 1\ncreate 1\ninit 1\nop 1 4 take\n"
            "destroy 1\nfinalize first.so\ndestroy 1\nfinalize second.so\n");
}

TEST_F(PlugInTest, HostSkipsEachRefusedSlotWithOneLineAndLoadsTheRest) {
  Install("calc.so");
  // Slot 0 is a Windows library, slot 1 leaves the folder, slot 3 lacks an entry and slot 4 is
  // good.
  folder_.Write("DLL/game.dll", std::string("MZ\x90\0", 4) + std::string(100, '\0'));
  fs::copy_file(fs::path(VEL_BINARY_DIR) / "lib" / "SystemInfo.so", folder_.Path() / "DLL" / "info.so");
  const TSystemData config = Slots({{0, "DLL\\game.dll", "Game"},
                                    {1, "..\\calc.so", "Up"},
                                    {3, "info.so", "Info"},
                                    {4, "calc.so", "Calc"}});
  std::vector<std::string> lines;
  const auto report = [&](const std::string& line) { lines.push_back(line); };
  {
    // Load failures, including the exception from slot 3's constructor, become report lines
    // instead of stopping the host.
    TVelDLLCustomObject host(config, folder_.Path(), true, report);
    ASSERT_EQ(host.Count(), 1u);
    EXPECT_EQ(host.Name(0), "calc");
    // A skipped slot's class cannot be created.
    EXPECT_EQ(host.Create("game"), nullptr);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "plug-in DLLObject[0] DLL\\game.dll (class Game) skipped: a Windows library, which this "
                       "engine cannot load",
                       "plug-in DLLObject[1] ..\\calc.so (class Up) skipped: not a plain file name in the game's DLL "
                       "folder",
                       "plug-in DLLObject[3] info.so (class Info) skipped: 関数(_DLLInitialize)の所得に失敗しました",
                   }));
  EXPECT_EQ(Events(), "initialize calc.so\nfinalize calc.so\n");

  // Without the player's consent nothing is loaded, and each usable slot says so.
  lines.clear();
  // Clearing the log lets the run without consent be checked for no events at all.
  fs::remove(folder_.Path() / "plugin_events.txt");
  {
    TVelDLLCustomObject host(config, folder_.Path(), false, report);
    EXPECT_EQ(host.Count(), 0u);
    EXPECT_EQ(host.Create("calc"), nullptr);
  }
  // One line for each of the four configured slots; the last is the consent refusal for slot 4.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3],
            "plug-in DLLObject[4] calc.so (class Calc) skipped: plug-ins are allowed only with --allow-plugins");
  EXPECT_EQ(Events(), "");
}

} // namespace
} // namespace vel
