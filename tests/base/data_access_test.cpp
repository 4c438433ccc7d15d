#include "base/data_access.h"
#include "base/budget.h"
#include "base/error_log.h"
#include "base/hash_file_pack.h"
#include "platform/optical_media.h"
#include "platform/sjis.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vel {
namespace {

namespace fs = std::filesystem;

TEST(NormalizePath, FoldsSeparatorsAndParentFolders) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"/a\\\\b\\..\\c.txt", "a\\c.txt"},
      {"..\\x", "..\\x"},
      {"a//b", "a\\b"},
      {"\\\\\\Sys/Etc\\Config.TXT", "Sys\\Etc\\Config.TXT"},
      {"a\\..\\..\\b", "..\\b"},
      {"a\\b\\..\\..\\c", "c"},
      {"a\\b\\..\\", "a\\"},
      {"..\\..\\a\\..\\b", "..\\..\\b"},
      {Sjis("表") + "\\\\" + Sjis("表") + "/x", Sjis("表") + "\\" + Sjis("表") + "\\x"},
      {"", ""},
      // "." and empty components name no folder: a ".." after them folds the
      // folder before them, or keeps its climb.
      {".\\..\\x", "..\\x"},
      {"./../x", "..\\x"},
      {"a\\.\\..\\x", "x"},
      {"a\\.\\..\\..\\x", "..\\x"},
      {"a//../x", "x"},
      // Without a "..", "." and empty components are dropped all the same.
      {".\\bg\\dawn.png", "bg\\dawn.png"},
      {"bg\\.\\dawn.png", "bg\\dawn.png"},
      {"bg/./././dawn.png", "bg\\dawn.png"},
      {"bg\\.", "bg"},
      {"bg\\.\\", "bg\\"},
      {".", ""},
      // A separator inside quotes or brackets separates nothing.
      {"\"a\\.\\b\"\\.\\c", "\"a\\.\\b\"\\c"},
      {"[a\\..]\\..\\c", "c"},
      // A drive is never folded away.
      {"C:\\..\\x", "C:\\..\\x"},
      {"a\\c:\\..\\x", "a\\c:\\..\\x"},
      // The second byte of a two-byte character is no separator: "表.." is a folder.
      {Sjis("表") + "..\\x", Sjis("表") + "..\\x"},
      {Sjis("表") + "..\\..\\x", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
}

// Runs each test in a fresh game folder with no packs and no hooks.
class DataAccess : public testing::Test {
protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(game_.Path());
    ClosePacks();
    SetMountsFile(game_.Path() / "no-mounts");
  }
  void TearDown() override {
    ClosePacks();
    SetExistsHook(nullptr);
    SetOpenHook(nullptr);
    SetPackErrorHook(nullptr);
    SetBudgetLimit(TBudgetKind::DataBytes, kDataBudgetBytes);
    SetMountsFile("/proc/self/mounts");
    fs::current_path(previous_);
  }

  std::string Read(std::string_view name) {
    auto stream = OpenDataStream(name);
    if (!stream) return "<none>";
    return std::string(stream->Bytes().begin(), stream->Bytes().end());
  }

  fs::path GameData() const { return game_.Path() / "GameData"; }

  test::TTempDir game_;
  fs::path previous_;
};

TEST_F(DataAccess, HigherPacksWinAndAnyPackBeatsALooseFile) {
  test::BuildPack(GameData(), 3, {{"x.txt", "from 3"}, {"only3.txt", "three"}, {"loose.txt", "packed"}});
  test::BuildPack(GameData(), 7, {{"x.txt", "from 7"}, {"script.s", "@@top"}});
  game_.Write("loose.txt", "loose");
  game_.Write("free.txt", "free");
  game_.Write("free.s", "@@x");
  ASSERT_TRUE(OpenPacks("GameData\\", ""));
  EXPECT_TRUE(PackExists(3));
  EXPECT_TRUE(PackExists(7));
  for (int n : {-1, 0, 16}) EXPECT_FALSE(PackExists(n)) << n;
  EXPECT_EQ(LocalDataDir(), fs::canonical(GameData()).string() + "/");

  EXPECT_EQ(Read("X.TXT"), "from 7");
  EXPECT_EQ(Read("/only3.txt"), "three");
  EXPECT_EQ(Read("loose.txt"), "packed");
  EXPECT_EQ(Read("free.txt"), "free");
  EXPECT_EQ(Read("Script.S"), "@@top");
  // A loose script exists but is never opened.
  EXPECT_EQ(ResolveDataPath("free.s"), "free.s");
  EXPECT_EQ(Read("free.s"), "<none>");
  EXPECT_EQ(ResolveDataPath("sub\\..\\x.txt"), "x.txt");
  EXPECT_EQ(ResolveDataPath("missing.txt"), "");
  EXPECT_EQ(ResolveDataPath(""), "");
  EXPECT_EQ(Read("missing.txt"), "<none>");

  ClosePacks();
  EXPECT_FALSE(PackExists(7));
  EXPECT_EQ(LocalDataDir(), "");
  EXPECT_EQ(Read("x.txt"), "<none>");
}

