// Symbolic links in a game folder, met by every kind of reader and writer the
// engine has: a link whose target stays inside works, one that leads out reads
// as a missing file and is refused for writing, and nothing outside changes.
#include "base/data_access.h"
#include "base/error_log.h"
#include "base/settings_files.h"
#include "base/system_data.h"
#include "base/whole_file.h"
#include "devices/joy_to_mouse.h"
#include "devices/ksax_debug.h"
#include "devices/ksgx_log.h"
#include "devices/ksix7.h"
#include "objects/file_io_lib.h"
#include "platform/clipboard.h"
#include "platform/joysticks.h"
#include "platform/paths.h"
#include "script/commands/command_test.h"
#include "script/commands/log_backlog.h"
#include "script/saves/save_folder.h"
#include "shell/demo_run.h"
#include "shell/pad_menu.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace vel {
namespace {

namespace fs = std::filesystem;
using test::BmpFile;

// What a folder holds: each file's path and bytes, and each link's target.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink())
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      files[name] = test::ReadBytes(entry.path());
    else
      files[name] = "<folder>";
  }
  return files;
}

// The bytes of every real file of the layout: a picture, and a settings line
// after it, so that every kind of reader can take it.
std::string Content() { return BmpFile(3, 2) + "\r\nMessageSpeed=33\r\n"; }

// A name in the game folder and whether its file lies inside.
struct TLayout {
  const char* name;
  const char* inside; // the real file inside it leads to; nullptr: it leads out (or nowhere)
};

const TLayout kLayouts[] = {
    {"lay\\real.bmp", "lay/real.bmp"},
    {"lay\\in_file.bmp", "lay/real.bmp"},           // a file link inside
    {"lay\\in_dir\\real.bmp", "lay/dir/real.bmp"},  // a folder link inside
    {"lay\\dir\\back\\real.bmp", "lay/real.bmp"},   // inside, in the middle of a path
    {"lay\\out_file.bmp", nullptr},                 // a file link outside
    {"lay\\out_dir\\secret.bmp", nullptr},          // a folder link outside
    {"lay\\dir\\up\\secret.bmp", nullptr},          // a link in the middle of a path, leading out
    {"lay\\dangling.bmp", nullptr},                 // a dangling link, outside
    {"lay\\in_dir\\..\\out_file.bmp", nullptr},     // out through ".." after a link
};

class LinkConfinement : public test::CommandTest {
protected:
  void SetUp() override {
    TObjectFactories factories;
    factories.NameValueFile = [](TVelScript&) -> std::unique_ptr<TNameValueFile> {
      return std::make_unique<TFileIOLib>();
    };
    StartHost(std::move(factories));
    host_->Script().SetBacklog(std::make_unique<TLogDataBacklog>());
    SetScriptClipboard(&clipboard_);
    outside_.Write("secret.bmp", BmpFile(5, 5));
    Run("\\var,list,lst");
    Run("\\var,file,fil");
    Run("\\var,img,pic");
    Errors();
  }
  void TearDown() override {
    SetScriptClipboard(nullptr);
    test::CommandTest::TearDown();
  }

