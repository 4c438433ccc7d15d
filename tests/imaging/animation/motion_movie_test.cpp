/*
 * Tests TMotionMovie, which opens a movie built in memory by MakeMotionMovie from a spec, seeks by
 * time or frame and hands out the current picture through GetFrame, and TARGB8888Movie, which
 * wraps it as a timed image. Solid and Frames build specs of solid raw pictures. OpenMovie turns a
 * spec into an opened movie, and FirstPixel reads back one pixel of the current frame. The tests
 * cover seek clamping, picture reuse through reference frames, the raw and JPEG picture types,
 * damaged or degenerate files that must keep the last good picture, and loading the wrapper from a
 * window of a larger stream.
 */
#include "imaging/animation/argb_movie.h"
#include "imaging/animation/motion_movie.h"
#include "imaging/image_fixtures.h"
#include "support/motion_movie_writer.h"

#include "base/stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace vel {
namespace {

using test::MakeMotionMovie;
using test::TMotionFrameSpec;
using test::TMotionMovieSpec;
using test::TMotionPicture;

// Type 16 stores plain RGB and is read back with alpha 0xFF, so callers compare against
// 0xFF-prefixed values. The pixel count w * h is formed in int32_t before the size_t cast.
TMotionPicture Solid(uint32_t rgb, int32_t w = 2, int32_t h = 1) {
  return TMotionPicture{.type = 16, .width = w, .height = h, .pixels = std::vector<uint32_t>(size_t(w * h), rgb)};
}

// A movie of n frames, frame i showing its own solid picture with id i.
TMotionMovieSpec Frames(int32_t n, int32_t indexStep = 0) {
  TMotionMovieSpec spec;
  spec.indexStep = indexStep;
  // Frame i is coloured 0x101010 * i, so frame 3 is 0x303030 and reads back as 0xFF303030.
  for (int32_t i = 0; i < n; ++i) spec.frames.push_back({.pictureId = i, .picture = Solid(0x101010u * uint32_t(i))});
  return spec;
}

std::unique_ptr<TMotionMovie> OpenMovie(const TMotionMovieSpec& spec) {
  auto movie = std::make_unique<TMotionMovie>();
  // A failed Open is reported through EXPECT_TRUE, but the movie is still returned so the test can
  // go on probing it.
  EXPECT_TRUE(movie->Open(std::make_unique<TMemoryStream>(MakeMotionMovie(spec))));
  return movie;
}

uint32_t FirstPixel(TMotionMovie& movie) {
  const TPixelStore* bitmap = movie.GetFrame();
  // 0xDEADBEEF stands for "no bitmap", so a null GetFrame can never match any expected colour.
  return bitmap ? bitmap->pixels.at(0) : 0xDEADBEEF;
}

// With four frames over the 1000 ms that the wrapper test reports for this spec, each frame lasts
// 250 ms. So 1000 clamps to frame 3, -5 clamps to frame 0, and 600 lands in frame 2 (0x202020).
TEST(MotionMovie, SeekTimeClampsToFirstAndLastFrame) {
  auto movie = OpenMovie(Frames(4));
  movie->SeekTime(1000);
  EXPECT_EQ(movie->CurrentFrame(), 3);
  EXPECT_EQ(FirstPixel(*movie), 0xFF303030u);
  movie->SeekTime(-5);
  EXPECT_EQ(movie->CurrentFrame(), 0);
  EXPECT_EQ(FirstPixel(*movie), 0xFF000000u);
  movie->SeekTime(600);
  EXPECT_EQ(FirstPixel(*movie), 0xFF202020u);
}

TEST(MotionMovie, SeeksThroughTheIndexBothWays) {
  // The same seeks run for several index steps, including 0. The targets jump both forward and
  // back and take in the last frame (22) and the first (0).
  for (int32_t step : {0, 1, 4, 5}) {
    auto movie = OpenMovie(Frames(23, step));
    for (int32_t target : {17, 3, 22, 21, 0, 9}) {
      movie->SeekFrame(target);
      // Past frame 15 the colour product spills above 24 bits, for example 17 * 0x101010 =
      // 0x1111110. The pixel keeps only the low 24 bits under alpha 0xFF, hence the mask.
      EXPECT_EQ(FirstPixel(*movie), 0xFF000000u | (0x101010u * uint32_t(target) & 0xFFFFFFu))
          << "step " << step << " frame " << target;
    }
  }
}

// Frames 1 and 2 show picture 0 by referring back to earlier frames, and frame 4 shows picture 3
// the same way. Only frames 0 and 3 carry a picture that must be decoded.
TEST(MotionMovie, FramesReusingThePictureCostNoDecode) {
  TMotionMovieSpec spec = Frames(5);
  spec.frames[1] = {.pictureId = 0, .referenceFrame = 0};
  spec.frames[2] = {.pictureId = 0, .referenceFrame = 1};
  spec.frames[4] = {.pictureId = 3, .referenceFrame = 3};
  auto movie = OpenMovie(spec);
  // The decode count after each seek is 1 for frames 0 to 2 because they share picture 0. It
  // becomes 2 at frame 3 and stays 2 at frame 4, which reuses frame 3's picture.
  const uint64_t expected[] = {1, 1, 1, 2, 2};
  for (int32_t f = 0; f < 5; ++f) {
    movie->SeekFrame(f);
    EXPECT_EQ(FirstPixel(*movie), f < 3 ? 0xFF000000u : 0xFF303030u) << f;
    EXPECT_EQ(movie->DecodeCount(), expected[f]) << f;
  }
}

TEST(MotionMovie, RawPixelsExpand) {
  struct Case {
    int32_t type;
    uint32_t stored;
    uint32_t expected;
    bool alpha;
  };
  // Type 17 keeps its stored alpha. Type 18 expands a 16-bit value in which the full middle field
  // reaches 0xFF while the full outer fields give 0xFB. Type 19 repeats each 4-bit field into a
  // byte, so 0x1234 becomes 0x11223344. HasAlpha is true only for 17 and 19.
  for (Case c : {Case{16, 0x123456, 0xFF123456, false}, Case{17, 0x80123456, 0x80123456, true},
                 Case{18, 0xFFFF, 0xFFFBFFFB, false}, Case{18, 0x0000, 0xFF000000, false},
                 Case{18, 0xF800, 0xFFFB0000, false}, Case{19, 0x8F00, 0x88FF0000, true},
                 Case{19, 0x1234, 0x11223344, true}}) {
    TMotionMovieSpec spec;
    // The checked pixel is the third of three, so the expansion must walk the row rather than only
    // fill its first pixel.
    spec.frames.push_back({.picture = {.type = c.type, .width = 3, .height = 1, .pixels = {0, 0, c.stored}}});
    auto movie = OpenMovie(spec);
    const TPixelStore* bitmap = movie->GetFrame();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixels[2], c.expected) << "type " << c.type << " " << std::hex << c.stored;
    EXPECT_EQ(movie->HasAlpha(), c.alpha) << c.type;
  }
}