TEST_F(DataAccess, EverySpellingOfANameFindsThePackEntryBeforeTheLooseFile) {
  test::BuildPack(GameData(), 0, {{"bg\\dawn.png", "packed"}});
  game_.Write("bg/dawn.png", "loose");
  ASSERT_TRUE(OpenPacks("GameData\\", ""));
  for (const char* name : {"bg\\dawn.png", ".\\bg\\dawn.png", "bg\\.\\dawn.png", "bg//dawn.png", "./bg/./dawn.png",
                           "bg\\..\\bg\\dawn.png", "x\\.\\..\\bg\\dawn.png", "BG\\.\\DAWN.PNG"}) {
    EXPECT_EQ(Read(name), "packed") << name;
    EXPECT_FALSE(ResolveDataPath(name).empty()) << name;
  }
  // Climbing above the game folder stays refused, however spelled.
  for (const char* name : {"..\\bg\\dawn.png", ".\\..\\bg\\dawn.png", "bg\\..\\.\\..\\bg\\dawn.png"}) {
    EXPECT_EQ(Read(name), "<none>") << name;
    EXPECT_EQ(ResolveDataPath(name), "") << name;
  }
}

TEST_F(DataAccess, WithoutPacksDataComesFromLooseFilesOfAnyCase) {
  game_.Write("gamedata/system/CONFIG.TXT", "player settings");
  EXPECT_FALSE(OpenPacks("GameData\\", ""));
  EXPECT_EQ(ResolveDataPath("GameData\\System\\config.txt"), "GameData\\System\\config.txt");
  EXPECT_EQ(Read("GameData\\System\\config.txt"), "player settings");
  EXPECT_EQ(Read("GameData/System"), "<none>"); // a folder is no file
}

TEST_F(DataAccess, PackNamesAreFoundInAnyCase) {
  test::BuildPack(game_.Path() / "gamedata", 2, {{"a.txt", "two"}});
  fs::rename(game_.Path() / "gamedata" / "data2.pack", game_.Path() / "gamedata" / "Data2.PACK");
  fs::rename(game_.Path() / "gamedata" / "data2.hash", game_.Path() / "gamedata" / "DATA2.Hash");
  ASSERT_TRUE(OpenPacks("GameData\\", ""));
  EXPECT_EQ(Read("a.txt"), "two");
}

TEST_F(DataAccess, HooksServeVirtualNamesBehindThePacks) {
  test::BuildPack(GameData(), 0, {{"packed.txt", "pack"}});
  game_.Write("loose.txt", "loose");
  ASSERT_TRUE(OpenPacks("GameData\\", ""));
  std::vector<std::string> asked;
  SetExistsHook([&](const std::string& path) {
    asked.push_back(path);
    return path.starts_with("$$$");
  });
  SetOpenHook([](const std::string& path) {
    const std::string text = "hook:" + path;
    return std::make_unique<TMemoryStream>(text.data(), text.size());
  });
  EXPECT_EQ(ResolveDataPath("$$$saveimage,a.bmp"), "$$$saveimage,a.bmp");
  EXPECT_EQ(Read("$$$saveimage,a.bmp"), "hook:$$$saveimage,a.bmp");
  EXPECT_EQ(Read("packed.txt"), "pack");
  // The loose file is still found, but opening it asks the hook.
  EXPECT_EQ(ResolveDataPath("loose.txt"), "loose.txt");
  EXPECT_EQ(Read("loose.txt"), "hook:loose.txt");
  EXPECT_EQ(Read("nothing.txt"), "<none>");
  EXPECT_EQ(asked, (std::vector<std::string>{"$$$saveimage,a.bmp", "$$$saveimage,a.bmp", "nothing.txt"}));
}

