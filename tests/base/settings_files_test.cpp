/*
 * Checks how the settings record is read from Game.dat, config.txt and voice text, how it is
 * written back into config.txt, and how it is saved and loaded as a file. The readers parse
 * Key=Value lines into TSystemData and hold values to fixed ranges. WriteConfig merges the record
 * into the file's existing text. The file tests run in a temporary folder that the fixture makes
 * current, and they cover backups, leftover temporaries, permissions, links, damaged files and
 * refused saves. The last test loads the shipped files either from a pack or from loose files.
 */
#include "base/budget.h"
#include "base/data_access.h"
#include "base/settings_files.h"
#include "base/stream.h"
#include "support/pack_builder.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <span>

namespace vel {
namespace {

namespace fs = std::filesystem;

// Wraps the characters as the stream's contents, ready for a reader to parse from the start.
TMemoryStream Text(std::string_view text) { return TMemoryStream(text.data(), text.size()); }

// Gives all of the stream's bytes as text, whatever its position.
std::string TextOf(const TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Bytes().data()), stream.Bytes().size());
}

// Gives the text WriteConfig leaves in a stream that starts out holding before, the old file; with
// before left empty, the result is a fresh file.
std::string Written(const TSystemData& config, std::string_view before = {}) {
  TMemoryStream stream = Text(before);
  WriteConfig(config, &stream);
  return TextOf(stream);
}

// The record's own defaults differ from those the readers set. A null stream leaves them alone,
// while even an empty stream makes ReadConfig and ReadGameDat apply their own defaults, such as
// MessageSpeed 10 becoming 20.
TEST(SettingsRecord, StartsWithTheRecordDefaultsThatTheReadersReplaceWithTheirOwn) {
  TSystemData config;
  EXPECT_EQ(config.GameTitle, "UnTitled");
  EXPECT_EQ(config.ThumWidth, 96);
  EXPECT_EQ(config.MessageSpeed, 10);
  EXPECT_EQ(config.AutoPlayClickTime, 2000);
  EXPECT_EQ(config.Font[3].AA, 0);
  EXPECT_EQ(config.ActorVolume[31], 255);

  ReadConfig(config, nullptr);
  ReadGameDat(config, nullptr);
  EXPECT_EQ(config.MessageSpeed, 10) << "an absent stream changes nothing";

  TMemoryStream empty;
  ReadConfig(config, &empty);
  EXPECT_EQ(config.MessageSpeed, 20);
  EXPECT_EQ(config.AutoPlayClickTime, 3000);
  EXPECT_EQ(config.Font[3].AA, 1);
  EXPECT_EQ(config.StreamLength, 131072);

  // Rewound so that ReadGameDat starts at the beginning; the stream holds no bytes, so only the
  // reader's defaults apply.
  empty.SetPosition(0);
  ReadGameDat(config, &empty);
  EXPECT_EQ(config.GameTitle, "");
  EXPECT_EQ(config.ThumWidth, 128);
  EXPECT_EQ(config.ThumHeight, 96);
  EXPECT_EQ(config.QuickSaveCount, 8);
  EXPECT_EQ(config.CodeKey, 46203);
  EXPECT_EQ(config.MulBGMVolume, 256);
  EXPECT_FALSE(config.ConfigStartupSkip);
  EXPECT_TRUE(config.ConfigSoundTab);
  EXPECT_TRUE(config.ConfigSurfaceMemory);
  EXPECT_FALSE(config.ConfigForceWindowMode);
}

