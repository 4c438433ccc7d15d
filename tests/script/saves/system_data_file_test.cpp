/*
 * Tests the system data file and the save folder it lives in. WriteSystemData puts a fixed header,
 * a key-scrambled check block, the scrambled and compressed system space and the two label logs
 * inside a checked stream. ReadSystemData must either give back the space and both logs or return
 * false and leave the logs as they were. The folder tests work inside a temporary directory and
 * call SaveSystemDataFile, LoadSystemDataFile and the save-file helpers on real files, including a
 * size-limited disk, a sparse oversized file and names that climb out of their folder.
 */
#include "script/saves/system_data_file.h"

#include "base/bpe_stream.h"
#include "base/checked_stream.h"
#include "base/scramble.h"
#include "base/whole_file.h"
#include "platform/paths.h"
#include "script/saves/save_data.h"
#include "script/saves/save_folder.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

namespace vel {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kCodeKey = 46203;
const std::string kSpace = "system variables: _flag=1, _seen=2, _seen=2, _seen=2, _seen=2";

// Copies the stream's whole buffer whatever its position, so streams can be compared as strings.
std::string Bytes(const TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// A space writer that puts kSpace into the stream and reports success, so WriteSystemData goes on
// to the logs.
bool WriteSpace(TStream& stream) {
  stream.WriteBuffer(kSpace.data(), kSpace.size());
  return true;
}

// The system space as a loader sees it.
struct TSpaceSink {
  std::string loaded;
  bool answer = true;
  // Copies stream.Size() bytes of the expanded space into loaded and returns answer. Setting
  // answer to false makes the load fail at the space.
  TSpaceReader Reader() {
    return [this](TStream& stream) {
      loaded.assign(static_cast<size_t>(stream.Size()), '\0');
      stream.Read(loaded.data(), loaded.size());
      return answer;
    };
  }
};

// Each log holds one entry under a different name, so a round trip shows that each log went back
// to its own target.
struct TLogs {
  TLabelLog files, lines;
  TLogs() {
    files.SetMaxLine("bgm\\title.ogg", 3);
    lines.SetMaxLine("start.s@@top", 12);
  }
};

// Rewinds after writing, so callers can read the file or pick its payload apart from the start.
TMemoryStream Written(int32_t key = kCodeKey) {
  TLogs logs;
  TMemoryStream file;
  EXPECT_TRUE(WriteSystemData(file, key, WriteSpace, logs.files, logs.lines));
  file.SetPosition(0);
  return file;
}

TEST(SystemDataFile, RoundTripsTheSpaceAndBothLogs) {
  TMemoryStream file = Written();
  TSpaceSink space;
  TLabelLog files, lines;
  // A label held before the load must be gone afterwards: reading replaces a log rather than
  // merging into it.
  files.SetMaxLine("stale", 1);
  ASSERT_TRUE(ReadSystemData(file, kCodeKey, space.Reader(), files, lines));
  EXPECT_EQ(space.loaded, kSpace);
  // The name is looked up in another case, so lookups in the file log ignore case.
  EXPECT_EQ(files.GetMaxLine("BGM\\Title.ogg"), 3);
  EXPECT_EQ(files.GetMaxLine("stale"), -1);
  EXPECT_EQ(lines.GetMaxLine("start.s@@top"), 12);
  // The file log's entry must not reach the line log.
  EXPECT_EQ(lines.GetMaxLine("bgm\\title.ogg"), -1);
}

TEST(SystemDataFile, StoresTheDocumentedLayout) {
  TMemoryStream file = Written();
  auto payload = ReadCheckedStream(&file);
  ASSERT_NE(payload, nullptr);
  const std::string bytes = Bytes(*payload);
  EXPECT_EQ(bytes.substr(0, 16), std::string("VELSYSDATA12") + std::string(4, '\0'));
  // Bytes 16 to 47 are the check block, scrambled with the key; unscrambled with the same key it
  // must equal kSaveCheckText.
  std::string check = bytes.substr(16, 32);
  ScrambleBlockDecode(reinterpret_cast<uint8_t*>(check.data()), check.size(), kCodeKey);
  EXPECT_EQ(check, kSaveCheckText);
  // Bytes 48 to 303 are zeros, so the space block starts at offset 304.
  EXPECT_EQ(bytes.substr(48, 256), std::string(256, '\0'));

  payload->SetPosition(304);
  auto space = ReadBlock(*payload);
  ASSERT_NE(space, nullptr);
  // The space is compressed and then scrambled, so reading it back takes unscrambling first and
  // expansion second.
  ScrambleBlockDecode(space->Memory(), static_cast<size_t>(space->Size()), kCodeKey);
  auto expanded = BpeCompressStream(std::move(space), true);
  ASSERT_NE(expanded, nullptr);
  EXPECT_EQ(Bytes(*expanded), kSpace);

  // The two log blocks hold each log's unscrambled SaveToStream output and follow the space block
  // in this order: files, then lines.
  TLogs logs;
  TMemoryStream files, lines;
  logs.files.SaveToStream(&files);
  logs.lines.SaveToStream(&lines);
  auto fileBlock = ReadBlock(*payload);
  auto lineBlock = ReadBlock(*payload);
  ASSERT_TRUE(fileBlock && lineBlock);
  EXPECT_EQ(Bytes(*fileBlock), Bytes(files));
  EXPECT_EQ(Bytes(*lineBlock), Bytes(lines));
  // Nothing may follow the line-log block.
  EXPECT_EQ(payload->Remaining(), 0);
}

TEST(SystemDataFile, BlocksAreCheckedAgainstTheData) {
  TMemoryStream block;
  const std::string body = "abc";
  TMemoryStream content(body.data(), body.size());
  // A block is a four-byte little-endian length followed by that many bytes, so "abc" becomes 03
  // 00 00 00 abc.
  WriteBlock(block, content);
  EXPECT_EQ(Bytes(block), std::string_view("\3\0\0\0abc", 7));

  // Accepted: a length equal to the bytes that follow, and a length of zero. Refused: a length one
  // past the data, FF FF FF FF (which reads as -1), a huge positive length, and a length field cut
  // to three bytes.
  const std::pair<std::string_view, bool> cases[] = {
      {std::string_view("\3\0\0\0abc", 7), true},      {std::string_view("\0\0\0\0", 4), true},
      {std::string_view("\4\0\0\0abc", 7), false},     {std::string_view("\xFF\xFF\xFF\xFF" "abc", 7), false},
      {std::string_view("\xFF\xFF\xFF\x7F", 4), false}, {std::string_view("\3\0\0", 3), false},
  };
  for (const auto& [bytes, good] : cases) {
    TMemoryStream stream(bytes.data(), bytes.size());
    auto read = ReadBlock(stream);
    EXPECT_EQ(read != nullptr, good) << testing::PrintToString(std::string(bytes));
    if (read) {
      // A block comes back rewound to its start, ready for its reader.
      EXPECT_EQ(read->Position(), 0);
      EXPECT_EQ(Bytes(*read), bytes.substr(4));
    }
  }
}

// A payload of a good file, changed, under a right checksum.
TMemoryStream Rewrapped(const std::function<void(std::string&)>& change) {
  // The checksum is rebuilt after the change, so any refusal has to come from ReadSystemData's own
  // checks on the payload.
  TMemoryStream file = Written();
  std::string bytes = Bytes(*ReadCheckedStream(&file));
  change(bytes);
  TMemoryStream changed(bytes.data(), bytes.size());
  TMemoryStream wrapped;
  WriteCheckedStream(&changed, &wrapped);
  wrapped.SetPosition(0);
  return wrapped;
}

// Returns the offset just past the block whose length field is at `at`. For example, a space block
// at 304 with length 100 gives 408.
size_t BlockAfter(const std::string& bytes, size_t at) {
  int32_t size;
  std::memcpy(&size, bytes.data() + at, 4);
  return at + 4 + static_cast<size_t>(size);
}

TEST(SystemDataFile, RefusesDamagedOrForeignFilesAndKeepsWhatWasHeld) {
  struct TCase {
    const char* name;
    std::function<TMemoryStream()> file;
    bool spaceAnswer = true;
  };
  // Each case gives ReadSystemData one reason to fail: a broken checksum; the magic changed from
  // "VELSYSDATA12" to "VELSYSDATA13"; a changed check block; a different key; a payload shorter
  // than the 304-byte header; a space length whose top byte makes it huge (0x40) or negative
  // (0x80); a well-formed space block whose body does not expand; a changed first byte of the file
  // log; a payload that ends after the file log; and a reader that answers false.
  const TCase cases[] = {
      {"a payload byte changed",
       [] {
         std::string bytes = Bytes(Written());
         // Flips a bit in the file without rebuilding its checksum, so the checked stream itself
         // rejects it.
         bytes[12 + 20] ^= 4;
         return TMemoryStream(bytes.data(), bytes.size());
       }},
      {"another magic", [] { return Rewrapped([](std::string& b) { b[11] = '3'; }); }},
      {"another check block", [] { return Rewrapped([](std::string& b) { b[40] ^= 1; }); }},
      {"another key parameter", [] { return Written(kCodeKey ^ 0x10); }},
      {"header cut short", [] { return Rewrapped([](std::string& b) { b.resize(300); }); }},
      {"space block beyond the end", [] { return Rewrapped([](std::string& b) { b[304 + 3] = 0x40; }); }},
      {"negative space block", [] { return Rewrapped([](std::string& b) { b[304 + 3] = '\x80'; }); }},
      {"space block not compressed",
       [] {
         return Rewrapped([](std::string& b) {
           std::string plain("\xFF\xFF\xFF\x7F" "1234", 8);
           // Scrambled the way a real space block is, so only the expansion can refuse this
           // eight-byte body.
           ScrambleBlockEncode(reinterpret_cast<uint8_t*>(plain.data()), plain.size(), kCodeKey);
           // Splices in the new block, with length 8, in place of the old space block and keeps
           // both log blocks after it.
           b = b.substr(0, 304) + std::string("\x08\0\0\0", 4) + plain + b.substr(BlockAfter(b, 304));
         });
       }},
      {"read-file log of another format",
       [] { return Rewrapped([](std::string& b) { b[BlockAfter(b, 304) + 4] = 'X'; }); }},
      {"read-line log missing",
       [] { return Rewrapped([](std::string& b) { b.resize(BlockAfter(b, BlockAfter(b, 304))); }); }},
      {"the space refuses its block", [] { return Written(); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream file = c.file();
    TSpaceSink space;
    space.answer = c.spaceAnswer;
    TLabelLog files, lines;
    // Every failing case must leave these labels untouched and add nothing, even when only the
    // line log is bad.
    files.SetMaxLine("held.ogg", 9);
    lines.SetMaxLine("held.s@@top", 4);
    EXPECT_FALSE(ReadSystemData(file, kCodeKey, space.Reader(), files, lines));
    EXPECT_EQ(files.GetMaxLine("held.ogg"), 9);
    EXPECT_EQ(files.GetMaxLine("bgm\\title.ogg"), -1);
    EXPECT_EQ(lines.GetMaxLine("held.s@@top"), 4);
  }
}

TEST(SystemDataFile, AFailingSpaceWriterWritesNothing) {
  TLogs logs;
  TMemoryStream file;
  // A writer that fails must leave the target empty: none of the header may reach it first.
  EXPECT_FALSE(WriteSystemData(file, kCodeKey, [](TStream&) { return false; }, logs.files, logs.lines));
  EXPECT_EQ(file.Size(), 0);
}

using test::TFileSizeLimit;
using test::TInFolder;

class SaveFolder : public ::testing::Test {
protected:
  // dir is declared before inFolder, so it is constructed first and destroyed last.
  test::TTempDir dir;
  TInFolder inFolder{dir.Path()};
};

TEST_F(SaveFolder, SystemDataAndItsCopyAreWrittenAlikeAndSurviveAFailedWrite) {
  ASSERT_TRUE(SaveDirectoryReady("SaveData\\"));
  TLogs logs;
  ASSERT_TRUE(SaveSystemDataFile(kSystemDataFileName, kCodeKey, WriteSpace, logs.files, logs.lines));
  ASSERT_TRUE(SaveSystemDataFile(kSystemDataBackupName, kCodeKey, WriteSpace, logs.files, logs.lines));
  // Both names resolve inside SaveData, and the main file and its copy must hold the same bytes.
  const std::string saved = dir.Read("SaveData/SystemData.dat");
  EXPECT_EQ(dir.Read("SaveData/SystemData.dat.bak"), saved);

  {
    // With writes capped at 64 bytes neither save fits. The added line-log entry makes the new
    // contents differ from saved, so matching bytes afterwards show that the earlier file was
    // kept.
    TFileSizeLimit fullDisk(64);
    logs.lines.SetMaxLine("later.s@@top", 1);
    EXPECT_FALSE(SaveSystemDataFile(kSystemDataFileName, kCodeKey, WriteSpace, logs.files, logs.lines));
    EXPECT_FALSE(SaveSystemDataFile(kSystemDataBackupName, kCodeKey, WriteSpace, logs.files, logs.lines));
  }
  EXPECT_EQ(dir.Read("SaveData/SystemData.dat"), saved);
  EXPECT_EQ(dir.Read("SaveData/SystemData.dat.bak"), saved);
  // Only the two files remain: a failed write leaves no temporary file beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "SaveData"), fs::directory_iterator()), 2)
      << "no temporary left";

  TSpaceSink space;
  TLabelLog files, lines;
  // A name in another case still finds SystemData.dat.
  ASSERT_TRUE(LoadSystemDataFile("systemdata.DAT", kCodeKey, space.Reader(), files, lines));
  EXPECT_EQ(space.loaded, kSpace);
  EXPECT_EQ(lines.GetMaxLine("start.s@@top"), 12);
  EXPECT_FALSE(LoadSystemDataFile("Missing.dat", kCodeKey, space.Reader(), files, lines));
  EXPECT_FALSE(LoadSystemDataFile(kSystemDataFileName, kCodeKey + 1, space.Reader(), files, lines));
}

// A system data file larger than it can be is a file that cannot be read.
TEST_F(SaveFolder, SystemDataLargerThanItCanBeIsNotRead) {
  ASSERT_TRUE(SaveDirectoryReady("SaveData\\"));
  TLogs logs;
  ASSERT_TRUE(SaveSystemDataFile(kSystemDataFileName, kCodeKey, WriteSpace, logs.files, logs.lines));
  // Grows the file sparsely to 2^40 bytes, far past anything written; the load must return false
  // for it.
  fs::resize_file(dir.Path() / "SaveData/SystemData.dat", uintmax_t{1} << 40);
  TSpaceSink space;
  TLabelLog files, lines;
  EXPECT_FALSE(LoadSystemDataFile(kSystemDataFileName, kCodeKey, space.Reader(), files, lines));
}

// System data that expands past what a load takes back is refused while it is
// written, and said once in the run on standard error; the player's older
// file stays as it was.
TEST_F(SaveFolder, SystemDataALoadCouldNotTakeBackIsNotWritten) {
  // EXPECT_EXIT runs this test again in a child process, where its standard error can be matched.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(SaveDirectoryReady("SaveData\\"));
  TLogs logs;
  ASSERT_TRUE(SaveSystemDataFile(kSystemDataFileName, kCodeKey, WriteSpace, logs.files, logs.lines));
  const std::string saved = dir.Read("SaveData/SystemData.dat");
  const std::string chunk(64 * 1024, 's');
  // Writes 64 KiB chunks until the running count passes kBpeMaxExpandedSize, so the space ends
  // above it by at most one chunk. With the 64 MiB limit named in the message, that is 1025
  // chunks.
  const TSpaceWriter tooLarge = [&chunk](TStream& stream) {
    for (int64_t written = 0; written <= kBpeMaxExpandedSize; written += int64_t(chunk.size()))
      stream.WriteBuffer(chunk.data(), chunk.size());
    return true;
  };
  const auto saveTwice = [&] {
    EXPECT_FALSE(SaveSystemDataFile(kSystemDataFileName, kCodeKey, tooLarge, logs.files, logs.lines));
    EXPECT_FALSE(SaveSystemDataFile(kSystemDataFileName, kCodeKey, tooLarge, logs.files, logs.lines));
  };
  // The pattern is anchored at both ends, so it allows exactly one line for the two refused saves.
  // The child exits 0 only if neither EXPECT_FALSE failed.
  EXPECT_EXIT(
      {
        saveTwice();
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0),
      "^vel: the system data has grown larger than a start can read back \\(64 MiB\\); SaveData/SystemData.dat "
      "keeps its earlier contents\n$");
  // The saves are repeated in this process so that the file in this test's own folder is checked.
  saveTwice();
  EXPECT_EQ(dir.Read("SaveData/SystemData.dat"), saved);
}

TEST_F(SaveFolder, DirectoryIsFoundWithoutRegardToCaseOrMade) {
  fs::create_directories(dir.Path() / "savedata");
  EXPECT_TRUE(SaveDirectoryReady("SaveData\\"));
  // The folder found in another case is used as it is, and no second folder is made beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

  EXPECT_TRUE(SaveDirectoryReady("Deep\\Saves\\"));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "Deep" / "Saves"));

  dir.Write("Blocked", "a file");
  // A plain file where the folder should be blocks that folder and any folder below it.
  EXPECT_FALSE(SaveDirectoryReady("Blocked\\"));
  EXPECT_FALSE(SaveDirectoryReady("Blocked\\Inner\\"));
}

TEST_F(SaveFolder, SaveFilesAreFoundAndDeletedWithoutRegardToCase) {
  dir.Write("savedata/Quick.SVD", "x");
  EXPECT_TRUE(SaveFileExists("QUICK.svd"));
  EXPECT_FALSE(SaveFileExists("Other.svd"));
  EXPECT_TRUE(DeleteSaveFile("quick.svd"));
  EXPECT_FALSE(fs::exists(dir.Path() / "savedata/Quick.SVD"));
  EXPECT_FALSE(SaveFileExists("Quick.svd"));
  EXPECT_FALSE(DeleteSaveFile("Quick.svd"));
  // SaveFilePath only puts the save folder in front of the name, in backslash form.
  EXPECT_EQ(SaveFilePath("QuickSaveData.svd"), "SaveData\\QuickSaveData.svd");
}

TEST_F(SaveFolder, NamesThatLeaveTheirFolderAreRefused) {
  // The game folder is "Game" inside the test folder.
  dir.Write("secret.svd", "outside the game");
  dir.Write("Game/top.svd", "outside the saves");
  dir.Write("Game/SaveData/Quick.svd", "save");
  dir.Write("Game/SaveData/old/keep.svd", "save");
  dir.Write("Game/SaveData/C:/x.svd", "a folder named like a drive");
  TInFolder inGame{dir.Path() / "Game"};
  // A name may go into a subfolder and back out, but it may not climb above SaveData, start at the
  // root or name a drive, even though a folder called C: exists.
  const struct {
    const char* name;
    bool exists;
  } saves[] = {
      {"Quick.svd", true},        {"old\\..\\Quick.svd", true}, {"..\\top.svd", false},
      {"../top.svd", false},      {"..\\..\\secret.svd", false}, {"/Quick.svd", false},
      {"C:\\x.svd", false},
  };
  for (const auto& c : saves) EXPECT_EQ(SaveFileExists(c.name), c.exists) << c.name;
  EXPECT_FALSE(DeleteSaveFile("..\\top.svd"));
  EXPECT_FALSE(DeleteSaveFile("..\\..\\secret.svd"));
  EXPECT_EQ(dir.Read("Game/top.svd"), "outside the saves");
  EXPECT_EQ(dir.Read("secret.svd"), "outside the game");

  // ReadWholeFileBeneath measures names against the game folder, not SaveData: SaveData\..\top.svd
  // stays inside and is read, while ..\secret.svd leaves it.
  EXPECT_NE(ReadWholeFileBeneath("SaveData\\..\\top.svd", TWholeFileKind::Save), nullptr);
  EXPECT_EQ(ReadWholeFileBeneath("..\\secret.svd", TWholeFileKind::Save), nullptr);
  EXPECT_EQ(ReadWholeFileBeneath(SaveFilePath("..\\..\\secret.svd"), TWholeFileKind::Save), nullptr);
  TMemoryStream content;
  content.WriteI32(1);
  // Replacing contents and preparing a folder also refuse a climbing name, and they create nothing
  // outside.
  EXPECT_FALSE(ReplaceFileContents("..\\written.svd", content));
  EXPECT_FALSE(fs::exists(dir.Path() / "written.svd"));
  EXPECT_FALSE(SaveDirectoryReady("..\\Saves\\"));
  EXPECT_FALSE(fs::exists(dir.Path() / "Saves"));
}

TEST_F(SaveFolder, SelectSaveIsLookedAtWhenForcedOrEvery40Calls) {
  ASSERT_TRUE(SaveDirectoryReady("SaveData\\"));
  TSelectSaveCache cache;
  // The forced call looks at the folder now. The 39 unforced calls after it keep its answer, and
  // the 40th looks again.
  EXPECT_FALSE(cache.SelectSaveExists(true));
  dir.Write("SaveData/SelectSaveData.svd", "x");
  for (int call = 1; call < 40; ++call) ASSERT_FALSE(cache.SelectSaveExists(false)) << call;
  EXPECT_TRUE(cache.SelectSaveExists(false)) << "the 40th call looks again";

  ASSERT_TRUE(DeleteSaveFile("SelectSaveData.svd"));
  // The look on the 40th call restarted the count, so the deletion goes unseen until the forced
  // call.
  EXPECT_TRUE(cache.SelectSaveExists(false)) << "the count restarted";
  EXPECT_FALSE(cache.SelectSaveExists(true));
}

} // namespace
} // namespace vel