TEST_F(DataAccess, NamesThatLeaveTheGameFolderAreNeverHad) {
  // The game folder is "Game" inside the test folder; "secret.txt" lies beside it.
  game_.Write("secret.txt", "outside");
  game_.Write("Game/inside.txt", "inside");
  game_.Write("Game/C:/x.txt", "a folder named like a drive");
  // What a climbing name would read if it were clamped at the game folder.
  game_.Write("Game/secret.txt", "clamped");
  game_.Write("Game/表../inside.txt", "in a folder named 表..");
  fs::current_path(game_.Path() / "Game");
  const std::string absolute = (game_.Path() / "secret.txt").string();
  const struct {
    std::string name, read;
  } cases[] = {
      {"inside.txt", "inside"},
      {"sub\\..\\inside.txt", "inside"}, // stays inside: folded away
      {"/inside.txt", "inside"},             // the leading separator is dropped
      {"..\\secret.txt", "<none>"},
      {"../secret.txt", "<none>"},
      {"sub\\..\\..\\secret.txt", "<none>"},
      {"..\\Game\\inside.txt", "<none>"},
      {absolute, "<none>"}, // looked for inside the game folder only
      {"C:\\x.txt", "<none>"},
      {"c:x.txt", "<none>"},
      // Every spelling of a climb is refused, none read at the folder's root.
      {"./../secret.txt", "<none>"},
      {".\\..\\secret.txt", "<none>"},
      {"C:\\..\\secret.txt", "<none>"},
      {"c:..\\secret.txt", "<none>"},
      {"sub\\.\\..\\..\\secret.txt", "<none>"},
      {"sub//..//..//secret.txt", "<none>"},
      {"sub\\.\\..\\inside.txt", "inside"},
      // A lead byte before "\..\" makes a character: the folder "表..".
      {Sjis("表") + "..\\inside.txt", "in a folder named 表.."},
      {Sjis("表") + "..\\..\\inside.txt", "inside"},
      {Sjis("表") + "..\\..\\..\\secret.txt", "<none>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.name), c.read) << c.name;
    EXPECT_EQ(ResolveDataPath(c.name).empty(), c.read == "<none>") << c.name;
  }

  // Behind the hooks only an explicit file import of a picture may name a
  // place outside; no other reader is ever handed one.
  std::vector<std::string> asked;
  SetExistsHook([&](const std::string& path) {
    asked.push_back(path);
    return true;
  });
  SetOpenHook([](const std::string& path) {
    const std::string text = "hook:" + path;
    return std::make_unique<TMemoryStream>(text.data(), text.size());
  });
  const auto picture = [](const std::string& name) {
    const auto stream = OpenDataStream(name, TDataUse::Picture);
    return stream ? std::string(stream->Bytes().begin(), stream->Bytes().end()) : std::string("<none>");
  };
  EXPECT_EQ(picture("$$$fileimport,C:\\pic.png"), "<none>"); // a drive is never a place to read
  EXPECT_EQ(picture("$$$FileImport,/home/p/pic.png"), "hook:$$$FileImport,\\home\\p\\pic.png");
  EXPECT_EQ(Read("$$$fileimport,/home/p/pic.png"), "<none>");
  EXPECT_EQ(Read("$$$x$$$fileimport,/home/p/list.txt"), "<none>");
  // Whether it exists is the hook's answer for every use.
  EXPECT_EQ(ResolveDataPath("$$$fileimport,/home/p/pic.png"), "$$$fileimport,\\home\\p\\pic.png");
  EXPECT_EQ(Read("$$$saveimage,C:\\x.bmp"), "<none>");
  EXPECT_EQ(picture("$$$saveimage,C:\\x.bmp"), "<none>");
  EXPECT_EQ(Read("..\\..\\x.bmp"), "<none>");
  // A relative path after the prefix that climbs, also through "." or over the
  // prefix, is refused; so is an absolute one whose ".." folds the prefix away.
  for (const char* climb : {"$$$fileimport,./../secret.txt", "$$$fileimport,a/../../secret.txt",
                            "$$$fileimport,..\\secret.txt", "$$$fileimport,/../secret.txt"}) {
    EXPECT_EQ(picture(climb), "<none>") << climb;
    EXPECT_TRUE(ResolveDataPath(climb).empty()) << climb;
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"$$$FileImport,\\home\\p\\pic.png", "$$$fileimport,\\home\\p\\pic.png"}));
}