// Keys match regardless of case, a $ prefix reads hex, and a value that is no number keeps the
// reader's default.
TEST(GameDat, ReadsNumbersFlagsAndLibrarySlots) {
  TMemoryStream stream = Text("GameTitle=Demo\r\n"
                              "ScreenWidth=abc\r\n"
                              "ScreenHeight=$1E0\r\n"
                              "CodeKey=$7FEDCBA98\r\n"
                              "MinimizeSystemStop=4294967297\r\n"
                              "configsoundtab=false\r\n"
                              "ConfigStartupSkip=TRUE\r\n"
                              "ConfigMovie=yes\r\n"
                              "DLLObject[3]= plug.dll , TMyObject // note\r\n"
                              "DLLObject[4]=only.dll\r\n");
  TSystemData config;
  ReadGameDat(config, &stream);
  EXPECT_EQ(config.GameTitle, "Demo");
  // abc is no number, so the reader's default width of 800 stays.
  EXPECT_EQ(config.ScreenWidth, 800);
  EXPECT_EQ(config.ScreenHeight, 480);
  // 0x7FEDCBA98 needs more than 24 bits; only its low 24 bits, 0xDCBA98, are kept.
  EXPECT_EQ(config.CodeKey, 0xDCBA98);
  // 4294967297 is 2^32 + 1, which wraps to 1 in 32 bits.
  EXPECT_EQ(config.MinimizeSystemStop, 1);
  // The lowercase key still sets ConfigSoundTab, and TRUE and yes both read as true.
  EXPECT_FALSE(config.ConfigSoundTab);
  EXPECT_TRUE(config.ConfigStartupSkip);
  EXPECT_TRUE(config.ConfigMovie);
  // A DLLObject[n] value is split at the comma into name and class, each trimmed, with the //
  // comment dropped. Without a comma the class is empty, and slots not named stay empty.
  EXPECT_EQ(config.DLLObjectName[3], "plug.dll");
  EXPECT_EQ(config.DLLObjectClass[3], "TMyObject");
  EXPECT_EQ(config.DLLObjectName[4], "only.dll");
  EXPECT_EQ(config.DLLObjectClass[4], "");
  EXPECT_EQ(config.DLLObjectName[0], "");
}

// A thumbnail is never larger than the screen the game asks for (held to the
// largest screen, a side of 0 meaning the default screen), nor below 0.
TEST(GameDat, ThumbnailSidesAreHeldToTheScreen) {
  // Sides are given as text so that empty values can be written. For 640,480, a width of -5 is
  // raised to 0 and a height of 700 is lowered to 480. A screen width of 99999 gives a 4096 by
  // 4096 thumbnail, and empty thumbnail values keep the reader's 128 by 96.
  const struct {
    const char* screen; // "width,height"
    const char* thumbnail;
    int32_t width, height;
  } cases[] = {
      {"800,600", "16384,16384", 800, 600},  {"800,600", "160,120", 160, 120},
      {"640,480", "-5,700", 0, 480},         {"0,0", "1000,1000", 800, 600},
      {"99999,-1", "16384,16384", 4096, 4096}, {"1024,768", ",", 128, 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + c.thumbnail);
    const std::string screen = c.screen, thumbnail = c.thumbnail;
    // s and t are the comma positions; the text after each comma is the height, which is empty in
    // the "," case.
    const size_t s = screen.find(','), t = thumbnail.find(',');
    TMemoryStream stream = Text("ScreenWidth=" + screen.substr(0, s) + "\r\nScreenHeight=" + screen.substr(s + 1) +
                                "\r\nThumWidth=" + thumbnail.substr(0, t) + "\r\nThumHeight=" + thumbnail.substr(t + 1) +
                                "\r\n");
    TSystemData config;
    ReadGameDat(config, &stream);
    EXPECT_EQ(config.ThumWidth, c.width);
    EXPECT_EQ(config.ThumHeight, c.height);
  }
}

// none stands for empty text. Other names are kept with their spaces, unlike the trimmed DLLObject
// values. A FPSLimit that is no number keeps 40.
TEST(ConfigTxt, ReadsNoneAsEmptyAndHexNumbers) {
  TMemoryStream stream = Text("Font[2].Name=none\r\n"
                              "Font[1].Name=  Face \r\n"
                              "Font[2].StyleColor=$FF8000\r\n"
                              "TCPProxyHost=none\r\n"
                              "TCPUserName=user\r\n"
                              "ActorVolume[3]=100\r\n"
                              "ActorMute[31]=1\r\n"
                              "FPSLimit=fast\r\n");
  TSystemData config;
  // Set beforehand so that none is seen to clear a value rather than merely leave it empty.
  config.Font[2].Name = "old";
  ReadConfig(config, &stream);
  EXPECT_EQ(config.Font[2].Name, "");
  EXPECT_EQ(config.Font[1].Name, "  Face ");
  EXPECT_EQ(config.Font[2].StyleColor, 0xFF8000);
  EXPECT_EQ(config.TCPProxyHost, "");
  EXPECT_EQ(config.TCPUserName, "user");
  EXPECT_EQ(config.ActorVolume[3], 100);
  // Actors not listed keep the volume 255.
  EXPECT_EQ(config.ActorVolume[2], 255);
  EXPECT_EQ(config.ActorMute[31], 1);
  EXPECT_EQ(config.FPSLimit, 40);
}