// JPEG is lossy, so each of the four bytes may differ by up to 3.
bool Near(uint32_t a, uint32_t b) {
  for (int s = 0; s < 32; s += 8)
    if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > 3) return false;
  return true;
}

// Type 0 is a colour JPEG, type 1 a grey one, and type 2 a colour JPEG whose separate grey JPEG
// supplies alpha. Frame 3's alpha picture is 4 x 8 against an 8 x 8 colour picture.
TEST(MotionMovie, JpegPicturesWithGreyAndAlpha) {
  const TPixelStore colour(8, 8);
  TPixelStore orange(8, 8), grey(8, 8);
  std::fill(orange.pixels.begin(), orange.pixels.end(), 0xFFF08020u);
  std::fill(grey.pixels.begin(), grey.pixels.end(), 0xFF404040u);
  TPixelStore small(4, 8);
  TMotionMovieSpec spec;
  spec.frames = {
      {.pictureId = 0, .picture = {.type = 0, .jpeg = test::MakeJpeg(orange, false)}},
      {.pictureId = 1, .picture = {.type = 1, .jpeg = test::MakeJpeg(grey, true)}},
      {.pictureId = 2,
       .picture = {.type = 2, .jpeg = test::MakeJpeg(orange, false), .alphaJpeg = test::MakeJpeg(grey, true)}},
      {.pictureId = 3,
       .picture = {.type = 2, .jpeg = test::MakeJpeg(orange, false), .alphaJpeg = test::MakeJpeg(small, true)}},
  };
  auto movie = OpenMovie(spec);
  struct Expect {
    uint32_t pixel;
    bool alpha;
  };
  // The grey 0x40 alpha image turns orange into 0x40F08020 at frame 2. Frame 3 is refused, so it
  // still shows frame 2's picture and alpha flag.
  const Expect expected[] = {{0xFFF08020, false}, {0xFF404040, false}, {0x40F08020, true}, {0x40F08020, true}};
  for (int32_t f = 0; f < 4; ++f) {
    movie->SeekFrame(f);
    EXPECT_TRUE(Near(FirstPixel(*movie), expected[f].pixel)) << f << " " << std::hex << FirstPixel(*movie);
    EXPECT_EQ(movie->HasAlpha(), expected[f].alpha) << f;
  }
  EXPECT_EQ(movie->DecodeCount(), 3u); // the alpha picture of another size is refused
}

