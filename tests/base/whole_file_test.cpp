#include "base/whole_file.h"

#include "base/data_access.h"
#include "base/file_pack.h"
#include "base/hash_file_pack.h"
#include "base/hash_table.h"
#include "base/little_endian.h"
#include "base/settings_files.h"
#include "support/folder_guards.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <string>

namespace vel {
namespace {

namespace fs = std::filesystem;

constexpr TWholeFileKind kKinds[] = {TWholeFileKind::Settings, TWholeFileKind::SystemData, TWholeFileKind::Save,
                                     TWholeFileKind::PackIndex, TWholeFileKind::GameData};

// Writes `head` at the start of the file and grows it, without disk blocks, to `size` bytes.
fs::path WriteSparse(const test::TTempDir& dir, const fs::path& relative, int64_t size, std::string_view head = "x") {
  const fs::path path = dir.Write(relative, head);
  fs::resize_file(path, static_cast<uintmax_t>(size));
  return path;
}

TEST(WholeFile, EachKindReadsASmallFileWholeAndRefusesOneByteOverItsLimit) {
  test::TTempDir dir;
  test::TInFolder inside(dir.Path());
  for (const TWholeFileKind kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_GE(WholeFileLimit(kind), int64_t{1} << 20);
    dir.Write("small.txt", "Key=value\r\n");
    const auto small = ReadWholeFileBeneath("small.txt", kind);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(std::string(small->Bytes().begin(), small->Bytes().end()), "Key=value\r\n");
    EXPECT_EQ(small->Position(), 0);

    WriteSparse(dir, "large.txt", WholeFileLimit(kind) + 1);
    EXPECT_EQ(ReadWholeFileBeneath("large.txt", kind), nullptr);
  }
  EXPECT_EQ(ReadWholeFileBeneath("missing.txt", TWholeFileKind::Settings), nullptr);
}

// A stream that says it is far larger than memory can hold, or shorter than it
// is, is refused without an exception.
class TLyingStream final : public TStream {
public:
  explicit TLyingStream(int64_t size) : size_(size) {}
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  int64_t Size() const override { return size_; }
  void SetSize(int64_t) override {}

private:
  int64_t size_;
};

TEST(WholeFile, AStreamThatCannotDeliverItsSizeGivesNothing) {
  for (const int64_t size : {int64_t{-1}, int64_t{100}, WholeFileLimit(TWholeFileKind::GameData) + 1}) {
    TLyingStream stream(size);
    EXPECT_EQ(ReadWhole(stream, TWholeFileKind::GameData), nullptr) << size;
  }
}

// Every reader of a whole file in the base layer treats a file over its kind's
// limit as the file it cannot read, and allocates nothing for it.
TEST(WholeFile, ReadersOfTheBaseLayerTreatAnOverLimitFileAsUnreadable) {
  test::TTempDir dir;
  test::TInFolder inside(dir.Path());
  const struct {
    const char* reader;
    std::function<void()> makeOverLimit;
    std::function<bool()> readsIt;
  } cases[] = {
      {"player settings",
       [&] { WriteSparse(dir, "GameData/System/config.txt", int64_t{1} << 40, "MessageSpeed=33\r\n"); },
       [] {
         TSystemData config;
         testing::internal::CaptureStderr();
         LoadConfigFile(config, "GameData\\System\\config.txt");
         const std::string said = testing::internal::GetCapturedStderr();
         EXPECT_EQ(said, "vel: GameData/System/config.txt cannot be read as settings; using the default settings\n");
         // The file is left alone rather than replaced by the defaults.
         EXPECT_FALSE(SaveConfigFile(config, "GameData\\System\\config.txt"));
         return config.MessageSpeed != TSystemData().MessageSpeed;
       }},
      {"loose game data",
       [&] { WriteSparse(dir, "GameData/big.bmp", WholeFileLimit(TWholeFileKind::GameData) + 1, "BM"); },
       [] { return OpenDataStream("big.bmp") != nullptr; }},
      {"hash table file",
       [&] { WriteSparse(dir, "labels.hash", WholeFileLimit(TWholeFileKind::PackIndex) + 1); },
       [&] { return THashTable(16).LoadFromFile(dir.Path() / "labels.hash"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reader);
    c.makeOverLimit();
    EXPECT_FALSE(c.readsIt());
  }
}

TEST(WholeFile, AnOverLimitPackIndexIsSetAsideAndTheDirectoryServes) {
  test::TTempDir dir;
  const fs::path pack = test::BuildPack(dir.Path(), 0, {{"a.txt", "alpha"}});
  WriteSparse(dir, "data0.hash", WholeFileLimit(TWholeFileKind::PackIndex) + 1);
  THashFilePack opened("data0", true, dir.Path());
  EXPECT_EQ(opened.Table(), nullptr);
  const auto entry = opened.Open("a.txt");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::string(entry->Bytes().begin(), entry->Bytes().end()), "alpha");
}

// A pack whose trailer puts its directory further back than a directory can
// be is an empty pack: the directory is never read.
TEST(WholeFile, AnOverLimitPackDirectoryMakesAnEmptyPack) {
  test::TTempDir dir;
  const int64_t size = WholeFileLimit(TWholeFileKind::PackIndex) + 2 * int64_t{kPackTrailerSize};
  const fs::path path = WriteSparse(dir, "data0.pack", size, "");
  uint8_t trailer[kPackTrailerSize] = {};
  std::memcpy(trailer, kPackSignature, sizeof kPackSignature);
  StoreLE<uint32_t>(trailer + kPackSignatureSize, 1);
  StoreLE<uint64_t>(trailer + kPackSignatureSize + 4, 0);
  TFileStream file(path, TFileMode::OpenReadWrite);
  file.SetPosition(size - static_cast<int64_t>(kPackTrailerSize));
  file.WriteBuffer(trailer, sizeof trailer);
  TFilePack pack(path, false);
  EXPECT_EQ(pack.Count(), 0);
}

} // namespace
} // namespace vel