  fs::path Game() const { return host_->GameFolder(); }
  // The layout under "lay", made afresh; the save folder is a link to it.
  void MakeLayout() {
    fs::remove_all(Game() / "lay");
    fs::remove_all(Game() / "SaveData");
    fs::create_directories(Game() / "lay" / "dir");
    std::ofstream(Game() / "lay" / "real.bmp", std::ios::binary) << Content();
    std::ofstream(Game() / "lay" / "dir" / "real.bmp", std::ios::binary) << Content();
    fs::create_symlink("lay", Game() / "SaveData");
    fs::create_symlink("real.bmp", Game() / "lay" / "in_file.bmp");
    fs::create_symlink("dir", Game() / "lay" / "in_dir");
    fs::create_symlink("..", Game() / "lay" / "dir" / "back");
    fs::create_symlink(outside_.Path() / "secret.bmp", Game() / "lay" / "out_file.bmp");
    fs::create_symlink(outside_.Path(), Game() / "lay" / "out_dir");
    fs::create_symlink("../out_dir", Game() / "lay" / "dir" / "up");
    fs::create_symlink(outside_.Path() / "nothing.bmp", Game() / "lay" / "dangling.bmp");
    ForgetFolderListing();
  }
  // Whether `run` wrote the file the name leads to, inside the game folder.
  static bool Changes(const std::string& name, const std::function<void()>& run) {
    const auto before = ReadWholeFileBeneath(name, TWholeFileKind::Save);
    run();
    const auto after = ReadWholeFileBeneath(name, TWholeFileKind::Save);
    return after && (!before || after->Bytes() != before->Bytes());
  }
  // Runs a script line on object `object` ("" for none); true when it logged nothing.
  bool Clean(const std::string& object, const std::string& line) {
    if (!object.empty()) Run("\\scp," + object);
    Errors();
    Run(line);
    return Errors().empty();
  }
  // A name as a script's string literal, its backslashes doubled.
  static std::string Quoted(const std::string& name) {
    std::string text = "\"";
    for (const char c : name) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text + "\"";
  }
  // A name in the save folder, which leads to "lay".
  static std::string InSaveFolder(const std::string& name) { return name.substr(4); }

  test::TTempDir outside_;
  TMemoryClipboard clipboard_;
};

TEST_F(LinkConfinement, EveryReaderFollowsLinksOnlyWhileTheyStayInside) {
  using TReader = std::function<bool(const std::string& name)>;
  const std::pair<const char*, TReader> readers[] = {
      {"list \\l", [&](const std::string& n) { return Clean("lst", "\\l," + Quoted(n)); }},
      {"file \\l", [&](const std::string& n) { return Clean("fil", "\\l," + Quoted(n)); }},
      {"ptof source", [&](const std::string& n) { return Clean("misc", "\\ptof," + Quoted(n) + ",\"copy.bin\""); }},
      {"image \\l", [&](const std::string& n) { return Clean("pic", "\\l," + Quoted(n)); }},
      {"clipboard picture \\cb",
       [&](const std::string& n) {
         clipboard_.SetText("none");
         Clean("clip", "\\cb," + Quoted(n));
         return clipboard_.Picture().has_value();
       }},
      {"gfe",
       [&](const std::string& n) {
         Clean("misc", "\\gfe," + Quoted(n));
         return Value("ResultInt[0]") == "1";
       }},
      {"fexs",
       [&](const std::string& n) {
         Clean("", "\\fexs," + Quoted(n));
         return Value("ResultInt[0]") == "1";
       }},
      // Sounds, voices, ".b" files, rule pictures, layouts, fonts and names
      // reloaded from save records all come through this door.
      {"data files", [](const std::string& n) { return OpenDataStream(n) != nullptr; }},
      {"image loads (file imports allowed)",
       [](const std::string& n) { return OpenDataStream(n, TDataUse::Picture) != nullptr; }},
      // Loads, system data and its backup, save thumbnails.
      {"save folder files", [](const std::string& n) { return ReadWholeFileBeneath(n, TWholeFileKind::Save) != nullptr; }},
      {"save file exists", [](const std::string& n) { return SaveFileExists(InSaveFolder(n)); }},
      {"settings (config.txt)",
       [](const std::string& n) {
         // The pictures here are no settings text: a file that was reached
         // says so on standard error.
         TSystemData config;
         testing::internal::CaptureStderr();
         LoadConfigFile(config, n);
         return testing::internal::GetCapturedStderr().find("cannot be read as settings") != std::string::npos;
       }},
      {"gamepad settings (config_pad.txt)",
       [](const std::string& n) {
         TJoyToMouse joy(nullptr);
         return joy.LoadConfig(n);
       }},
  };
  MakeLayout();
  const auto outside = Snapshot(outside_.Path());
  for (const auto& [kind, read] : readers) {
    for (const TLayout& layout : kLayouts) {
      SCOPED_TRACE(std::string(kind) + ": " + layout.name);
      EXPECT_EQ(read(layout.name), layout.inside != nullptr);
    }
  }
  // "a\..\b" is "b", never ".." taken through the folder "a" leads to: out
  // of the game folder when "a" is a link that leaves it.
  fs::create_directories(outside_.Path() / "deep");
  fs::create_symlink(outside_.Path() / "deep", Game() / "lay" / "deep");
  Clean("misc", "\\gfe,\"lay\\\\deep\\\\..\\\\secret.bmp\"");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
  Clean("misc", "\\gfe,\"lay\\\\deep\\\\..\\\\real.bmp\"");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  fs::remove(Game() / "lay" / "deep");
  fs::remove(outside_.Path() / "deep");
  EXPECT_EQ(Snapshot(outside_.Path()), outside);
}

