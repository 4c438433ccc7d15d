/*
 * Checks how TARGB8888 pixels are written into surface memory at 16, 24 and 32 bits. The 16-bit
 * formats, chosen by the green mask, truncate channels and write pixels in groups of four; 32-bit
 * writes are forced opaque and go in pairs; 24-bit writes every pixel. TFakeMemory supplies the
 * surface bytes, pre-filled with a marker that shows what was written. Further tests cover
 * clipping to surface and source, interlaced row selection through the global InterlaceFlag and
 * phase, and DrawToSurface's lock, mark-rows and unlock order on a back buffer.
 */
#include "imaging/image/argb_image.h"
#include "imaging/draw/interlace.h"
#include "imaging/image/surface_writers.h"
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vel {
namespace {

// Any byte still holding this value was never written.
constexpr uint8_t kUntouched = 0xAB;

// Surface memory with a wider pitch than its rows need, filled with a marker.
struct TFakeMemory {
  std::vector<uint8_t> bytes;
  TSurfaceDesc desc;

  TFakeMemory(int32_t width, int32_t height, int32_t bitCount, uint32_t greenMask = 0) {
    desc.width = width;
    desc.height = height;
    desc.rgbBitCount = bitCount;
    desc.greenMask = greenMask;
    // Eight spare bytes per row, so a writer that spills past a row or steps by width instead of
    // pitch is caught.
    desc.pitch = width * bitCount / 8 + 8;
    bytes.assign(size_t(desc.pitch) * size_t(height), kUntouched);
    desc.bits = bytes.data();
  }
  const uint8_t* At(int32_t x, int32_t y) const {
    return bytes.data() + size_t(y) * size_t(desc.pitch) + size_t(x) * size_t(desc.rgbBitCount / 8);
  }
  uint32_t Pixel32(int32_t x, int32_t y) const {
    uint32_t p;
    // memcpy reads the pixel without assuming alignment.
    std::memcpy(&p, At(x, y), 4);
    return p;
  }
  uint16_t Pixel16(int32_t x, int32_t y) const {
    uint16_t p;
    std::memcpy(&p, At(x, y), 2);
    return p;
  }
  bool Untouched(int32_t x, int32_t y) const {
    for (int i = 0; i < desc.rgbBitCount / 8; ++i)
      if (At(x, y)[i] != kUntouched) return false;
    return true;
  }
  // Nothing was written into the padding after each row.
  bool PaddingUntouched() const {
    for (int32_t y = 0; y < desc.height; ++y)
      for (int32_t i = desc.width * desc.rgbBitCount / 8; i < desc.pitch; ++i)
        if (bytes[size_t(y) * size_t(desc.pitch) + size_t(i)] != kUntouched) return false;
    return true;
  }
};

class SurfaceWriters : public testing::Test {
protected:
  SurfaceWriters() {
    five.SetSize(5, 1);
    five.Store()->pixels = {0x12345678, 0x80FF8040, 0x00FFFFFF, 0xFF000000, 0x7F0F1F2F};
  }
  // InterlaceFlag and the phase are global, so each test turns them off for the next.
  void TearDown() override {
    InterlaceFlag = false;
    SetInterlacePhase(0);
  }
  TARGB8888 five;
};

TEST_F(SurfaceWriters, SixteenBitsTruncateAndWriteGroupsOfFour) {
  const struct {
    uint32_t greenMask;
    std::vector<uint16_t> expected;
  } cases[] = {
      // ((p shr 8) and 0xF800) or ((p shr 5) and 0x07E0) or ((p shr 3) and 0x001F)
      {0x07E0, {0x32AF, 0xFC08, 0xFFFF, 0x0000}},
      // ((p shr 9) and 0x7C00) or ((p shr 6) and 0x03E0) or ((p shr 3) and 0x001F)
      {0x03E0, {0x194F, 0x7E08, 0x7FFF, 0x0000}},
  };
  // For 0x12345678 in 565: 0x123456 & 0xF800 = 0x3000, 0x91A2B3 & 0x07E0 = 0x02A0, and 0x2468ACF &
  // 0x1F = 0xF, together 0x32AF. Alpha never takes part, so 0x00FFFFFF gives 0xFFFF.
  for (const auto& c : cases) {
    TFakeMemory memory(6, 1, 16, c.greenMask);
    // Five pixels in groups of four: only the first four are written, and the fifth stays
    // untouched.
    EXPECT_EQ(five.CopyToSurfaceMemory(memory.desc, 0, 0, 0, 0, 5, 1), 1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(memory.Pixel16(i, 0), c.expected[size_t(i)]) << std::hex << c.greenMask;
    EXPECT_TRUE(memory.Untouched(4, 0));
    EXPECT_TRUE(memory.PaddingUntouched());
  }
}

TEST_F(SurfaceWriters, TwentyFourBitsWriteEveryPixel) {
  TFakeMemory memory(6, 1, 24);
  // Drawn at x = 1, so column 0 stays marked and all five pixels land in columns 1 to 5, each as
  // blue, green, red with alpha dropped: 0x12345678 gives 78 56 34.
  five.CopyToSurfaceMemory(memory.desc, 1, 0, 0, 0, 5, 1);
  EXPECT_TRUE(memory.Untouched(0, 0));
  const uint8_t expected[] = {0x78, 0x56, 0x34, 0x40, 0x80, 0xFF, 0xFF, 0xFF, 0xFF,
                              0x00, 0x00, 0x00, 0x2F, 0x1F, 0x0F};
  EXPECT_EQ(std::memcmp(memory.At(1, 0), expected, sizeof expected), 0);
  EXPECT_TRUE(memory.PaddingUntouched());
}

TEST_F(SurfaceWriters, ThirtyTwoBitsAreOpaqueAndWrittenInPairs) {
  TFakeMemory memory(6, 1, 32);
  five.CopyToSurfaceMemory(memory.desc, 0, 0, 0, 0, 5, 1);
  // Alpha is replaced by FF, so 0x00FFFFFF becomes 0xFFFFFFFF; the fifth pixel has no partner and
  // is skipped.
  const uint32_t expected[] = {0xFF345678, 0xFFFF8040, 0xFFFFFFFF, 0xFF000000};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(memory.Pixel32(i, 0), expected[i]);
  EXPECT_TRUE(memory.Untouched(4, 0));
}

TEST_F(SurfaceWriters, TooNarrowRowsAndOtherDepthsWriteNothing) {
  const struct {
    int32_t bitCount;
    uint32_t greenMask;
    int32_t width;
  } cases[] = {{16, 0x07E0, 3}, {16, 0x03E0, 3}, {32, 0, 1}, {24, 0, 0}, {8, 0, 5}, {15, 0, 5}};
  for (const auto& c : cases) {
    TFakeMemory memory(6, 1, c.bitCount, c.greenMask);
    EXPECT_TRUE(WriteSurface(*five.Store(), memory.desc, 0, 0, 0, 0, c.width, 1).Empty());
    EXPECT_EQ(memory.bytes, std::vector<uint8_t>(memory.bytes.size(), kUntouched)) << c.bitCount;
  }
}

TEST_F(SurfaceWriters, ClipToTheSurfaceAndTheSource) {
  TARGB8888 image;
  image.SetSize(4, 3);
  for (size_t i = 0; i < 12; ++i) image.Store()->pixels[i] = uint32_t(i + 1);
  const struct {
    int32_t x, y, left, top, right, bottom;
    // x and y place the rectangle on the surface, and left to bottom select source pixels; the
    // rest are the expected surface start, source start and size.
    int32_t firstX, firstY, sourceX, sourceY, width, height;
  } cases[] = {
      {1, 1, 0, 0, 4, 3, 1, 1, 0, 0, 4, 3},
      {-1, -2, 0, 0, 4, 3, 0, 0, 1, 2, 2, 1},  // 3 wide after the cut: pairs leave 1
      {3, 2, 4, 3, 0, 0, 3, 2, 0, 0, 2, 2},    // reversed rectangle; the surface ends at 5 x 4
      {0, 0, -2, 0, 2, 1, 2, 0, 0, 0, 2, 1},
  };
  for (const auto& c : cases) {
    TFakeMemory memory(5, 4, 32);
    // In the last case the rectangle starts two columns left of the source, so source column 0
    // lands at surface x = 2 and only two columns are copied.
    const TRowSpan rows = WriteSurface32(*image.Store(), memory.desc, c.x, c.y, c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(rows.top, c.firstY);
    // The returned span covers exactly the surface rows written.
    EXPECT_EQ(rows.bottom, c.firstY + c.height);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        const bool inside = x >= c.firstX && x < c.firstX + c.width && y >= c.firstY && y < c.firstY + c.height;
        if (inside) {
          const uint32_t source = image.Store()->Row(c.sourceY + y - c.firstY)[c.sourceX + x - c.firstX];
          // Every pixel inside is the source's with alpha forced to FF; everything else, padding
          // included, stays marked.
          EXPECT_EQ(memory.Pixel32(x, y), source | 0xFF000000u) << x << "," << y;
        } else {
          EXPECT_TRUE(memory.Untouched(x, y)) << x << "," << y;
        }
      }
    EXPECT_TRUE(memory.PaddingUntouched());
  }
}

TEST_F(SurfaceWriters, InterlaceWritesOnlyRowsOfThePhase) {
  TARGB8888 image;
  image.SetSize(2, 4);
  // Rows hold 0x100, 0x200, 0x300 and 0x400, so each written surface row shows which source row it
  // received.
  for (size_t i = 0; i < 8; ++i) image.Store()->pixels[i] = uint32_t(0x100 * (i / 2 + 1));
  const struct {
    int32_t phase, y;
    std::vector<int32_t> writtenRows; // surface rows
  } cases[] = {{0, 0, {0, 2}}, {1, 0, {1, 3}}, {0, 1, {2, 4}}, {1, 1, {1, 3}}, {1, 4, {5}}, {0, 5, {}}};
  for (const auto& c : cases) {
    TFakeMemory memory(2, 6, 32);
    InterlaceFlag = true;
    SetInterlacePhase(c.phase);
    const TRowSpan rows = WriteSurface32(*image.Store(), memory.desc, 0, c.y, 0, 0, 2, 4);
    const std::string name = "phase " + std::to_string(c.phase) + " y " + std::to_string(c.y);
    for (int32_t y = 0; y < 6; ++y) {
      const bool written = std::find(c.writtenRows.begin(), c.writtenRows.end(), y) != c.writtenRows.end();
      if (written)
        EXPECT_EQ(memory.Pixel32(0, y), 0xFF000000u | uint32_t(0x100 * (y - c.y + 1))) << name << " row " << y;
      else
        EXPECT_TRUE(memory.Untouched(0, y)) << name << " row " << y;
    }
    if (c.writtenRows.empty()) {
      EXPECT_TRUE(rows.Empty()) << name;
    } else {
      EXPECT_EQ(rows.top, c.writtenRows.front()) << name;
      // The span runs from the first written row to one past the last, skipped rows included.
      EXPECT_EQ(rows.bottom, c.writtenRows.back() + 1) << name;
    }
  }
}

// A back buffer that records what is done to it.
class TFakeBackBuffer : public TLockableSurface {
public:
  // Owns a 4 × 4 32-bit TFakeMemory; lockable decides whether Lock succeeds and hands that memory
  // out.
  explicit TFakeBackBuffer(bool lockable) : memory(4, 4, 32), lockable_(lockable) {}
  bool Lock(TSurfaceDesc& desc) override {
    log.push_back("lock");
    if (lockable_) desc = memory.desc;
    return lockable_;
  }
  void Unlock() override { log.push_back("unlock"); }
  // Logged with the row range so tests can check which rows were reported and in what order.
  void MarkRowsWritten(int32_t top, int32_t bottom) override {
    log.push_back("rows " + std::to_string(top) + ".." + std::to_string(bottom));
  }
  TFakeMemory memory;
  std::vector<std::string> log;

private:
  bool lockable_;
};

class TFakeDisplay : public TPresentTarget {
public:
  explicit TFakeDisplay(TLockableSurface* surface) : surface_(surface) {}
  // Returns the surface it was built with, which may be null.
  TLockableSurface* BackBuffer() override { return surface_; }
  bool Flip(bool) override { return true; }

private:
  TLockableSurface* surface_;
};

TEST(DrawToSurface, MarksTheWrittenRowsBeforeUnlocking) {
  TARGB8888 image;
  image.SetSize(2, 2);
  TFakeBackBuffer buffer(true);
  TFakeDisplay display(&buffer);
  EXPECT_EQ(image.DrawToSurface(&display, 1, 1, 0, 0, 2, 2), 1);
  // Drawn at (1, 1), the 2 × 2 image covers surface rows 1 and 2, reported as 1..3 between lock
  // and unlock.
  EXPECT_EQ(buffer.log, (std::vector<std::string>{"lock", "rows 1..3", "unlock"}));
  EXPECT_EQ(buffer.memory.Pixel32(1, 1), 0xFF000000u);

  buffer.log.clear();
  // Entirely off the 4 × 4 surface: the call still answers 1 and unlocks, but reports no rows.
  EXPECT_EQ(image.DrawToSurface(&display, 9, 9, 0, 0, 2, 2), 1);
  EXPECT_EQ(buffer.log, (std::vector<std::string>{"lock", "unlock"}));
}

TEST(DrawToSurface, AnswersZeroWithoutASurfaceToWriteTo) {
  TARGB8888 image;
  image.SetSize(2, 2);
  TFakeBackBuffer lost(false);
  TFakeDisplay lostDisplay(&lost);
  TFakeDisplay noBuffer(nullptr);
  // No display, a display without a back buffer, and a back buffer that will not lock all answer
  // 0.
  EXPECT_EQ(image.DrawToSurface(nullptr, 0, 0, 0, 0, 2, 2), 0);
  EXPECT_EQ(image.DrawToSurface(&noBuffer, 0, 0, 0, 0, 2, 2), 0);
  EXPECT_EQ(image.DrawToSurface(&lostDisplay, 0, 0, 0, 0, 2, 2), 0);
  // A failed lock is never followed by an unlock, and nothing is written.
  EXPECT_EQ(lost.log, std::vector<std::string>{"lock"});
  EXPECT_TRUE(lost.memory.Untouched(0, 0));
}

} // namespace
} // namespace vel