// Values out of range, from a hand edit or a truncated line, are held to the
// ranges the configuration command's setters keep.
TEST(ConfigTxt, ValuesAreHeldToTheSettersRanges) {
  // Each line lies out of range on one side, except SEVolume=128, which shows that a value inside
  // its range is kept as read.
  TMemoryStream stream = Text("BGMVolume=-5\r\n"
                              "FPSLimit=3\r\n"
                              "StreamLength=1\r\n"
                              "MessageAlpha=999\r\n"
                              "AutoPlayClickTime=-1\r\n"
                              "FullScreen=2\r\n"
                              "Font[1].AA=9\r\n"
                              "Font[2].Style=-3\r\n"
                              "Font[3].StyleColor=$1FFFFFF\r\n"
                              "ActorVolume[2]=300\r\n"
                              "ActorMute[1]=-1\r\n"
                              "SEVolume=128\r\n");
  TSystemData config;
  ReadConfig(config, &stream);
  // The values are copied after the reader has run, so each case pairs a key with what was read
  // and the bound it should meet.
  const struct {
    const char* key;
    int32_t read;
    int32_t held;
  } cases[] = {
      {"BGMVolume", config.BGMVolume, 0},
      {"FPSLimit", config.FPSLimit, 10},
      {"StreamLength", config.StreamLength, 16384},
      {"MessageAlpha", config.MessageAlpha, 255},
      {"AutoPlayClickTime", config.AutoPlayClickTime, 0},
      {"FullScreen", config.FullScreen, 1},
      {"Font[1].AA", config.Font[1].AA, 2},
      {"Font[2].Style", config.Font[2].Style, 0},
      {"Font[3].StyleColor", config.Font[3].StyleColor, 0xFFFFFF},
      {"ActorVolume[2]", config.ActorVolume[2], 255},
      {"ActorMute[1]", config.ActorMute[1], 0},
      {"SEVolume", config.SEVolume, 128},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read, c.held) << c.key;
}

// WriteConfig rewrites known keys in place, keeps unknown lines in their order, and adds the keys
// the file lacks after them. Actor lines holding the default volume 255 or mute 0 are dropped,
// whatever the case of the key.
TEST(ConfigTxt, WriteKeepsForeignLinesAndRemovesDefaultActorLines) {
  TSystemData config;
  config.FullScreen = 1;
  config.ActorVolume[3] = 255;
  config.ActorVolume[4] = 120;
  config.ActorMute[5] = 0;
  config.Font[2].StyleColor = 0xFF8000;
  config.TCPUserName = "me";
  // The value holds a line break; only pw is written, so the text after the break cannot become a
  // FullScreen line.
  config.TCPPassWord = "pw\r\nFullScreen=9";
  const std::string text = Written(config, "; player settings\r\n"
                                           "FullScreen=0\r\n"
                                           "UnknownKey=7\r\n"
                                           "ActorVolume[3]=100\r\n"
                                           "actorvolume[3]=90\r\n"
                                           "ActorMute[5]=1\r\n"
                                           "// end\r\n");
  // rfind from position 0 matches only at the start, so the file must begin with its old lines in
  // order, with FullScreen updated and the dropped actor lines gone.
  EXPECT_EQ(text.rfind("; player settings\r\nFullScreen=1\r\nUnknownKey=7\r\n// end\r\n", 0), 0u) << text;
  EXPECT_EQ(text.find("ActorVolume[3]"), std::string::npos);
  EXPECT_EQ(text.find("actorvolume[3]"), std::string::npos);
  EXPECT_EQ(text.find("ActorMute"), std::string::npos);
  EXPECT_NE(text.find("\r\nActorVolume[4]=120\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nFont[2].StyleColor=$FF8000\r\n"), std::string::npos);
  // An empty font name is written as none, the word the reader turns back into empty text.
  EXPECT_NE(text.find("\r\nFont[0].Name=none\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nTCPProxyHost=none\r\nTCPUserName=me\r\nTCPPassWord=pw\r\n"), std::string::npos);
  EXPECT_EQ(text.find("FullScreen=9"), std::string::npos);

  // What is written reads back as the same settings.
  TSystemData back;
  TMemoryStream stream = Text(text);
  ReadConfig(back, &stream);
  EXPECT_EQ(back.Font[2].StyleColor, 0xFF8000);
  EXPECT_EQ(back.ActorVolume[3], 255);
  // Writing the record read back as a fresh file gives the same text as writing the first record,
  // so no setting is lost on the way.
  EXPECT_EQ(Written(back), Written(config));
}

