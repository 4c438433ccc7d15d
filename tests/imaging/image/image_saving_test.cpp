/*
 * Checks the two ways a TARGB8888 writes itself out. SaveToStream emits an uncompressed 32-bit BMP
 * and reports failure by returning false, while SaveJpegToStream emits a baseline JPEG and lets a
 * stream write error escape as EStreamError. Each written stream is decoded again with
 * DecodeBmpStream or DecodeJpgStream and compared with the source pixels.
 */
#include "imaging/image_fixtures.h"

#include "base/stream.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/image_codecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vel {
namespace {

// A stream that refuses every write.
class TFullStream : public TStream {
public:
  size_t Read(void*, size_t) override { return 0; }
  // Answering 0 to every write is what makes both save paths see a stream with no room.
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  int64_t Size() const override { return 0; }
  void SetSize(int64_t) override {}
};

// Hands the fixture's pixel store to the image through AssignBitmap; the tests then compare
// against image.Store() rather than the fixture.
void Fill(TARGB8888& image, const TPixelStore& pixels) { image.AssignBitmap(&pixels); }

TEST(SaveToStream, WritesA32BitBottomUpBmpKeepingAlpha) {
  TARGB8888 image;
  Fill(image, test::Picture(3, 2, {0x00112233, 0x80445566, 0xFF778899, 0x01020304, 0x7F000000, 0xFFFFFFFF}));
  TMemoryStream stream;
  ASSERT_TRUE(image.SaveToStream(&stream));
  const auto& bytes = stream.Bytes();
  // A 14-byte file header, a 40-byte info header, then 3 × 2 pixels of 4 bytes each with no row
  // padding.
  ASSERT_EQ(bytes.size(), 14u + 40u + 24u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[28], 32); // bits per pixel
  EXPECT_EQ(bytes[22], 2);  // positive height: bottom row first
  // Pixel data starts at 54. Bottom-up, the first pixel stored is the bottom row's first,
  // 0x01020304, written little-endian as B, G, R, A, so offset 54 holds 0x04 and 57 holds the
  // alpha 0x01.
  EXPECT_EQ(bytes[54], 0x04);
  EXPECT_EQ(bytes[57], 0x01);

  stream.SetPosition(0);
  EXPECT_EQ(DecodeBmpStream(stream)->pixels, image.Store()->pixels);
}

TEST(SaveToStream, FailsWithoutStreamPictureOrRoom) {
  TARGB8888 empty;
  TARGB8888 zero;
  zero.SetSize(0, 0);
  TARGB8888 image;
  image.SetSize(2, 2);
  TMemoryStream stream;
  TFullStream full;
  EXPECT_FALSE(image.SaveToStream(nullptr));
  EXPECT_FALSE(empty.SaveToStream(&stream));
  EXPECT_FALSE(zero.SaveToStream(&stream));
  EXPECT_FALSE(image.SaveToStream(&full));
  // The empty and zero-sized images write nothing at all before refusing.
  EXPECT_EQ(stream.Size(), 0);
}

TEST(SaveJpegToStream, WritesAnOpaqueBaselineJpeg) {
  const TPixelStore photo = test::PhotoLike(40, 24, true);
  TARGB8888 image;
  Fill(image, photo);
  TMemoryStream stream;
  image.SaveJpegToStream(&stream, 90);
  const auto& bytes = stream.Bytes();
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  const uint8_t baseline[] = {0xFF, 0xC0};
  // FF C0 is the baseline start-of-frame marker, found after the FF D8 start-of-image.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), baseline, baseline + 2), bytes.end());

  auto decoded = DecodeJpgStream(stream);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, 40);
  for (size_t i = 0; i < photo.pixels.size(); ++i) {
    // Every pixel decodes fully opaque, and each of blue, green and red stays within 40 of the
    // source at quality 90.
    EXPECT_EQ(decoded->pixels[i] >> 24, 255u);
    for (int shift = 0; shift < 24; shift += 8)
      ASSERT_LE(std::abs(int(decoded->pixels[i] >> shift & 255) - int(photo.pixels[i] >> shift & 255)), 40) << i;
  }
}

TEST(SaveJpegToStream, QualityChoosesTheSize) {
  TARGB8888 image;
  Fill(image, test::PhotoLike(64, 64, false));
  TMemoryStream low, high;
  image.SaveJpegToStream(&low, 10);
  image.SaveJpegToStream(&high, 100);
  // Quality 100 must give more than twice the bytes of quality 10 for the same 64 × 64 picture.
  EXPECT_LT(low.Size() * 2, high.Size());
}

TEST(SaveJpegToStream, NothingWithoutAPictureAndWriteErrorsPassOn) {
  TARGB8888 empty;
  TMemoryStream stream;
  empty.SaveJpegToStream(&stream, 80);
  EXPECT_EQ(stream.Size(), 0);

  TARGB8888 image;
  image.SetSize(8, 8);
  TFullStream full;
  // Unlike SaveToStream, the JPEG path throws on a refused write instead of returning.
  EXPECT_THROW(image.SaveJpegToStream(&full, 80), EStreamError);
}

} // namespace
} // namespace vel