TEST_F(LinkConfinement, EveryWriterFollowsLinksOnlyWhileTheyStayInsideAndChangesNothingOutside) {
  using TWriter = std::function<bool(const std::string& name)>;
  TMemoryStream content;
  content.WriteBuffer("new bytes", 9);
  const std::pair<const char*, TWriter> writers[] = {
      {"list \\stf",
       [&](const std::string& n) {
         Clean("lst", "\\i");
         Run("\\a,\"line\"");
         return Clean("", "\\stf," + Quoted(n));
       }},
      {"ptof target", [&](const std::string& n) { return Clean("misc", "\\ptof,\"source.bin\"," + Quoted(n)); }},
      // "dat" and "sdat" saves, quick saves, the system data file and its backup.
      {"save folder files", [&](const std::string& n) { return ReplaceFileContents(n, content); }},
      {"\\dat,\\s", [&](const std::string& n) { return Changes(n, [&] { Clean("dat", "\\s," + Quoted(InSaveFolder(n))); }); }},
      {"\\sdat,\\s", [&](const std::string& n) { return Changes(n, [&] { Clean("sdat", "\\s," + Quoted(InSaveFolder(n))); }); }},
      {"settings and their backup", [](const std::string& n) { return SaveConfigFile(TSystemData{}, n); }},
      {"gamepad settings", [](const std::string& n) { return TPadMenu().Save(n); }},
  };
  Write("source.bin", "copied bytes");
  testing::internal::CaptureStderr();
  for (const auto& [kind, write] : writers) {
    for (const TLayout& layout : kLayouts) {
      // A save's name is a plain file name in the save folder.
      const bool plainOnly = std::string_view(kind).starts_with("\\");
      if (plainOnly && InSaveFolder(layout.name).find('\\') != std::string::npos) continue;
      SCOPED_TRACE(std::string(kind) + ": " + layout.name);
      MakeLayout();
      const auto outside = Snapshot(outside_.Path());
      const std::string before = layout.inside ? test::ReadBytes(Game() / layout.inside) : "";
      EXPECT_EQ(write(layout.name), layout.inside != nullptr);
      EXPECT_EQ(Snapshot(outside_.Path()), outside);
      if (layout.inside) {
        EXPECT_NE(test::ReadBytes(Game() / layout.inside), before);
      }
      // The links are links still.
      EXPECT_TRUE(fs::is_symlink(Game() / "lay" / "in_file.bmp"));
      EXPECT_TRUE(fs::is_symlink(Game() / "lay" / "out_file.bmp"));
    }
  }
  testing::internal::GetCapturedStderr();
}