// With no old text, every key is written in the order of the writer's table, from FullScreen down
// to TCPPassWord.
TEST(ConfigTxt, AFreshFileListsTheKeysInTableOrder) {
  const std::string text = Written(TSystemData{});
  EXPECT_EQ(text.rfind("FullScreen=0\r\nSurfaceMemory=0\r\nColorMode=1\r\nUseGamePad=0\r\nFPSLimit=40\r\n", 0), 0u);
  EXPECT_NE(text.find("Font[7].StyleColor=$000000\r\nBGMVolume=255\r\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("TCPPassWord=none\r\n"));
}

// ReadVoiceData clears every actor list before filling the ones the text names, so act[2], absent
// from the text, ends empty. Names are split at commas and trimmed, and the // comment is dropped.
TEST(VoiceData, EachActorListIsReplacedBySplitNames) {
  TSystemData config;
  config.ActorNames[1] = {"stale"};
  config.ActorNames[2] = {"gone"};
  TMemoryStream stream = Text("act[0]= Alice , Bob // aside\r\nact[1]=Carol\r\n");
  ReadVoiceData(config, &stream);
  EXPECT_EQ(config.ActorNames[0], (std::vector<std::string>{"Alice", "Bob"}));
  EXPECT_EQ(config.ActorNames[1], std::vector<std::string>{"Carol"});
  EXPECT_TRUE(config.ActorNames[2].empty());
}

// The settings of a game folder, the current folder.
class ConfigFile : public testing::Test {
protected:
  // The name as the game gives it, with backslashes, relative to the folder the fixture makes
  // current.
  std::string FileName() const { return "GameData\\System\\config.txt"; }
  // The file as standard error names it: the path on this system.
  std::string FilePath() const { return "GameData/System/config.txt"; }
  test::TTempDir dir;
  // Declared after dir, so it is built once the folder exists. Members are destroyed in reverse
  // order, so it leaves the folder before dir is destroyed.
  test::TInFolder inFolder{dir.Path()};
};

// Saving creates GameData/System as needed. With no old file there is nothing to back up, so no
// .bak appears.
TEST_F(ConfigFile, SavingMakesTheFolderAndLoadingReadsItBack) {
  TSystemData config;
  config.MessageSpeed = 33;
  ASSERT_TRUE(SaveConfigFile(config, FileName()));
  EXPECT_FALSE(fs::exists(dir.Path() / "GameData/System/config.txt.bak"));

  TSystemData back;
  LoadConfigFile(back, FileName());
  EXPECT_EQ(back.MessageSpeed, 33);

  // A missing file leaves the record's own defaults, not the reader's, so MessageSpeed stays 10.
  TSystemData untouched;
  LoadConfigFile(untouched, "missing.txt");
  EXPECT_EQ(untouched.MessageSpeed, 10);
}

// The old file is found under another case of its path and rewritten under its own name. The
// backup takes the requested file name plus .bak. Only these two names remain afterwards, so no
// temporary from the save is left.
TEST_F(ConfigFile, SavingKeepsThePreviousFileAsBakAndLeavesNoTemporaryFile) {
  const std::string before = "Custom=1\r\nFullScreen=0\r\n";
  dir.Write("gamedata/system/Config.TXT", before);
  TSystemData config;
  config.FullScreen = 1;
  ASSERT_TRUE(SaveConfigFile(config, FileName()));

  const std::string after = dir.Read("gamedata/system/Config.TXT");
  EXPECT_EQ(after.rfind("Custom=1\r\nFullScreen=1\r\n", 0), 0u);
  EXPECT_EQ(dir.Read("gamedata/system/config.txt.bak"), before);

  // A second save backs up the text the first save wrote, not the original.
  ASSERT_TRUE(SaveConfigFile(config, FileName()));
  EXPECT_EQ(dir.Read("gamedata/system/config.txt.bak"), after);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path() / "gamedata/system"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Config.TXT", "config.txt.bak"}));
}

// A save that would write what the file and its backup hold already leaves
// both as they are (the same files, not copies put in their place); one
// change writes both again.
TEST_F(ConfigFile, SavingTheSettingsTheFilesHoldAlreadyWritesNothing) {
  TSystemData config;
  // Two saves leave both the file and its backup holding what the next save would write.
  ASSERT_TRUE(SaveConfigFile(config, FileName()));
  ASSERT_TRUE(SaveConfigFile(config, FileName()));
  // Gives the inode number of a file in the settings folder; the same number means the file was
  // left in place rather than replaced.
  const auto inode = [&](const char* name) {
    struct stat status {};
    EXPECT_EQ(::stat((dir.Path() / "GameData/System" / name).c_str(), &status), 0) << name;
    return status.st_ino;
  };
  const ino_t file = inode("config.txt");
  const ino_t backup = inode("config.txt.bak");
  ASSERT_TRUE(SaveConfigFile(config, FileName()));
  EXPECT_EQ(inode("config.txt"), file);
  EXPECT_EQ(inode("config.txt.bak"), backup);

  const std::string before = dir.Read("GameData/System/config.txt");
  config.MessageSpeed = 33;
  ASSERT_TRUE(SaveConfigFile(config, FileName()));
  // A changed setting gives a new file with a new inode, and the backup takes the text the file
  // held before.
  EXPECT_NE(inode("config.txt"), file);
  EXPECT_EQ(dir.Read("GameData/System/config.txt.bak"), before);
}

// Hidden files named after the settings file or its backup, followed by .vel-tmp- and a suffix,
// are removed by the next save. config.txt.backup only begins like the backup's name, and it is
// kept.
TEST_F(ConfigFile, SavingRemovesTheTemporariesOfAKilledRun) {
  dir.Write("GameData/System/config.txt", "FullScreen=0\r\n");
  dir.Write("GameData/System/.config.txt.vel-tmp-H50Lzc", "FullScreen=");
  dir.Write("GameData/System/.config.txt.bak.vel-tmp-Q7rTz2", "FullScreen=");
  dir.Write("GameData/System/config.txt.backup", "FullScreen=0\r\n");
  ASSERT_TRUE(SaveConfigFile(TSystemData{}, FileName()));
  EXPECT_FALSE(fs::exists(dir.Path() / "GameData/System/.config.txt.vel-tmp-H50Lzc"));
  EXPECT_FALSE(fs::exists(dir.Path() / "GameData/System/.config.txt.bak.vel-tmp-Q7rTz2"));
  EXPECT_TRUE(fs::exists(dir.Path() / "GameData/System/config.txt.backup"));
}

TEST_F(ConfigFile, APrivateFileStaysPrivateAndSoDoesItsBackup) {
  // Read and write for the owner only; across two saves, these bits stay on the file and are given
  // to the backup.
  const fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
  dir.Write("GameData/System/config.txt", "FullScreen=0\r\n");
  fs::permissions(dir.Path() / "GameData/System/config.txt", kPrivate);
  for (int save = 0; save < 2; ++save) {
    ASSERT_TRUE(SaveConfigFile(TSystemData{}, FileName()));
    EXPECT_EQ(fs::status(dir.Path() / "GameData/System/config.txt").permissions(), kPrivate);
    EXPECT_EQ(fs::status(dir.Path() / "GameData/System/config.txt.bak").permissions(), kPrivate);
  }
}

TEST_F(ConfigFile, AnUnreadableFileIsNeitherReplacedNorBackedUp) {
  // A folder at the file's path cannot be read as the file, so the save returns false, leaves the
  // folder, and makes no backup.
  fs::create_directories(dir.Path() / "GameData/System/config.txt");
  EXPECT_FALSE(SaveConfigFile(TSystemData{}, FileName()));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "GameData/System/config.txt"));
  EXPECT_FALSE(fs::exists(dir.Path() / "GameData/System/config.txt.bak"));
}

