/*
 * Drives TJpegLoader's row-by-row decoding through a TJpegRowSink that records every call. Decode
 * calls Begin once with the width, height and row format, and only after Begin accepts does it
 * pass each row and its index to GreyRow or ColourRow. A null or empty stream and a refusing sink
 * make Decode return false, while data that is not JPEG throws EImageError before Begin is
 * reached.
 */
#include "imaging/image/jpeg_loader.h"
#include "imaging/image_fixtures.h"

#include "base/stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace vel {
namespace {

// Records what the loader hands out.
class TRecordingSink final : public TJpegRowSink {
public:
  // accept is what Begin answers, letting a test refuse the picture.
  explicit TRecordingSink(bool accept = true) : accept_(accept) {}
  bool Begin(int32_t width, int32_t height, int32_t format) override {
    begins.push_back({width, height, format});
    return accept_;
  }
  void GreyRow(const uint8_t* row, int32_t y) override { rows.push_back({y, kGrey, row[0]}); }
  // The test expects byte 1 of a colour row to be near the source's green, 0xA0 in 0xFF20A060.
  void ColourRow(const uint8_t* row, int32_t y) override { rows.push_back({y, kColour, row[1]}); }

  struct Row {
    int32_t y, format, sample;
  };
  std::vector<std::vector<int32_t>> begins;
  std::vector<Row> rows;

private:
  bool accept_;
};

TEST(JpegLoader, HandsOutEveryRowInOrderInItsFormat) {
  TPixelStore picture(5, 3);
  // Every pixel is A = FF, R = 20, G = A0, B = 60, so each row carries one value per channel.
  std::fill(picture.pixels.begin(), picture.pixels.end(), 0xFF20A060u);
  for (bool grey : {false, true}) {
    TMemoryStream stream(test::MakeJpeg(picture, grey));
    TRecordingSink sink;
    ASSERT_TRUE(TJpegLoader().Decode(&stream, sink));
    const int32_t format = grey ? TJpegRowSink::kGrey : TJpegRowSink::kColour;
    // Begin is called exactly once, with the picture's size and the format that matches how it was
    // encoded.
    EXPECT_EQ(sink.begins, (std::vector<std::vector<int32_t>>{{5, 3, format}}));
    ASSERT_EQ(sink.rows.size(), 3u);
    for (int32_t y = 0; y < 3; ++y) {
      EXPECT_EQ(sink.rows[size_t(y)].y, y);
      EXPECT_EQ(sink.rows[size_t(y)].format, format);
      // A tolerance of 3 absorbs the JPEG loss.
      EXPECT_NEAR(sink.rows[size_t(y)].sample, 0xA0, 3); // green (the grey source)
    }
  }
}

TEST(JpegLoader, RefusalsAndRejectedData) {
  TRecordingSink sink;
  TJpegLoader loader;
  TMemoryStream empty;
  EXPECT_FALSE(loader.Decode(nullptr, sink));
  EXPECT_FALSE(loader.Decode(&empty, sink));

  auto jpeg = test::MakeJpeg(TPixelStore(4, 4), false);
  TRecordingSink refusing(false);
  // A sink that answers false in Begin ends decoding with false and receives no rows.
  EXPECT_FALSE(loader.Decode(jpeg.data(), jpeg.size(), refusing));
  EXPECT_TRUE(refusing.rows.empty());

  const std::vector<uint8_t> notJpeg = {0x12, 0x34, 0x56, 0x78};
  // Four bytes with no JPEG start are refused by throwing, and Begin never runs.
  EXPECT_THROW(loader.Decode(notJpeg.data(), notJpeg.size(), sink), EImageError);
  EXPECT_TRUE(sink.begins.empty());
}

} // namespace
} // namespace vel