// Players copy their saves and settings beside the originals under names of
// their own: every write of the engine keeps them, and removes only what a
// killed run of its own replacement left.
TEST_F(LinkConfinement, ThePlayersCopiesBesideSavesAndSettingsSurviveEveryWrite) {
  const char* suffixes[] = {"Backup", "copy01", "Save01", "v2copy", "OLD_01", "202401", "copy"};
  const std::pair<const char*, std::function<bool()>> writers[] = {
      {"SaveData/01.svd", [&] { return Clean("dat", "\\s,\"01.svd\""); }},
      {"SaveData/sys.dat", [&] { return Clean("sdat", "\\s,\"sys.dat\""); }},
      {"GameData/System/config.txt",
       [] { return SaveConfigFile(TSystemData{}, "GameData\\System\\config.txt"); }},
  };
  // What a killed run left is there before this run writes anything.
  auto killed = [](const fs::path& path) {
    return path.parent_path() / ("." + path.filename().string() + ".vel-tmp-Ab3xYz");
  };
  for (const auto& [file, write] : writers) {
    const fs::path path = Game() / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "FullScreen=0\r\n";
    for (const char* suffix : suffixes) std::ofstream(path.string() + "." + suffix) << "mine";
    std::ofstream(killed(path)) << "partial";
  }
  ForgetFolderListing();
  for (const auto& [file, write] : writers) {
    SCOPED_TRACE(file);
    const fs::path path = Game() / file;
    ASSERT_TRUE(write());
    ASSERT_TRUE(write());
    for (const char* suffix : suffixes) EXPECT_TRUE(fs::exists(path.string() + "." + suffix)) << suffix;
    EXPECT_FALSE(fs::exists(killed(path)));
  }
}

// The engine's own logs are written in place a line at a time: only into a
// plain file inside the game folder that has no other name, and a log that
// cannot be written is said once on standard error.
TEST_F(LinkConfinement, TheEnginesOwnLogsAreWrittenOnlyInside) {
  struct TLog {
    const char* file;
    std::function<void()> writeTwoLines;
    std::string lines; // what the two lines make
  };
  TVirtualJoysticks noPads;
  noPads.FailStart("none");
  const TLog logs[] = {
      {"ERRORLOG.txt",
       [] {
         ResetErrorLog();
         LogError("\\bogus;touch ~/pwned;#");
         LogError("second");
       },
       "[ERROR]:\\bogus;touch ~/pwned;#\r\n[ERROR]:second\r\n"},
      {"ksgx.debug",
       [] {
         SetKSGXDebugOption(kgoDebugMessage);
         ResetKSGXDebugLog();
         KSGXDebugLog("one");
         KSGXCheckResult(5, "two");
         SetKSGXDebugOption(kgoHaltOnError);
       },
       "debug#00001 ... one\r\ndebug#00002 ... two(Error Code(5))\r\n"},
      {"ksax.debug",
       [] {
         SetKSAXDebugOption(kaoDebugMessage);
         ResetKSAXDebugLog();
         KSAXDebugLog("one");
         KSAXDebugLog("two");
         SetKSAXDebugOption(kaoHaltOnError);
       },
       "debug#00001 ... one\r\ndebug#00002 ... two\r\n"},
      {"ksix.debug",
       [&] {
         TKSIXEX7 pads(noPads);
         pads.DebugOption = kioDebugMessage;
         pads.Initialize();
         pads.Initialize();
       },
       "debug#00001 ... joysticks unavailable: none\r\ndebug#00002 ... joysticks unavailable: none\r\n"},
  };
  struct TCase {
    const char* layout;
    std::function<void(const fs::path& file)> make;
    const char* inside; // where the lines land; nullptr: nowhere
  };
  const TCase cases[] = {
      {"a file", [](const fs::path&) {}, ""},
      {"a link inside", [](const fs::path& file) { fs::create_symlink("logs/into.txt", file); }, "logs/into.txt"},
      {"a link outside", [&](const fs::path& file) { fs::create_symlink(outside_.Path() / "secret.bmp", file); },
       nullptr},
      {"a dangling link outside",
       [&](const fs::path& file) { fs::create_symlink(outside_.Path() / "profile", file); }, nullptr},
      {"a hard link to a file outside",
       [&](const fs::path& file) { fs::create_hard_link(outside_.Path() / "secret.bmp", file); }, nullptr},
      {"a fifo", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, nullptr},
      {"a folder", [](const fs::path& file) { fs::create_directory(file); }, nullptr},
  };
  fs::create_directories(Game() / "logs");
  for (const TLog& log : logs) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(log.file) + ": " + c.layout);
      const fs::path file = Game() / log.file;
      fs::remove_all(file);
      fs::remove(Game() / "logs" / "into.txt");
      c.make(file);
      const auto outside = Snapshot(outside_.Path());
      testing::internal::CaptureStderr();
      log.writeTwoLines();
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(Snapshot(outside_.Path()), outside);
      const std::string notWritten = std::string(log.file) + " not written";
      if (c.inside) {
        EXPECT_EQ(test::ReadBytes(*c.inside ? Game() / c.inside : file), log.lines);
        EXPECT_EQ(said.find(notWritten), std::string::npos) << said;
      } else {
        EXPECT_NE(said.find(notWritten), std::string::npos) << said;
        EXPECT_EQ(said.find(notWritten), said.rfind(notWritten)) << "said once: " << said;
      }
    }
    fs::remove_all(Game() / log.file);
  }
  Errors();
}