// The settings that could not go into an unreadable file are said to be lost,
// once in a run.
TEST_F(ConfigFile, SettingsNotSavedInAnUnreadableFileAreSaidOnce) {
  // The threadsafe style reruns the program for the child, and EXPECT_EXIT checks its exit code
  // and standard error. The anchored pattern allows exactly one message, though both saves fail.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fs::create_directories(dir.Path() / "GameData/System/config.txt");
  EXPECT_EXIT(
      {
        TSystemData config;
        config.MessageSpeed = 33;
        SaveConfigFile(config, FileName());
        SaveConfigFile(config, FileName());
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^vel: " + FilePath() + " cannot be read, so changed settings are not saved in it\n$");
}

// When the data budget cannot hold the lines of the file, the settings are
// not saved, and the file keeps its lines; no backup is made of it.
TEST_F(ConfigFile, ASaveTheDataBudgetRefusesLeavesTheFileAsItWas) {
  std::string before = "FullScreen=0\r\n";
  // Two hundred short foreign lines give the file many lines for its byte count.
  for (int i = 0; i < 200; ++i) before += "Foreign" + std::to_string(i) + "=1\r\n";
  dir.Write("GameData/System/config.txt", before);
  TSystemData config;
  config.FullScreen = 1;
  // Room for the file's bytes, not for a string per line.
  SetBudgetLimit(TBudgetKind::DataBytes, BudgetInUse(TBudgetKind::DataBytes) + 2 * int64_t(before.size()));
  const bool saved = SaveConfigFile(config, FileName());
  // The limit is put back straight after the save, so later tests run with the usual budget
  // whatever the checks below find.
  SetBudgetLimit(TBudgetKind::DataBytes, kDataBudgetBytes);
  EXPECT_FALSE(saved);
  EXPECT_EQ(dir.Read("GameData/System/config.txt"), before);
  EXPECT_FALSE(fs::exists(dir.Path() / "GameData/System/config.txt.bak"));
}

// When the backup cannot be made, the save returns false and the file keeps its text.
TEST_F(ConfigFile, AFailedBackupLeavesTheFileAsItWas) {
  const std::string before = "FullScreen=0\r\n";
  dir.Write("GameData/System/config.txt", before);
  fs::create_directories(dir.Path() / "GameData/System/config.txt.bak"); // cannot be replaced by a file
  TSystemData config;
  config.FullScreen = 1;
  EXPECT_FALSE(SaveConfigFile(config, FileName()));
  EXPECT_EQ(dir.Read("GameData/System/config.txt"), before);
}

// config.txt is a relative link into settings/. The save writes through to the target and leaves
// the link a link, and the backup beside the link holds the target's old text.
TEST_F(ConfigFile, ALinkedFileIsWrittenThroughTheLink) {
  const std::string before = "FullScreen=0\r\n";
  dir.Write("settings/shared.txt", before);
  fs::create_directories(dir.Path() / "GameData/System");
  fs::create_symlink("../../settings/shared.txt", dir.Path() / "GameData/System/config.txt");
  TSystemData config;
  config.FullScreen = 1;
  ASSERT_TRUE(SaveConfigFile(config, FileName()));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "GameData/System/config.txt"));
  EXPECT_EQ(dir.Read("settings/shared.txt").rfind("FullScreen=1\r\n", 0), 0u);
  EXPECT_EQ(dir.Read("GameData/System/config.txt.bak"), before);
}

