/*
 * Checks the save-file format and its loading. A TVelSaveData is built with a key, five header
 * texts, an optional thumbnail and game-state bytes. It is written with or without scrambling and
 * compression inside a checked wrapper of 12 bytes, then read back whole or only its front, the
 * header and thumbnail. The tests pin byte offsets of the payload layout and feed damaged or
 * foreign files, each of which must fail and leave the object cleared. They also check the 16-bit
 * BMP writer and reader, and on disk they check that a failed save keeps the old file and leaves
 * no temporary.
 */
#include "script/saves/save_data.h"

#include "base/bpe_stream.h"
#include "base/checked_stream.h"
#include "base/scramble.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "script/saves/save_folder.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace vel {
namespace {

namespace fs = std::filesystem;

// The same key is used to save and to load. A file saved with another key is refused.
constexpr int32_t kKey = 46203;
constexpr size_t kChecked = 12; // magic, checksum and size before the payload

// 40 pieces of 40 bytes each, so the state is 1600 bytes long.
std::string GameState() {
  std::string state;
  for (int i = 0; i < 40; ++i) state += "routine stack, reader, paths, backlog " + std::to_string(i % 4) + ";";
  return state;
}

// Channel values that survive the 5-bit round trip exactly.
TThumbnailBitmap SmallPicture() {
  TThumbnailBitmap picture(3, 2);
  const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848484, 0xFFFFFFFF, 0xFF000000};
  // Rows are contiguous, so six values copied from Row(0) fill both rows of three pixels.
  std::memcpy(picture.Row(0), colours, sizeof colours);
  return picture;
}

TVelSaveData FilledSave(int32_t key = kKey, bool withThumbnail = true) {
  TVelSaveData save(key);
  // The third text is left empty, so loading must restore an empty string.
  save.SetHeader("chapter 1", "text 2", "", "text 4", "preview");
  if (withThumbnail) save.SetThumbnail(SmallPicture());
  TMemoryStream state(GameState().data(), GameState().size());
  save.SetData(state);
  return save;
}