TEST_F(DataAccess, AFailedChecksumEndsTheSearch) {
  test::BuildPack(GameData(), 1, {{"a.txt", "good lower pack copy"}});
  test::BuildPack(GameData(), 5, {{"a.txt", "damaged higher pack copy"}}, {false, false});
  std::string bytes = game_.Read("GameData/data5.pack");
  bytes[0] = 'D';
  game_.Write("GameData/data5.pack", bytes);
  std::vector<std::string> reported;
  SetPackErrorHook([&](const std::string& path) { reported.push_back(path); });

  ASSERT_TRUE(OpenPacks("GameData\\", ""));
  EXPECT_EQ(Read("a.txt"), "Damaged higher pack copy"); // verification starts off
  SetVerifyChecksum(true);
  EXPECT_EQ(Read("A.txt"), "<none>");
  EXPECT_EQ(reported, std::vector<std::string>{"a.txt"});
}

TEST_F(DataAccess, ABrokenIndexStopsOpeningPacks) {
  for (int n : {0, 4, 6}) test::BuildPack(GameData(), n, {{"n.txt", std::to_string(n)}});
  THashTable other(256);
  TMemoryStream saved;
  other.SaveToStream(&saved);
  game_.Write("GameData/data4.hash", std::string(saved.Bytes().begin(), saved.Bytes().end()));
  std::string broken = "left over";
  EXPECT_FALSE(OpenPacks("GameData\\", "", &broken));
  EXPECT_EQ(broken, "GameData\\data4.hash");
  EXPECT_TRUE(PackExists(0));
  EXPECT_FALSE(PackExists(4));
  EXPECT_FALSE(PackExists(6));
  EXPECT_EQ(Read("n.txt"), "0");
}

TEST_F(DataAccess, DiscPacksComeFromOpticalMedia) {
  test::TTempDir media;
  const fs::path disc = media.Path() / "my disc";
  const fs::path hardDisk = media.Path() / "disk";
  // Only iso9660 and udf mounts count; the first holding the pack is taken.
  test::BuildPack(hardDisk / "Game", 2, {{"a.txt", "not a disc"}});
  test::BuildPack(disc / "GAME", 2, {{"a.txt", "disc 2"}, {"b.txt", "disc 2"}});
  test::BuildPack(disc / "GAME", 9, {{"c.txt", "disc 9"}});
  game_.Write("mounts", "/dev/sda1 " + hardDisk.string() + " ext4 rw 0 0\n" +
                            "/dev/sr1 /nonexistent iso9660 ro 0 0\n" + "/dev/sr0 " + media.Path().string() +
                            "/my\\040disc udf ro 0 0\n");
  SetMountsFile(game_.Path() / "mounts");
  test::BuildPack(GameData(), 2, {{"a.txt", "local 2"}});

  EXPECT_EQ(FindOnCDROM("game\\data9.pack"), (disc / "GAME" / "data9.pack").string());
  EXPECT_EQ(FindOnCDROM("game\\data1.pack"), "");
  ASSERT_TRUE(OpenPacks("GameData\\", "Game\\"));
  EXPECT_TRUE(PackExists(2));
  EXPECT_TRUE(PackExists(9));
  EXPECT_EQ(DiscDataDir(), disc.string() + "/Game\\");
  // A local pack takes its number: the disc pack of that number stays closed.
  EXPECT_EQ(Read("a.txt"), "local 2");
  EXPECT_EQ(Read("b.txt"), "<none>");
  EXPECT_EQ(Read("c.txt"), "disc 9");

  // Without local packs, a disc alone is enough.
  fs::remove_all(GameData());
  ASSERT_TRUE(OpenPacks("GameData\\", "Game\\"));
  EXPECT_EQ(LocalDataDir(), "");
  EXPECT_EQ(Read("a.txt"), "disc 2");
  EXPECT_EQ(Read("b.txt"), "disc 2");

  // A disc folder from the settings that climbs off the medium finds nothing there.
  EXPECT_EQ(FindOnCDROM("..\\disk\\game\\data2.pack"), "");
  EXPECT_FALSE(OpenPacks("GameData\\", "..\\disk\\Game\\"));
}