// A save, a system data file or the system data at quit that cannot be
// written is said once on standard error; the script goes on as before.
TEST_F(LinkConfinement, AWriteOfTheSaveFolderThatFailsIsSaidOnce) {
  struct TCase {
    const char* layout;
    std::function<void(const fs::path& file)> make;
    const char* reason;
  };
  const std::string longName(300, 'n');
  const TCase cases[] = {
      {"a fifo", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "it is not a plain file"},
      {"a folder", [](const fs::path& file) { fs::create_directories(file); }, "it is not a plain file"},
      {"a name too long", [](const fs::path&) {}, "File name too long"},
  };
  for (const char* object : {"dat", "sdat"}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(object) + ": " + c.layout);
      const std::string name = std::string(c.layout) == "a name too long" ? longName : "one.svd";
      fs::create_directories(Game() / "SaveData");
      fs::remove_all(Game() / "SaveData" / "one.svd");
      c.make(Game() / "SaveData" / name);
      ForgetFolderListing();
      testing::internal::CaptureStderr();
      const bool clean = Clean(object, "\\s,\"" + name + "\"");
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_TRUE(clean);
      const std::string line = "vel: SaveData/" + name + " not written: " + c.reason + "\n";
      EXPECT_NE(said.find(line), std::string::npos) << said;
      EXPECT_EQ(said.find(line), said.rfind(line)) << said;
    }
  }
  fs::remove_all(Game() / "SaveData" / "SystemData.dat");
  fs::create_directories(Game() / "SaveData" / "SystemData.dat");
  testing::internal::CaptureStderr();
  host_.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vel: SaveData/SystemData.dat not written: it is not a plain file\n");
}

TEST_F(LinkConfinement, TheSaveFolderIsMadeAndUsedOnlyInside) {
  struct TCase {
    const char* layout;
    std::function<void()> make;
    bool usable;
  };
  const TCase cases[] = {
      {"a link inside", [&] { fs::create_directories(Game() / "saves"); fs::create_symlink("saves", Game() / "SaveData"); }, true},
      {"a link outside", [&] { fs::create_symlink(outside_.Path(), Game() / "SaveData"); }, false},
      {"a dangling link outside",
       [&] { fs::create_symlink(outside_.Path() / "missing", Game() / "SaveData"); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.layout);
    fs::remove_all(Game() / "SaveData");
    fs::remove_all(Game() / "saves");
    c.make();
    ForgetFolderListing();
    const auto outside = Snapshot(outside_.Path());
    testing::internal::CaptureStderr();
    // The game still starts; its saves are refused.
    EXPECT_TRUE(SaveDirectoryReady("SaveData\\"));
    Clean("dat", "\\s,\"one.svd\"");
    Clean("sdat", "\\s,\"system.dat\"");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("not written: a symbolic link there leads out of the game folder") != std::string::npos,
              !c.usable);
    EXPECT_EQ(SaveFileExists("system.dat"), c.usable);
    EXPECT_EQ(SaveFileExists("one.svd"), c.usable);
    EXPECT_EQ(DeleteSaveFile("one.svd"), c.usable);
    EXPECT_FALSE(DeleteSaveFile("secret.bmp"));
    EXPECT_EQ(Snapshot(outside_.Path()), outside);
  }
}

} // namespace
} // namespace vel