// Takes every byte of the stream, whatever its position.
std::string Bytes(const TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Rewinds the written stream so the caller can load from it at once.
TMemoryStream Saved(TVelSaveData& save, bool scramble, bool compress) {
  TMemoryStream file;
  EXPECT_TRUE(save.SaveToStream(&file, scramble, compress));
  file.SetPosition(0);
  return file;
}

TEST(SaveFile, RoundTripsHeaderThumbnailAndDataForEveryFlagCombination) {
  for (const bool scramble : {false, true}) {
    for (const bool compress : {false, true}) {
      SCOPED_TRACE(testing::Message() << "scramble " << scramble << " compress " << compress);
      TVelSaveData save = FilledSave();
      TMemoryStream file = Saved(save, scramble, compress);

      TVelSaveData loaded(kKey);
      // LoadFromStream takes the stream, whether to read the thumbnail and whether to read the
      // game state.
      ASSERT_TRUE(loaded.LoadFromStream(file, true, true));
      EXPECT_EQ(loaded.Scrambled(), scramble);
      EXPECT_EQ(loaded.Compressed(), compress);
      EXPECT_EQ(loaded.Text(1), "chapter 1");
      EXPECT_EQ(loaded.Text(3), "");
      EXPECT_EQ(loaded.Text(4), "text 4");
      EXPECT_EQ(loaded.Preview(), "preview");
      EXPECT_EQ(loaded.SaveTime(), save.SaveTime());
      ASSERT_NE(loaded.Thumbnail(), nullptr);
      EXPECT_EQ(*loaded.Thumbnail(), SmallPicture());
      ASSERT_NE(loaded.Data(), nullptr);
      // The game state comes back as a stream rewound to its start.
      EXPECT_EQ(loaded.Data()->Position(), 0);
      EXPECT_EQ(Bytes(*loaded.Data()), GameState());
    }
  }
}

TEST(SaveFile, StoresTheDocumentedLayout) {
  TVelSaveData save = FilledSave();
  const std::string file = Bytes(Saved(save, false, false));
  // The offsets below are within the payload, that is after the checked wrapper's magic, checksum
  // and size.
  const std::string_view payload = std::string_view(file).substr(kChecked);
  ASSERT_EQ(std::string_view(file).substr(0, 4), "\x4E\x4D\x32\xFD");

  // The payload starts with a 16-byte magic padded with NULs, then the scramble flag at 16 and the
  // compression flag at 17. Length-prefixed texts start at 26 and the preview at 538. A 32-byte
  // check block at 666 decodes to kSaveCheckText with the key. Zeros fill the rest up to 1024.
  EXPECT_EQ(payload.substr(0, 16), std::string_view("VELSAVE110\0\0\0\0\0\0", 16));
  EXPECT_EQ(payload[16], 0);
  EXPECT_EQ(payload[17], 0);
  EXPECT_EQ(payload.substr(26, 10), "\x09" "chapter 1");
  EXPECT_EQ(payload.substr(538, 8), "\x07preview");
  std::string check(payload.substr(666, 32));
  ScrambleBlockDecode(reinterpret_cast<uint8_t*>(check.data()), check.size(), kKey);
  EXPECT_EQ(check, kSaveCheckText);
  EXPECT_EQ(payload.substr(698, 326), std::string(326, '\0'));

  // Compress and scramble off: the game state is stored as it is.
  int32_t thumbnailSize = 0;
  // The thumbnail's size is read at 1024, and the picture starts at 1028.
  std::memcpy(&thumbnailSize, payload.data() + 1024, 4);
  EXPECT_EQ(payload.substr(1028, 2), "BM");
  const std::string_view data = payload.substr(1028 + static_cast<size_t>(thumbnailSize));
  EXPECT_EQ(data.substr(4), GameState());
  // The game state has its own four-byte size prefix, which here holds 1600.
  EXPECT_EQ(data.substr(0, 4), std::string_view("\x40\x06\0\0", 4));

  const std::string scrambled = Bytes(Saved(save, true, false));
  // Scrambling keeps the size and changes the stored game state.
  EXPECT_EQ(scrambled.size(), file.size());
  EXPECT_NE(scrambled.substr(scrambled.size() - GameState().size()), GameState());
  EXPECT_EQ(scrambled[kChecked + 16], 1);
}

TEST(SaveFile, WithoutThumbnailStoresSizeZeroAndLoadsNone) {
  TVelSaveData save = FilledSave(kKey, false);
  TMemoryStream file = Saved(save, true, true);
  // Without a thumbnail, the size at 1024 is zero.
  EXPECT_EQ(Bytes(file).substr(kChecked + 1024, 4), std::string_view("\0\0\0\0", 4));

  TVelSaveData loaded(kKey);
  // Data is not asked for here, so none is loaded even though the file holds some.
  ASSERT_TRUE(loaded.LoadFromStream(file, true, false));
  EXPECT_EQ(loaded.Thumbnail(), nullptr);
  EXPECT_EQ(loaded.Data(), nullptr) << "data was not asked for";

  TVelSaveData emptyPicture = FilledSave(kKey, false);
  emptyPicture.SetThumbnail(TThumbnailBitmap(0, 5));
  // A picture of zero width is stored as no thumbnail.
  EXPECT_EQ(Bytes(Saved(emptyPicture, false, false)).substr(kChecked + 1024, 4), std::string_view("\0\0\0\0", 4));
}

TEST(SaveFile, NoDataOrNoTargetFails) {
  TVelSaveData save(kKey);
  save.SetHeader("a", "b", "c", "d", "e");
  TMemoryStream file;
  // With no game state set, the save fails before writing anything.
  EXPECT_FALSE(save.SaveToStream(&file, true, true));
  EXPECT_EQ(file.Size(), 0);
  TVelSaveData full = FilledSave();
  EXPECT_FALSE(full.SaveToStream(nullptr, true, true));
}

TEST(SaveFile, TextsAreCutOnCharacterBoundaries) {
  const std::string a = Sjis("あ");
  std::string preview = std::string(29, 'x') + a + a;
  std::string kanaOnly;
  for (int i = 0; i < 40; ++i) kanaOnly += a;
  const std::string longText = std::string(126, 'y') + a;

  TVelSaveData save(kKey);
  save.SetHeader(longText, kanaOnly, "", "", preview);
  // The preview is cut at 30 characters, a two-byte character counting as one: 29 'x' and one "あ".
  EXPECT_EQ(save.Preview(), std::string(29, 'x') + a) << "30 characters, the two-byte one whole";
  // The text is 128 bytes. Keeping 127 would split "あ", so it is cut back to 126.
  EXPECT_EQ(save.Text(1), std::string(126, 'y')) << "127 bytes would split the last character";
  EXPECT_EQ(save.Text(2), kanaOnly);

  save.SetHeader("", "", "", "", kanaOnly);
  // 30 two-byte characters make 60 bytes.
  EXPECT_EQ(save.Preview().size(), 60u);
}

TEST(SaveFile, SaveTimeIsDaysSince30December1899) {
  EXPECT_EQ(EncodeSaveTime({1899, 12, 30, 0, 0, 0}), 0.0);
  // 30 and 31 December count as two whole days, so 1 January 1900 is 2.0. The time of day adds a
  // fraction, so noon gives .5.
  EXPECT_EQ(EncodeSaveTime({1900, 1, 1, 0, 0, 0}), 2.0);
  EXPECT_EQ(EncodeSaveTime({2000, 1, 1, 12, 0, 0}), 36526.5);
  // 29 February 2024, a leap day, survives encoding and decoding to the second.
  const TSaveTime t = DecodeSaveTime(EncodeSaveTime({2024, 2, 29, 23, 59, 59}));
  EXPECT_EQ(std::tie(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second),
            std::make_tuple(2024, 2, 29, 23, 59, 59));

  TVelSaveData save(kKey);
  const double before = SaveTimeNow();
  save.SetHeader("", "", "", "", "");
  // SetHeader stamps the current time, here within ten seconds of the value read just before.
  EXPECT_GE(save.SaveTime(), before);
  EXPECT_LT(save.SaveTime() - before, 10.0 / 86400);
}

// With a fixed start, saves are dated from it on the engine clock, the same on
// every run.
TEST(SaveFile, AFixedStartDatesSavesOnTheEngineClock) {
  TTestClock clock(0);
  SetClockSource(&clock);
  SetSaveTimeStart(TSaveTime{2000, 1, 1, 0, 0, 0});
  // 90061000 ms is 86400000 + 3600000 + 60000 + 1000. From midnight on 1 January 2000 that gives 2
  // January, 01:01:01.
  clock.Advance(90061000); // a day, an hour, a minute and a second
  TVelSaveData save(kKey);
  save.SetHeader("", "", "", "", "");
  // Both globals are cleared right after the save, so later tests use the real clock again.
  SetSaveTimeStart(std::nullopt);
  SetClockSource(nullptr);
  const TSaveTime t = DecodeSaveTime(save.SaveTime());
  EXPECT_EQ(std::tie(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second), std::make_tuple(2000, 1, 2, 1, 1, 1));
  EXPECT_GT(SaveTimeNow(), EncodeSaveTime({2020, 1, 1, 0, 0, 0})) << "cleared, the local time again";
}

// Takes the payload of a good file apart, changes it and wraps it again with
// a right checksum, so the load fails at the field that was changed.
TMemoryStream Rewrapped(const std::function<void(std::string&)>& change, bool compress = true) {
  TVelSaveData save = FilledSave();
  TMemoryStream file = Saved(save, true, compress);
  // ReadCheckedStream unwraps the file, so `change` gets payload offsets, the same ones the layout
  // test uses.
  auto payload = ReadCheckedStream(&file);
  std::string bytes = Bytes(*payload);
  change(bytes);
  TMemoryStream changed(bytes.data(), bytes.size());
  TMemoryStream wrapped;
  WriteCheckedStream(&changed, &wrapped);
  wrapped.SetPosition(0);
  return wrapped;
}

// Both helpers copy four bytes in the host's byte order, the same order the save code's fields are
// compared in.
void PutI32(std::string& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
int32_t GetI32(const std::string& bytes, size_t at) {
  int32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
// The game state's size prefix follows the thumbnail, at 1028 plus the thumbnail's size.
size_t DataSizeAt(const std::string& bytes) { return 1028 + static_cast<size_t>(GetI32(bytes, 1024)); }

TEST(SaveFile, RefusesDamagedForeignAndInconsistentFiles) {
  struct TCase {
    const char* name;
    std::function<TMemoryStream()> file;
    bool frontRefuses = true; // a read of the header and thumbnail alone sees the fault too
  };
  const TCase cases[] = {
      {"a payload byte changed",
       [] {
         TVelSaveData save = FilledSave();
         std::string bytes = Bytes(Saved(save, true, true));
         // Here the checksum no longer matches. Reading only the front still accepts the file, so
         // that read does not verify the checksum.
         bytes[kChecked + 40] ^= 1;
         return TMemoryStream(bytes.data(), bytes.size());
       },
       false},
      {"cut short",
       [] {
         TVelSaveData save = FilledSave();
         const std::string bytes = Bytes(Saved(save, true, true));
         return TMemoryStream(bytes.data(), bytes.size() - 9);
       }},
      {"another magic", [] { return Rewrapped([](std::string& b) { b[9] = '1'; }); }},
      {"magic without its terminator", [] { return Rewrapped([](std::string& b) { b[10] = 'X'; }); }},
      {"another check block", [] { return Rewrapped([](std::string& b) { b[666] ^= 0x20; }); }},
      {"another key parameter",
       [] {
         // Saved with another key and not scrambled, the file is still refused by a loader with
         // kKey, through the check block.
         TVelSaveData save = FilledSave(kKey + 1);
         return Saved(save, false, false);
       }},
      {"header cut short", [] { return Rewrapped([](std::string& b) { b.resize(1000); }); }},
      {"negative thumbnail size", [] { return Rewrapped([](std::string& b) { PutI32(b, 1024, -8); }, false); }},
      {"thumbnail beyond the data",
       [] { return Rewrapped([](std::string& b) { PutI32(b, 1024, static_cast<int32_t>(b.size())); }); }},
      {"broken picture", [] { return Rewrapped([](std::string& b) { PutI32(b, 1028 + 18, 5000); }); }},
      {"negative data size", [] { return Rewrapped([](std::string& b) { PutI32(b, DataSizeAt(b), -1); }); }},
      {"data beyond the end",
       [] { return Rewrapped([](std::string& b) { PutI32(b, DataSizeAt(b), GetI32(b, DataSizeAt(b)) + 1); }); }},
      {"data size missing", [] { return Rewrapped([](std::string& b) { b.resize(DataSizeAt(b) + 2); }); }},
      {"data not compressed as flagged", [] { return Rewrapped([](std::string& b) { b[17] = 1; }, false); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream file = c.file();
    TVelSaveData loaded(kKey);
    EXPECT_FALSE(loaded.LoadFromStream(file, true, true));
    // A failed load clears the thumbnail, the data and the texts.
    EXPECT_EQ(loaded.Thumbnail(), nullptr);
    EXPECT_EQ(loaded.Data(), nullptr);
    EXPECT_EQ(loaded.Text(1), "") << "a failed load leaves the object clear";

    // The same bytes go through LoadFront, which reads only the header and the thumbnail.
    file.SetPosition(0);
    EXPECT_EQ(loaded.LoadFront(file, true), !c.frontRefuses);
    if (c.frontRefuses) {
      EXPECT_EQ(loaded.Thumbnail(), nullptr);
      EXPECT_EQ(loaded.Text(1), "");
    }
  }
}

TEST(ThumbnailBmp, WritesA555BottomUpBitmapWithPaddedRows) {
  TMemoryStream bmp;
  WriteBmp555(SmallPicture(), bmp);
  const std::string b = Bytes(bmp);
  // A 54-byte header, then two rows: three 2-byte pixels make 6 bytes, padded to 8.
  ASSERT_EQ(b.size(), 54u + 2 * 8);
  EXPECT_EQ(b.substr(0, 2), "BM");
  // The file size is 70 and the pixels start at 54. The info header is 40 bytes, the picture 3 by
  // 2. A positive height means rows are stored bottom up. There is 1 plane of 16 bits, no
  // compression, and 16 bytes of pixels.
  EXPECT_EQ(GetI32(b, 2), 70);
  EXPECT_EQ(GetI32(b, 10), 54);
  EXPECT_EQ(GetI32(b, 14), 40);
  EXPECT_EQ(GetI32(b, 18), 3);
  EXPECT_EQ(GetI32(b, 22), 2);
  EXPECT_EQ(b.substr(26, 4), std::string_view("\1\0\x10\0", 4));
  EXPECT_EQ(GetI32(b, 30), 0);
  EXPECT_EQ(GetI32(b, 34), 16);
  // Bottom row first: grey 0x84 is 16 in each 5-bit channel; white; black.
  EXPECT_EQ(b.substr(54, 8), std::string_view("\x10\x42\xFF\x7F\0\0\0\0", 8));
  EXPECT_EQ(b.substr(62, 8), std::string_view("\0\x7C\xE0\x03\x1F\0\0\0", 8));
}

TEST(ThumbnailBmp, ReadsTopDownRowsAndRefusesEverySizeThatDisagreesWithTheData) {
  TMemoryStream bmp;
  WriteBmp555(SmallPicture(), bmp);
  const std::string good = Bytes(bmp);
  auto read = [](const std::string& b) { return ReadBmp555(reinterpret_cast<const uint8_t*>(b.data()), b.size()); };
  ASSERT_NE(read(good), nullptr);

  std::string topDown = good;
  // A negative height marks top-down rows, so the reader swaps the rows relative to the file
  // written above.
  PutI32(topDown, 22, -2);
  const auto flipped = read(topDown);
  ASSERT_NE(flipped, nullptr);
  EXPECT_EQ(flipped->Row(0)[0], SmallPicture().Row(1)[0]);
  EXPECT_EQ(flipped->Row(1)[2], SmallPicture().Row(0)[2]);

  struct TCase {
    const char* name;
    size_t at;
    int32_t value;
  };
  // Each case overwrites one four-byte field of a good file so that it disagrees with the data or
  // the expected format. The read must then return null.
  const TCase cases[] = {
      {"file size beyond the data", 2, 71},
      {"pixels beyond the data", 10, 60},
      {"pixels inside the headers", 10, 50},
      {"info header too small", 14, 12},
      {"info header beyond the data", 14, 100},
      {"height beyond the data", 22, 3},
      {"huge height", 22, INT32_MIN},
      {"huge width", 18, 0x40000000},
      {"no width", 18, 0},
      {"no height", 22, 0},
      {"another depth", 26, 0x00180001},
      {"compressed", 30, 3},
      {"image size beyond the data", 34, 17},
      {"colour table beyond the offset", 46, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = good;
    PutI32(bad, c.at, c.value);
    EXPECT_EQ(read(bad), nullptr);
  }
  // Cuts at 0, 1, 53 (one byte short of the headers) and 69 (one byte short of the pixels).
  for (size_t cut : {0u, 1u, 53u, 69u}) EXPECT_EQ(read(good.substr(0, cut)), nullptr) << cut;
}

using test::TFileSizeLimit;
using test::TInFolder;

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Sorted, so the comparison does not depend on the order the folder lists its entries in.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveFileOnDisk, ReplacesTheFileAndKeepsTheOldOneWhenTheWriteFails) {
  test::TTempDir dir;
  fs::create_directories(dir.Path() / "savedata");
  // TInFolder makes the temporary folder the working folder for this test.
  TInFolder inFolder(dir.Path());

  TVelSaveData first = FilledSave();
  // The folder was created as "savedata", and this backslash path in mixed case still writes
  // there; the file name keeps its own case.
  ASSERT_TRUE(first.SaveToFile("SaveData\\Quick.svd", true, true));
  EXPECT_EQ(FolderNames(dir.Path() / "savedata"), std::vector<std::string>{"Quick.svd"});
  const std::string before = dir.Read("savedata/Quick.svd");

  TVelSaveData loaded(kKey);
  // The load also resolves the path without regard to case.
  ASSERT_TRUE(loaded.LoadFromFile("SAVEDATA\\quick.SVD", false, true));
  EXPECT_EQ(Bytes(*loaded.Data()), GameState());

  {
    // The size limit makes this write fail. The file from the first save must stay as it was, and
    // no temporary may be left.
    TFileSizeLimit fullDisk(100);
    TVelSaveData second = FilledSave();
    EXPECT_FALSE(second.SaveToFile("SaveData\\Quick.svd", false, false));
  }
  EXPECT_EQ(dir.Read("savedata/Quick.svd"), before);
  EXPECT_EQ(FolderNames(dir.Path() / "savedata"), std::vector<std::string>{"Quick.svd"}) << "no temporary left";

  TVelSaveData noData(kKey);
  EXPECT_FALSE(noData.SaveToFile("SaveData\\Quick.svd", true, true));
  EXPECT_EQ(dir.Read("savedata/Quick.svd"), before);

  // Game state the expander would refuse on loading: the save is not made.
  TVelSaveData tooLarge = FilledSave();
  TMemoryStream hugeState;
  // Game state one byte over kBpeMaxExpandedSize makes the save fail without touching the file.
  hugeState.SetSize(int64_t{kBpeMaxExpandedSize} + 1);
  tooLarge.SetData(hugeState);
  EXPECT_FALSE(tooLarge.SaveToFile("SaveData\\Quick.svd", true, true));
  EXPECT_EQ(dir.Read("savedata/Quick.svd"), before);

  EXPECT_FALSE(loaded.LoadFromFile("SaveData\\Missing.svd", true, true));
  EXPECT_EQ(loaded.Data(), nullptr);
  // A file saved with another key is refused.
  TVelSaveData other(kKey + 1);
  EXPECT_FALSE(other.LoadFromFile("SaveData\\Quick.svd", false, false));
}

// The header and the thumbnail come from the front of the file, whatever
// follows: a slot with a huge sparse tail answers them at once, and its data,
// larger than a save can be, is refused without being read.
TEST(SaveFileOnDisk, HeaderQueriesReadOnlyTheFrontOfTheFile) {
  test::TTempDir dir;
  fs::create_directories(dir.Path() / "SaveData");
  TInFolder inFolder(dir.Path());
  TVelSaveData save = FilledSave();
  ASSERT_TRUE(save.SaveToFile("SaveData\\slot.svd", true, true));
  // The file is grown to 1 TiB, which stays sparse on most file systems; the tail is never read by
  // the front queries below.
  fs::resize_file(dir.Path() / "SaveData/slot.svd", uintmax_t{1} << 40);

  for (const bool wantThumbnail : {false, true}) {
    TVelSaveData header(kKey);
    ASSERT_TRUE(header.LoadFromFile("SaveData\\slot.svd", wantThumbnail, false));
    EXPECT_EQ(header.Text(1), "chapter 1");
    EXPECT_EQ(header.Preview(), "preview");
    EXPECT_EQ(header.SaveTime(), save.SaveTime());
    EXPECT_EQ(header.Thumbnail() != nullptr, wantThumbnail);
    EXPECT_EQ(header.Data(), nullptr);
  }
  TVelSaveData whole(kKey);
  // The whole load refuses the oversized data and leaves the texts cleared.
  EXPECT_FALSE(whole.LoadFromFile("SaveData\\slot.svd", false, true));
  EXPECT_EQ(whole.Text(1), "");
}

TEST(SaveFileOnDisk, AHeaderIsReadAtAnyPositionOfTheStreamAndAnnouncedSizesAreChecked) {
  TVelSaveData save = FilledSave();
  const std::string bytes = Bytes(Saved(save, true, false));
  TMemoryStream shifted;
  shifted.WriteBuffer("prefix", 6);
  shifted.WriteBuffer(bytes.data(), bytes.size());
  // LoadFront starts at the stream's current position, here after six unrelated bytes.
  shifted.SetPosition(6);
  TVelSaveData loaded(kKey);
  ASSERT_TRUE(loaded.LoadFront(shifted, true));
  EXPECT_EQ(*loaded.Thumbnail(), SmallPicture());

  // A payload announced longer than the file is refused before anything is read.
  std::string longer = bytes;
  // Offset 8 of the wrapper holds the payload size. Setting it to the whole file size announces
  // more than the 12 bytes in front leave, so the read is refused.
  PutI32(longer, 8, static_cast<int32_t>(bytes.size()));
  TMemoryStream file(longer.data(), longer.size());
  EXPECT_FALSE(loaded.LoadFront(file, false));
}

} // namespace
} // namespace vel