TEST_F(DataAccess, AnUnreadablePackIsLoggedAsAMissingFile) {
  test::TTempDir media;
  test::BuildPack(media.Path() / "Game", 0, {{"a.txt", "disc 0"}});
  game_.Write("mounts", "/dev/sr0 " + media.Path().string() + " iso9660 ro 0 0\n");
  SetMountsFile(game_.Path() / "mounts");
  SetErrorLogFolder(game_.Path());
  ResetErrorLog();
  ASSERT_TRUE(OpenPacks("GameData\\", "Game\\"));
  EXPECT_EQ(OpenDataStreamLogged("a.txt")->Bytes().size(), 6u);
  EXPECT_TRUE(ErrorLogLines().empty());

  // Disc packs are reopened for every read: the disc is gone.
  fs::remove(media.Path() / "Game" / "data0.pack");
  EXPECT_THROW(OpenDataStream("a.txt"), EPackError);
  EXPECT_EQ(OpenDataStreamLogged("A.txt"), nullptr);
  EXPECT_EQ(ErrorLogLines(), std::vector<std::string>{"[ERROR]:" + Sjis("パッケージからの読み込みに失敗しました:") + "A.txt"});
  SetErrorLogFolder({});
  ErrorRaised = false;
  ResetErrorLog();
}

// Read for a kind of file, data is had only up to that kind's limit, whether
// a loose file, a stored pack entry or one that expands past the limit.
TEST_F(DataAccess, DataReadForAKindOfFileIsHadOnlyUpToItsLimit) {
  const std::string over(static_cast<size_t>(WholeFileLimit(TWholeFileKind::Settings)) + 1, '=');
  test::BuildPack(GameData(), 0, {{"stored.txt", over}}, {.Compress = false});
  test::BuildPack(GameData(), 1, {{"packed.txt", over}});
  game_.Write("loose.txt", over);
  ASSERT_TRUE(OpenPacks("GameData\\", ""));
  for (const char* name : {"loose.txt", "stored.txt", "packed.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenDataStream(name, TDataUse::Data, TWholeFileKind::Settings), nullptr);
    const auto whole = OpenDataStream(name);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->Size(), int64_t(over.size()));
  }
}

// Data read whole, loose or from a pack, stored or compressed, is held against
// the data budget for as long as its stream lives. One the budget cannot hold
// is refused before it is read, with the error naming the file and the budget;
// an entry being expanded needs room for its stored and expanded bytes at once.
TEST_F(DataAccess, DataReadWholeIsHeldAgainstTheDataBudget) {
  const std::string text(100000, 'a');
  test::BuildPack(GameData(), 0, {{"stored.txt", text}}, {.Compress = false});
  test::BuildPack(GameData(), 1, {{"packed.txt", text}});
  game_.Write("loose.txt", text);
  ASSERT_TRUE(OpenPacks("GameData\\", ""));
  const std::string packError = Sjis("パッケージからの読み込みに失敗しました:");
  const struct {
    const char* name;
    int64_t roomShort; // a room that does not hold what the read needs at once
    std::string refusal;
  } cases[] = {
      {"loose.txt", int64_t(text.size()) - 1, "loose.txt: over the memory budget"},
      {"stored.txt", int64_t(text.size()) - 1, packError + "stored.txt: over the memory budget"},
      {"packed.txt", int64_t(text.size()), packError + "packed.txt: over the memory budget"},
  };
  const int64_t before = BudgetInUse(TBudgetKind::DataBytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      const auto stream = OpenDataStream(c.name);
      ASSERT_NE(stream, nullptr);
      EXPECT_EQ(stream->Size(), int64_t(text.size()));
      EXPECT_EQ(BudgetInUse(TBudgetKind::DataBytes), before + stream->Size());
    }
    EXPECT_EQ(BudgetInUse(TBudgetKind::DataBytes), before);
    SetBudgetLimit(TBudgetKind::DataBytes, before + c.roomShort);
    try {
      OpenDataStream(c.name);
      ADD_FAILURE() << "read past the data budget";
    } catch (const EPackError& e) {
      EXPECT_EQ(e.what(), c.refusal);
    }
    SetBudgetLimit(TBudgetKind::DataBytes, kDataBudgetBytes);
    EXPECT_EQ(BudgetInUse(TBudgetKind::DataBytes), before);
  }
}

} // namespace
} // namespace vel