// Frame 0 is made distinctive (0xABCDEF), and each case breaks frame 1 or 2. Seeking to the broken
// frame must leave the first frame's picture in place.
TEST(MotionMovie, DamagedFramesKeepTheLastPicture) {
  struct Case {
    const char* name;
    void (*damage)(TMotionMovieSpec&);
    int32_t badFrame;
  };
  const Case cases[] = {
      {"reference cycle",
       [](TMotionMovieSpec& s) {
         // Frames 1 and 2 name each other as reference, so resolving frame 2 must stop rather than
         // loop.
         s.frames[1] = {.pictureId = 7, .referenceFrame = 2};
         s.frames[2] = {.pictureId = 7, .referenceFrame = 1};
       },
       2},
      {"reference off the block", [](TMotionMovieSpec& s) { s.referenceDeltas = {{1, 1 << 30}}; }, 1},
      {"raw size beyond its data", [](TMotionMovieSpec& s) { s.frames[1].picture.width = 1 << 12; }, 1},
      {"negative raw size", [](TMotionMovieSpec& s) { s.frames[1].picture.height = -1; }, 1},
      {"unknown picture type", [](TMotionMovieSpec& s) { s.frames[1].picture.type = 5; }, 1},
      {"broken JPEG",
       [](TMotionMovieSpec& s) { s.frames[1].picture = {.type = 0, .jpeg = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3}}; }, 1},
  };
  for (const Case& c : cases) {
    TMotionMovieSpec spec = Frames(3);
    spec.frames[0].picture = Solid(0xABCDEF);
    c.damage(spec);
    auto movie = OpenMovie(spec);
    EXPECT_EQ(FirstPixel(*movie), 0xFFABCDEFu) << c.name;
    movie->SeekFrame(c.badFrame);
    // The repeated read checks that a GetFrame after the failed seek still returns the kept
    // picture.
    EXPECT_EQ(FirstPixel(*movie), 0xFFABCDEFu) << c.name;
    EXPECT_EQ(FirstPixel(*movie), 0xFFABCDEFu) << c.name;
  }
}