// Damage that is not settings text: the backup is read instead, the damaged
// file never becomes the backup, and the next write replaces it.
TEST_F(ConfigFile, ADamagedFileFallsBackToItsBackupAndNeverReplacesIt) {
  std::string random(2000, '\0');
  uint32_t seed = 47;
  // A linear congruential step per byte, keeping high bits by >> 23, gives the same 2000 bytes on
  // every run.
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 23);
  // Three kinds of binary damage: noise, 512 zero bytes, and settings text broken by a control
  // byte. Two plain texts follow that still hold no known key.
  const std::string binary[] = {random, std::string(512, '\0'), "FullScreen=1\r\nMessage\x01Speed=5\r\n"};
  const std::string notSettings[] = {"\\l,\"pic.png\"\r\n\\p\r\n", "Colour=blue\r\nShape=round\r\n"};
  const std::string backup = "MessageSpeed=33\r\nCustom=1\r\n";
  for (const auto& damaged : {std::span<const std::string>(binary), std::span<const std::string>(notSettings)}) {
    for (const std::string& text : damaged) {
      // Only the first 16 bytes name the case, since the rest may be long or binary.
      SCOPED_TRACE(text.substr(0, 16));
      dir.Write("GameData/System/config.txt", text);
      dir.Write("GameData/System/config.txt.bak", backup);
      TSystemData config;
      testing::internal::CaptureStderr();
      LoadConfigFile(config, FileName());
      const std::string said = testing::internal::GetCapturedStderr();
      // 33 comes only from the backup, so the backup was read in place of the damaged file.
      EXPECT_EQ(config.MessageSpeed, 33);
      EXPECT_EQ(said, "vel: " + FilePath() + " cannot be read as settings; using " + FilePath() + ".bak\n");

      config.FullScreen = 1;
      ASSERT_TRUE(SaveConfigFile(config, FileName()));
      // The damaged file does not become the backup. The new file starts with the backup's lines,
      // which the record was read from, followed by the keys they lacked.
      EXPECT_EQ(dir.Read("GameData/System/config.txt.bak"), backup);
      const std::string written = dir.Read("GameData/System/config.txt");
      EXPECT_EQ(written.rfind("MessageSpeed=33\r\nCustom=1\r\nFullScreen=1\r\n", 0), 0u) << written;

      // Sound again, the file is the next backup.
      ASSERT_TRUE(SaveConfigFile(config, FileName()));
      EXPECT_EQ(dir.Read("GameData/System/config.txt.bak"), written);
    }
  }
}