// A zero duration must not be divided by, so SeekTime falls back to frame 0. SeekFrame still works
// with an index whose three entries are identical.
TEST(MotionMovie, DegenerateHeadersNeitherDivideNorLoop) {
  TMotionMovieSpec zero = Frames(3);
  zero.duration = 0;
  zero.index = {{{5, 0}, {5, 0}, {5, 0}}};
  auto movie = OpenMovie(zero);
  movie->SeekTime(500);
  EXPECT_EQ(FirstPixel(*movie), 0xFF000000u);
  movie->SeekFrame(2);
  EXPECT_EQ(FirstPixel(*movie), 0xFF202020u);

  TMotionMovieSpec empty = Frames(2);
  // A header claiming no frames opens but yields no bitmap. One claiming 40 frames for three
  // stored is refused at Open.
  empty.frameCount = 0;
  movie = OpenMovie(empty);
  movie->SeekTime(100);
  EXPECT_EQ(movie->GetFrame(), nullptr);

  TMotionMovieSpec overcounted = Frames(3);
  overcounted.frameCount = 40;
  TMotionMovie refused;
  EXPECT_FALSE(refused.Open(std::make_unique<TMemoryStream>(MakeMotionMovie(overcounted))));

  const auto file = MakeMotionMovie(Frames(3));
  // Cuts at 10 bytes, 60 bytes and four bytes short of the end must each make Open fail.
  for (size_t cut : {size_t(10), size_t(60), file.size() - 4}) {
    TMotionMovie truncated;
    EXPECT_FALSE(truncated.Open(
        std::make_unique<TMemoryStream>(std::vector<uint8_t>(file.begin(), file.begin() + long(cut)))))
        << cut;
  }
}

// The movie bytes sit between a 3-byte prefix and a 4-byte tail. LoadFromStream is given the exact
// length and starts from the current position.
TEST(ARGB8888Movie, ShowsTheMovieTimeAndRenewsIdOnlyForNewPictures) {
  TMotionMovieSpec spec = Frames(4);
  spec.frames[1] = {.pictureId = 0, .referenceFrame = 0};
  spec.frames[3].picture = {.type = 17, .width = 2, .height = 1, .pixels = {0x80FFFFFF, 0x80FFFFFF}};
  const auto file = MakeMotionMovie(spec);
  TMemoryStream stream;
  stream.WriteBuffer("xyz", 3);
  stream.WriteBuffer(file.data(), file.size());
  stream.WriteBuffer("tail", 4);
  // Starts the load at the first movie byte, just past "xyz".
  stream.SetPosition(3);

  TARGB8888Movie movie;
  ASSERT_TRUE(movie.LoadFromStream(&stream, int64_t(file.size())));
  EXPECT_EQ(movie.GetDuration(), 1000);
  TARGB8888* image = movie.Image();
  ASSERT_FALSE(image->Empty());
  EXPECT_EQ(image->Store()->pixels[0], 0xFF000000u);
  const uint32_t first = image->Id();
  // At 250 ms per frame, 300 is frame 1 and 900 is frame 3. Id changes only when a different
  // picture appears, so frame 1's reuse of picture 0 keeps it.
  image->OnTime(300); // frame 1 reuses picture 0
  EXPECT_EQ(image->Id(), first);
  EXPECT_FALSE(image->HasAlpha());
  image->OnTime(900);
  EXPECT_NE(image->Id(), first);
  EXPECT_EQ(image->Store()->pixels[0], 0x80FFFFFFu);
  EXPECT_TRUE(image->HasAlpha());

  // Junk bytes and a null stream are both refused. OnTime is still called afterwards, so a refused
  // load must leave the image usable.
  TMemoryStream junk(std::vector<uint8_t>(16, 0xFF));
  EXPECT_FALSE(movie.LoadFromStream(&junk, 16));
  EXPECT_FALSE(movie.LoadFromStream(nullptr, 16));
  image->OnTime(100);
}

} // namespace
} // namespace vel