TEST_F(ConfigFile, ADamagedFileWithoutAGoodBackupLeavesTheRecordAsItWas) {
  // The run is made once with no backup and once with a binary backup. The nine bytes are counted
  // out because the literal holds NUL bytes, where a C string length would stop.
  for (const char* backup : {static_cast<const char*>(nullptr), "\x7F" "ELF\x02\x01\x01\0\0"}) {
    fs::remove_all(dir.Path() / "GameData");
    // The count of 4 is needed because the text is all NUL bytes.
    dir.Write("GameData/System/config.txt", std::string("\0\0\0\0", 4));
    if (backup) dir.Write("GameData/System/config.txt.bak", std::string(backup, 9));
    TSystemData config;
    testing::internal::CaptureStderr();
    LoadConfigFile(config, FileName());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vel: " + FilePath() + " cannot be read as settings; using the default settings\n");
    // Neither file is used, so the record keeps its own default of 10, not the reader's 20.
    EXPECT_EQ(config.MessageSpeed, 10);
    ASSERT_TRUE(SaveConfigFile(config, FileName()));
    EXPECT_EQ(dir.Read("GameData/System/config.txt").rfind("FullScreen=0\r\n", 0), 0u);
    // A fresh file is written, and the damaged file is not made the backup, so a .bak exists only
    // where one was there already.
    EXPECT_EQ(fs::exists(dir.Path() / "GameData/System/config.txt.bak"), backup != nullptr);
  }
}

// Files a player may have edited by hand are read as they are, quietly, and
// kept as the backup.
TEST_F(ConfigFile, HandEditedFilesAreSettings) {
  // All of these count as settings: LF-only line ends, comments, blank and tab-led lines,
  // lowercase and repeated keys, stray text beside a known key, a leading UTF-8 byte order mark, a
  // trailing 0x1A byte, non-ASCII bytes in a font name, and empty or blank files. Where no
  // MessageSpeed line exists, the reader's default of 20 is expected.
  const std::pair<std::string, int32_t> cases[] = {
      {"MessageSpeed=33\n", 33},
      {"; my settings\r\n\r\n\tmessagespeed=33\r\nmessagespeed=33\r\n", 33},
      {"Note to self\r\nMessageSpeed=33\r\nColour=blue\r\n", 33},
      {"\xEF\xBB\xBF" "FPSLimit=60\r\nMessageSpeed=33\r\n", 33},
      {"MessageSpeed=33\r\n\x1A", 33},
      {"FullScreen=0\r\nFont[0].Name=\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E\r\n", 20},
      {"", 20},
      {" \r\n\t\r\n", 20},
  };
  for (const auto& [text, speed] : cases) {
    SCOPED_TRACE(text);
    fs::remove_all(dir.Path() / "GameData");
    dir.Write("GameData/System/config.txt", text);
    TSystemData config;
    testing::internal::CaptureStderr();
    LoadConfigFile(config, FileName());
    // Nothing is written to standard error for any of them.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(config.MessageSpeed, speed);
    ASSERT_TRUE(SaveConfigFile(config, FileName()));
    // The file as it was, byte for byte, becomes the backup.
    EXPECT_EQ(dir.Read("GameData/System/config.txt.bak"), text);
  }
}

using test::TInFolder;

// The shipped Game.dat and Config.txt come from a pack in GameData or from loose files under
// system/etc. The player's config.txt is loaded over the Game.dat values, while the shipped
// Config.txt only fills a separate record of defaults.
TEST(GameSettings, LoadFromPacksOrLooseFilesWithBothSetsOfDefaults) {
  const std::map<std::string, std::string> shipped = {
      {"System\\etc\\Game.dat", "GameTitle=Demo\r\nThumWidth=160\r\n"},
      {"System\\etc\\Config.txt", "MessageSpeed=15\r\n"},
  };
  for (const bool packed : {true, false}) {
    SCOPED_TRACE(packed ? "packed" : "loose");
    test::TTempDir dir;
    if (packed) {
      test::BuildPack(dir.Path() / "GameData", 0, shipped);
    } else {
      // The loose copy takes the name after the last backslash, so Game.dat lands in system/etc.
      for (const auto& [name, bytes] : shipped) dir.Write("system/etc/" + name.substr(name.rfind('\\') + 1), bytes);
    }
    dir.Write("GameData/System/config.txt", "FullScreen=1\r\n");
    TInFolder inFolder(dir.Path());
    // OpenPacks returns true only when it finds the pack; with loose files it returns false, and
    // OpenDataStream reads the folder instead.
    EXPECT_EQ(OpenPacks("GameData\\", ""), packed);

    TSystemData live, defaults;
    ReadGameDat(live, OpenDataStream("System\\etc\\Game.dat").get());
    ReadConfig(defaults, OpenDataStream("System\\etc\\Config.txt").get());
    LoadConfigFile(live, "GameData\\System\\config.txt");
    ClosePacks();

    EXPECT_EQ(live.GameTitle, "Demo");
    EXPECT_EQ(live.ThumWidth, 160);
    EXPECT_EQ(live.ThumHeight, 96);
    EXPECT_EQ(live.FullScreen, 1);
    // The player's file has no MessageSpeed, so the reader's default of 20 applies rather than the
    // shipped 15, which only the defaults record gets.
    EXPECT_EQ(live.MessageSpeed, 20);
    EXPECT_EQ(defaults.MessageSpeed, 15);
    EXPECT_EQ(defaults.AutoPlayClickTime, 3000);
    // ReadConfig leaves the Game.dat keys alone, so the defaults record keeps the record's own
    // title and thumbnail width.
    EXPECT_EQ(defaults.GameTitle, "UnTitled");
    EXPECT_EQ(defaults.ThumWidth, 96);
  }
}

} // namespace
} // namespace vel
