/*
 * Tests the movie player against a fake 160 x 120 back buffer, a test clock and movies written
 * into a temporary folder. Each test writes a clip with WriteMovie and opens it in
 * TDirectShowPlayer or in TVelDirectShowPlayer, which looks names up inside the movie folder and
 * saves a 156-byte record. It then drives the player with Play, Update, Pause and SeekMs and reads
 * pixels back. The clip puts the frame number into the green channel of its left half, so reading
 * one pixel tells which picture is on screen. The fixture installs the clock and sets the decoder
 * flag before each test, and restores both afterwards.
 */
#include "base/budget.h"
#include "base/data_access.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "devices/direct_show_player.h"
#include "devices/movie_decoder.h"
#include "platform/back_buffer.h"
#include "platform/clock.h"
#include "platform/sound_device.h"
#include "platform/surface.h"
#include "support/folder_guards.h"
#include "support/movie_writer.h"
#include "support/ogg_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace vel::test {
namespace {

// The fake target's fill colour: any pixel still equal to it was never drawn.
constexpr uint32_t kBackground = 0xFF123456;

// A 160 x 120 back buffer whose presents are counted.
class TFakeTarget final : public TPresentTarget {
public:
  // Every pixel starts as kBackground so that a test can count exactly which pixels a draw
  // touched.
  TFakeTarget() {
    buffer_.Reset(160, 120);
    TSurfaceDesc desc;
    buffer_.Lock(desc);
    for (int32_t y = 0; y < desc.height; ++y)
      for (int32_t x = 0; x < desc.width; ++x) Pixel(x, y) = kBackground;
    buffer_.Unlock();
  }
  TLockableSurface* BackBuffer() override { return &buffer_; }
  // Each present increments flips, which lets a test see whether Update produced a frame at all.
  bool Flip(bool) override {
    ++flips;
    return true;
  }
  // The lock is taken only to learn the bits pointer and the pitch. The pixel is found y * pitch
  // bytes into the buffer and then x 32-bit words along, so x and y must lie inside 160 x 120.
  uint32_t& Pixel(int32_t x, int32_t y) {
    TSurfaceDesc desc;
    buffer_.Lock(desc);
    buffer_.Unlock();
    return reinterpret_cast<uint32_t*>(desc.bits + y * desc.pitch)[x];
  }
  int flips = 0;

private:
  TBackBuffer buffer_;
};

// Picture i of the clip: its left half red with i * 10 in green, its right half blue.
uint32_t ClipLeft(int frame) { return 0xFF0000u | static_cast<uint32_t>(frame * 10) << 8; }
// Pure blue for the right half of every frame, so it does not change as frames advance.
constexpr uint32_t kClipRight = 0x0000FFu;

// Twenty-five frames at 25 fps make 1000 ms, one frame every 40 ms, which is the timing the Update
// steps below rely on.
TMovieSpec Clip() {
  TMovieSpec spec;
  spec.width = 32;
  spec.height = 24;
  spec.fps = 25;
  spec.frames = 25;
  // Columns 0 to 15 take the frame's left colour and columns 16 to 31 are blue; the row is
  // ignored.
  spec.pixel = [](int frame, int x, int) { return x < 16 ? ClipLeft(frame) : kClipRight; };
  return spec;
}

class MoviePlayerTest : public ::testing::Test {
protected:
  // inFolder_ is built from folder_.Path(), which works only because folder_ is declared before
  // inFolder_ and is therefore constructed first.
  MoviePlayerTest() : inFolder_(folder_.Path()) {
    SetClockSource(&clock_);
    ClosePacks();
    SystemConfig.MovieDecoder = 1;
  }
  // Puts the decoder flag back to 1 even if a test switched it off, and detaches the test clock.
  ~MoviePlayerTest() override {
    SystemConfig.MovieDecoder = 1;
    SetClockSource(nullptr);
  }
  // Every movie goes under a movie/ subfolder. EXPECT rather than ASSERT lets a failed write be
  // reported while the path is still returned.
  std::filesystem::path Write(const std::string& name, const TMovieSpec& spec) {
    const auto path = folder_.Path() / "movie" / name;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(WriteMovie(path, spec));
    return path;
  }

  TTestClock clock_;
  TTempDir folder_;
  TInFolder inFolder_;
  TFakeTarget target_;
};

// The native size 32 x 24 and the 1000 ms length come from the file; the player starts out
// stopped.
TEST_F(MoviePlayerTest, OpensWithNativeSizeAndLength) {
  TDirectShowPlayer player(&target_, nullptr);
  ASSERT_TRUE(player.Open(Write("clip.mkv", Clip())));
  EXPECT_EQ(player.NativeWidth(), 32);
  EXPECT_EQ(player.NativeHeight(), 24);
  EXPECT_EQ(player.GetLengthMs(), 1000);
  EXPECT_EQ(player.GetState(), kMovieStateStopped);
  // The player's own drawing size stays 200 after Open; only the native size reflects the file.
  EXPECT_EQ(player.Width(), 200) << "Open keeps the player's own size";
}

// Covers an empty file, plain text, an audio-only Ogg and a valid clip cut to 200 bytes. After
// each refused Open, Play and Update must not present anything.
TEST_F(MoviePlayerTest, RefusesWhatCannotBePlayed) {
  struct TCase {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "This is not a movie at all.\n"},
      {"ogg sound", MakeOgg({})},
      {"cut short", [&] {
         // Writes a complete clip and keeps only its first 200 bytes, giving a file that starts
         // out valid and then breaks off.
         Write("whole.mkv", Clip());
         return folder_.Read("movie/whole.mkv").substr(0, 200);
       }()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write("movie/bad.bin", c.bytes);
    TDirectShowPlayer player(&target_, nullptr);
    EXPECT_FALSE(player.Open(folder_.Path() / "movie/bad.bin"));
    EXPECT_EQ(player.GetState(), kMovieStateStopped);
    player.Play();
    player.Update(40);
    // target_ is shared across all cases, so a zero here means none of the refused files ever
    // produced a present.
    EXPECT_EQ(target_.flips, 0);
  }
  TDirectShowPlayer player(&target_, nullptr);
  EXPECT_FALSE(player.Open(folder_.Path() / "movie/missing.mkv"));
}

// At (10, 20) with size 32 x 24 the picture covers x 10 to 41 and y 20 to 43. The probes check
// both corners and the pixel just past each edge, and expect every drawn pixel to carry alpha
// 0xFF.
TEST_F(MoviePlayerTest, DrawsPicturesAtTheRectangleClippedAndScaled) {
  TDirectShowPlayer player(&target_, nullptr);
  ASSERT_TRUE(player.Open(Write("clip.mkv", Clip())));
  player.SetPosition(10, 20);
  player.SetSize(32, 24);
  player.Play();
  player.Update(0);
  EXPECT_EQ(target_.flips, 1);
  EXPECT_EQ(target_.Pixel(10, 20), 0xFF000000u | ClipLeft(0));
  EXPECT_EQ(target_.Pixel(41, 43), 0xFF000000u | kClipRight);
  EXPECT_EQ(target_.Pixel(9, 20), kBackground);
  EXPECT_EQ(target_.Pixel(42, 20), kBackground);
  EXPECT_EQ(target_.Pixel(10, 44), kBackground);

  // Twice the size, partly off the left and bottom edges.
  player.SetPosition(-8, 100);
  // At 64 x 48 from (-8, 100), the left half spans x -8 to 23 and the right half x 24 to 55. Rows
  // past 119 are cut off at the bottom.
  player.SetSize(64, 48);
  player.Update(0);
  EXPECT_EQ(target_.Pixel(0, 100), 0xFF000000u | ClipLeft(0));
  // Columns 22 and 26 sit away from the 23/24 seam, so scaling there cannot mix the two halves.
  EXPECT_EQ(target_.Pixel(22, 119), 0xFF000000u | ClipLeft(0));
  EXPECT_EQ(target_.Pixel(26, 119), 0xFF000000u | kClipRight);
  EXPECT_EQ(target_.Pixel(55, 100), 0xFF000000u | kClipRight);
  EXPECT_EQ(target_.Pixel(56, 100), kBackground);
  EXPECT_EQ(player.GetState(), kMovieStateRunning) << "moving and resizing keep it playing";
}

// A rectangle inside the back buffer gets exactly its own pixels, at any width,
// from a YUV movie as from an RGB one: nothing beside, above or below it is
// touched, whether it covers part of each row or whole rows.
TEST_F(MoviePlayerTest, DrawsNothingOutsideARectangleInside) {
  // A 20-pixel-wide source is drawn at widths 20, 36, 52 and 160; width 160 at x 0 covers whole
  // rows. Heights are 12, 24 and 30.
  struct TCase {
    const char* codec;
    int32_t x;
    int32_t w;
    int32_t h;
  } cases[] = {{"mpeg4", 10, 20, 24}, {"mpeg4", 10, 36, 24}, {"mpeg4", 10, 52, 30}, {"mpeg4", 0, 160, 24},
               {"ffv1", 10, 20, 24},  {"ffv1", 10, 36, 12},  {"ffv1", 10, 52, 30},  {"ffv1", 0, 160, 30}};
  constexpr int32_t kY = 20;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + " " + std::to_string(c.w) + " x " + std::to_string(c.h));
    TFakeTarget target;
    TMovieSpec spec = Clip();
    spec.width = 20;
    spec.videoCodec = c.codec;
    spec.sound = false;
    // A uniform grey, far from kBackground, so every drawn pixel counts as changed.
    spec.pixel = [](int, int, int) { return 0x808080u; };
    TDirectShowPlayer player(&target, nullptr);
    ASSERT_TRUE(player.Open(Write(std::string("narrow_") + c.codec + ".mkv", spec)));
    player.SetPosition(c.x, kY);
    player.SetSize(c.w, c.h);
    player.Play();
    player.Update(0);
    ASSERT_EQ(target.flips, 1);
    int outside = 0;
    int inside = 0;
    // Scans all 160 x 120 pixels. Any changed pixel outside the rectangle fails the test, and
    // every pixel inside it must have changed.
    for (int32_t y = 0; y < 120; ++y) {
      for (int32_t x = 0; x < 160; ++x) {
        const bool in = x >= c.x && x < c.x + c.w && y >= kY && y < kY + c.h;
        if (target.Pixel(x, y) != kBackground) ++(in ? inside : outside);
      }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(inside, c.w * c.h);
  }
}

// Without sound, the milliseconds passed to Update drive playback: 520 ms at 40 ms per frame is
// frame 13, whose left colour is 0xFF8200.
TEST_F(MoviePlayerTest, FollowsTheEngineClockWithoutSound) {
  TMovieSpec spec = Clip();
  spec.sound = false;
  TDirectShowPlayer player(&target_, nullptr);
  ASSERT_TRUE(player.Open(Write("clip.mkv", spec)));
  player.SetSize(32, 24);
  player.Play();
  player.Update(520);
  EXPECT_EQ(player.GetPositionMs(), 520);
  EXPECT_EQ(target_.Pixel(0, 0), 0xFF000000u | ClipLeft(13));

  player.Pause();
  EXPECT_EQ(player.GetState(), kMovieStatePaused);
  // While paused, Update neither advances the position nor changes the picture.
  player.Update(300);
  EXPECT_EQ(player.GetPositionMs(), 520) << "a paused movie stands";
  EXPECT_EQ(target_.Pixel(0, 0), 0xFF000000u | ClipLeft(13));
}

// Pausing first lets Update(0) draw the sought frame without moving past it.
TEST_F(MoviePlayerTest, SeeksWithinTheLength) {
  TDirectShowPlayer player(&target_, nullptr);
  ASSERT_TRUE(player.Open(Write("clip.mkv", Clip())));
  player.SetSize(32, 24);
  player.Pause();
  // 600 ms gives frame 15 and 80 ms gives frame 2. A seek to -50 clamps to 0, and 3000 clamps to
  // the 1000 ms length, which shows the last frame, 24.
  struct {
    int64_t ms;
    int64_t position;
    int frame;
  } cases[] = {{600, 600, 15}, {-50, 0, 0}, {80, 80, 2}, {3000, 1000, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    player.SeekMs(c.ms);
    EXPECT_EQ(player.GetPositionMs(), c.position);
    player.Update(0);
    EXPECT_EQ(target_.Pixel(0, 0), 0xFF000000u | ClipLeft(c.frame));
  }
}

// Covers both a file whose length is known and a streamed one whose length is not; both must stop
// and report being at the end.
TEST_F(MoviePlayerTest, EndsWithStateZero) {
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "length unknown" : "length known");
    TMovieSpec spec = Clip();
    spec.sound = false;
    spec.streamed = streamed;
    TDirectShowPlayer player(&target_, nullptr);
    ASSERT_TRUE(player.Open(Write(streamed ? "live.mkv" : "clip.mkv", spec)));
    player.SetSize(32, 24);
    player.Play();
    int frames = 0;
    // The cap of 100 updates keeps the loop finite if the player never stops. Twenty-five frames
    // at 40 ms each should end after 24 to 27 updates.
    for (; frames < 100 && player.GetState() == kMovieStateRunning; ++frames) player.Update(40);
    EXPECT_EQ(player.GetState(), kMovieStateStopped);
    EXPECT_TRUE(player.IsAtEnd());
    EXPECT_GE(frames, 24) << "every picture was shown";
    EXPECT_LE(frames, 27);
    EXPECT_EQ(target_.Pixel(0, 0), 0xFF000000u | ClipLeft(24)) << "the last picture was shown";
  }
}

// Pictures decoded several at once come out only after a few packets: a movie
// shorter than that still shows its first picture on opening and every picture
// after it, in order.
// Holds the pixel budget to what is in use now plus `room` for the scope.
class TPixelRoom {
public:
  // Saves the current limit and sets a new one at current use plus room, so only room more bytes
  // can be taken while the object lives.
  explicit TPixelRoom(int64_t room) : limit_(BudgetLimit(TBudgetKind::Pixels)) {
    SetBudgetLimit(TBudgetKind::Pixels, BudgetInUse(TBudgetKind::Pixels) + room);
  }
  // Restores the saved limit. Copying is deleted so that the limit is restored exactly once.
  ~TPixelRoom() { SetBudgetLimit(TBudgetKind::Pixels, limit_); }
  TPixelRoom(const TPixelRoom&) = delete;
  TPixelRoom& operator=(const TPixelRoom&) = delete;

private:
  int64_t limit_;
};

// One RGBA picture is 32 * 24 * 4 = 3072 bytes. While playing, the player must hold at least two
// of them, and after it is destroyed the budget must be back where it started.
TEST_F(MoviePlayerTest, PicturesAreHeldAgainstThePixelBudgetWhilePlaying) {
  TMovieSpec spec = Clip();
  spec.sound = false;
  const auto file = Write("clip.mkv", spec);
  const int64_t picture = 32 * 24 * 4;
  const int64_t before = BudgetInUse(TBudgetKind::Pixels);
  {
    TDirectShowPlayer player(&target_, nullptr);
    ASSERT_TRUE(player.Open(file));
    player.SetSize(32, 24);
    player.Play();
    player.Update(0);
    player.Update(40);
    EXPECT_EQ(target_.Pixel(0, 0), 0xFF000000u | ClipLeft(1));
    // At least two pictures are counted at this point, the one shown and at least one more.
    EXPECT_GE(BudgetInUse(TBudgetKind::Pixels) - before, 2 * picture);
  }
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), before);

  // Room for one picture: not for one on each decoding thread, one waiting and the one shown.
  TPixelRoom room(picture);
  // With room for just one picture, Open itself fails and leaves the player stopped.
  TDirectShowPlayer player(&target_, nullptr);
  EXPECT_FALSE(player.Open(file));
  EXPECT_EQ(player.GetState(), kMovieStateStopped);
}

// Calls the decoder directly: Fill and TakePicture give it a current picture to scale.
TEST_F(MoviePlayerTest, TheScaledPictureIsHeldAgainstThePixelBudget) {
  TMovieSpec spec = Clip();
  spec.sound = false;
  const auto decoder = TMovieDecoder::Open(OpenFileForRead(Write("clip.mkv", spec)));
  ASSERT_TRUE(decoder);
  // The scaled 64 x 48 picture is charged 64 * 48 * 4 = 12288 bytes.
  decoder->Fill(1, 0);
  decoder->TakePicture();
  const int64_t before = BudgetInUse(TBudgetKind::Pixels);
  EXPECT_EQ(decoder->Scaled(64, 48).size(), 64u * 48u);
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), before + 64 * 48 * 4);
  {
    TPixelRoom room(64 * 48 * 4);
    // The room allows 12288 more bytes, but 160 x 120 needs 76800, so the request is refused and
    // an empty result comes back.
    EXPECT_TRUE(decoder->Scaled(160, 120).empty());
  }
  // After the refused request the budget is back at before, so the earlier 64 x 48 buffer is no
  // longer counted either.
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), before);
}

// Covers clips of 1 and 3 frames. Update(0) shows frame 0, each further 40 ms shows the next one,
// and one more step reaches the end.
TEST_F(MoviePlayerTest, AShortMovieShowsEachPictureInTurn) {
  for (const int pictures : {1, 3}) {
    SCOPED_TRACE(pictures);
    TMovieSpec spec = Clip();
    spec.frames = pictures;
    spec.sound = false;
    TDirectShowPlayer player(&target_, nullptr);
    ASSERT_TRUE(player.Open(Write("short.mkv", spec)));
    player.SetSize(32, 24);
    player.Play();
    for (int frame = 0; frame < pictures; ++frame) {
      player.Update(frame == 0 ? 0 : 40);
      EXPECT_EQ(target_.Pixel(0, 0), 0xFF000000u | ClipLeft(frame)) << frame;
    }
    player.Update(40);
    EXPECT_TRUE(player.IsAtEnd());
  }
}

TEST_F(MoviePlayerTest, VolumeInHundredthsOfADecibel) {
  TDirectShowPlayer player(&target_, nullptr);
  // Stored volume is clamped to 0 to 255. The expected values fit (volume - 255) * 16, for example
  // 128 gives -127 * 16 = -2032. Zero and below give kSoundVolumeSilent.
  struct {
    int32_t volume;
    int32_t stored;
    int32_t db;
  } cases[] = {{255, 255, 0}, {128, 128, -2032}, {1, 1, -4064}, {0, 0, kSoundVolumeSilent}, {300, 255, 0},
               {-4, 0, kSoundVolumeSilent}};
  for (const auto& c : cases) {
    player.SetVolume(c.volume);
    EXPECT_EQ(player.Volume(), c.stored) << c.volume;
    EXPECT_EQ(player.SoundVolume(), c.db) << c.volume;
  }
}

// The sound plays on the device and is the clock.
TEST_F(MoviePlayerTest, PlaysItsToneOnTheDeviceAndFollowsIt) {
  // A headless device writes its mix to out.wav, so the output can be checked afterwards.
  auto device = TSoundDevice::Open(TSoundBackend::Headless, folder_.Path() / "out.wav");
  ASSERT_TRUE(device);
  device->PlayPrimary();
  TMovieSpec spec = Clip();
  // Fifty frames make the sound last two seconds, so it is still playing after the one second that
  // is stepped through.
  spec.frames = 50;
  TDirectShowPlayer player(&target_, device.get());
  ASSERT_TRUE(player.Open(Write("clip.mkv", spec)));
  player.SetSize(32, 24);
  device->Pump();
  player.Play();
  // Each step advances the player, the test clock and the device together by 40 ms. With sound
  // present, the sound sets the position.
  for (int frame = 0; frame < 25; ++frame) {
    player.Update(40);
    clock_.Advance(40);
    device->Pump();
  }
  // Twenty-five steps of 40 ms come to about 1000 ms, with 30 ms allowed for sound timing.
  EXPECT_NEAR(static_cast<double>(player.GetPositionMs()), 1000.0, 30.0);
  player.Update(0);
  // At about 1000 ms the picture is frame 25.
  EXPECT_EQ(target_.Pixel(0, 0), 0xFF000000u | ClipLeft(24 + 1)) << "the picture follows the sound";
  player.Close();
  device.reset();
  const std::vector<int16_t> samples = ReadWavSamples(folder_.Path() / "out.wav");
  // The samples are interleaved stereo, so 40000 frames means 80000 values.
  ASSERT_GE(samples.size(), 2u * 40000);
  // 440 Hz: about 880 sign changes a second in the left channel, at the tone's level.
  int crossings = 0;
  int16_t peak = 0;
  // Stepping by 2 reads only the left channel over the first 44100 frames; a sign change between
  // neighbours counts as one crossing.
  for (size_t i = 2; i < 2u * 44100 && i < samples.size(); i += 2) {
    if ((samples[i - 2] < 0) != (samples[i] < 0)) ++crossings;
    peak = std::max<int16_t>(peak, samples[i]);
  }
  EXPECT_NEAR(crossings, 880, 30);
  EXPECT_NEAR(peak, 8000, 400);
}

// Playlists in the well-known ffconcat and HLS formats that name a real movie are refused, while
// the movie itself opens.
TEST_F(MoviePlayerTest, OnlyAcceptedContainersAreRead) {
  // A concatenation list naming a real movie is not a movie.
  Write("clip.mkv", Clip());
  folder_.Write("movie/list.txt", "ffconcat version 1.0\nfile clip.mkv\n");
  EXPECT_FALSE(TMovieDecoder::Open(OpenFileForRead(folder_.Path() / "movie/list.txt")));
  folder_.Write("movie/list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nclip.mkv\n#EXT-X-ENDLIST\n");
  EXPECT_FALSE(TMovieDecoder::Open(OpenFileForRead(folder_.Path() / "movie/list.m3u8")));
  EXPECT_TRUE(TMovieDecoder::Open(OpenFileForRead(folder_.Path() / "movie/clip.mkv")));
}

// Groups the tests of the record-keeping TVelDirectShowPlayer under their own name.
class VelMoviePlayerTest : public MoviePlayerTest {};

// Names resolve only inside movie/. CLIP.MKV finds clip.mkv, is kept as written, and sets the
// record's size to the native size.
TEST_F(VelMoviePlayerTest, FindsNamesOnlyInsideTheMovieFolder) {
  Write("clip.mkv", Clip());
  folder_.Write("outside.mkv", folder_.Read("movie/clip.mkv"));
  TVelDirectShowPlayer player(&target_, nullptr);
  EXPECT_TRUE(player.Open("CLIP.MKV"));
  EXPECT_EQ(player.Name(), "CLIP.MKV");
  EXPECT_EQ(player.Width(), 32) << "the record takes the native size";
  EXPECT_EQ(player.Height(), 24);
  // Refused: parent steps with either separator, absolute and drive paths, a leading backslash, a
  // 128-character name and an empty name. Each refusal leaves the player stopped with no name.
  for (const std::string& name : std::vector<std::string>{"..\\outside.mkv", "../outside.mkv", "/etc/passwd", "c:\\movie\\clip.mkv",
                                 "\\outside.mkv", std::string(124, 'a') + ".mkv", std::string()}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(player.Open(name));
    EXPECT_EQ(player.GetState(), kMovieStateStopped);
    EXPECT_TRUE(player.Name().empty());
  }
}

// Only the real location counts: links are followed, and a target outside the game folder is
// refused.
TEST_F(VelMoviePlayerTest, MoviesAreReadOnlyFromInsideTheGameFolder) {
  Write("clip.mkv", Clip());
  TTempDir outside;
  std::filesystem::copy(folder_.Path() / "movie", outside.Path() / "movie", std::filesystem::copy_options::recursive);
  const auto opens = [&](const std::string& name) {
    TVelDirectShowPlayer player(&target_, nullptr);
    return player.Open(name);
  };
  // A movie that is a link: inside it plays, outside it is no movie.
  std::filesystem::create_symlink("clip.mkv", folder_.Path() / "movie" / "near.mkv");
  // far.mkv links to an identical copy in another temporary folder, so only its location differs
  // from near.mkv.
  std::filesystem::create_symlink(outside.Path() / "movie" / "clip.mkv", folder_.Path() / "movie" / "far.mkv");
  EXPECT_TRUE(opens("near.mkv"));
  EXPECT_FALSE(opens("far.mkv"));
  // The movie folder itself a link: likewise.
  std::filesystem::rename(folder_.Path() / "movie", folder_.Path() / "films");
  // The movie folder is made a link to films, which is still inside the game folder.
  std::filesystem::create_symlink("films", folder_.Path() / "movie");
  EXPECT_TRUE(opens("clip.mkv"));
  std::filesystem::remove(folder_.Path() / "movie");
  std::filesystem::create_symlink(outside.Path() / "movie", folder_.Path() / "movie");
  EXPECT_FALSE(opens("clip.mkv"));
}

// With the decoder flag at 0, nothing opens, plays or draws, yet the record still saves and loads
// at its full 156 bytes.
TEST_F(VelMoviePlayerTest, DecoderOffDoesNothingButKeepsTheRecord) {
  Write("clip.mkv", Clip());
  SystemConfig.MovieDecoder = 0;
  TVelDirectShowPlayer player(&target_, nullptr);
  EXPECT_FALSE(player.Open("clip.mkv"));
  player.Play();
  player.Update(40);
  EXPECT_EQ(player.GetState(), kMovieStateStopped);
  EXPECT_EQ(player.GetLengthMs(), 0);
  EXPECT_EQ(target_.flips, 0);
  TMemoryStream stream;
  EXPECT_TRUE(player.SaveToStream(stream));
  // The record is always 156 bytes, whether or not a movie is open.
  EXPECT_EQ(stream.Size(), 156);
  stream.SetPosition(0);
  EXPECT_TRUE(player.LoadFromStream(stream));
  EXPECT_EQ(stream.Position(), 156);
}

// Saves while paused at 500 ms with its own position, size and volume, then loads into a fresh
// player.
TEST_F(VelMoviePlayerTest, RecordRoundTripPutsThePausedMovieBack) {
  Write("clip.mkv", Clip());
  TMemoryStream stream;
  {
    TVelDirectShowPlayer player(&target_, nullptr);
    ASSERT_TRUE(player.Open("clip.mkv"));
    player.SetPosition(10, 20);
    player.SetSize(48, 36);
    player.SetVolume(200);
    player.Play();
    player.Update(500);
    player.Pause();
    ASSERT_TRUE(player.SaveToStream(stream));
  }
  ASSERT_EQ(stream.Size(), 156);
  stream.SetPosition(0);
  TVelDirectShowPlayer loaded(&target_, nullptr);
  ASSERT_TRUE(loaded.LoadFromStream(stream));
  EXPECT_EQ(loaded.Name(), "clip.mkv");
  EXPECT_EQ(loaded.GetState(), kMovieStatePaused);
  EXPECT_EQ(loaded.GetPositionMs(), 500);
  ASSERT_TRUE(loaded.Player());
  EXPECT_EQ(loaded.Player()->X(), 10);
  EXPECT_EQ(loaded.Player()->Y(), 20);
  EXPECT_EQ(loaded.Player()->Width(), 48);
  EXPECT_EQ(loaded.Player()->Height(), 36);
  EXPECT_EQ(loaded.Player()->Volume(), 200);
  // Paused, the 40 ms do not advance it: 500 ms is frame 12 (500 / 40 = 12.5).
  loaded.Update(40);
  EXPECT_EQ(target_.Pixel(10, 20), 0xFF000000u | ClipLeft(12));
  // At 48 x 36 from (10, 20) the last pixel is (57, 55), in the blue half.
  EXPECT_EQ(target_.Pixel(57, 55), 0xFF000000u | kClipRight);

  // Saved again, the record is the same bytes.
  TMemoryStream again;
  // Saving the loaded player again must give the same bytes.
  ASSERT_TRUE(loaded.SaveToStream(again));
  ASSERT_EQ(again.Size(), 156);
  EXPECT_EQ(std::memcmp(again.Memory(), stream.Memory(), 156), 0);
}

// Builds a record by hand with out-of-range values. The width and height load as 1 from -5 and 0,
// the volume 999 loads as 255, and the state comes back stopped.
TEST_F(VelMoviePlayerTest, RecordFieldsAreClampedOnLoad) {
  uint8_t record[156] = {};
  const auto put = [&](size_t at, int32_t v) { std::memcpy(record + at, &v, 4); };
  put(8, -5);
  put(12, 0);
  // A name length of 200 exceeds the 127 bytes that follow. Only 127 are read, and 127 is what
  // gets saved back at byte 16.
  record[16] = 200;
  std::memset(record + 17, 'x', 127);
  put(144, 7);
  put(148, 999);
  put(152, -100);
  TMemoryStream stream;
  stream.WriteBuffer(record, sizeof record);
  stream.SetPosition(0);
  TVelDirectShowPlayer player(&target_, nullptr);
  ASSERT_TRUE(player.LoadFromStream(stream));
  EXPECT_EQ(player.Name(), std::string(127, 'x'));
  EXPECT_EQ(player.Width(), 1);
  EXPECT_EQ(player.Height(), 1);
  EXPECT_EQ(player.Volume(), 255);
  EXPECT_EQ(player.GetState(), kMovieStateStopped);

  TMemoryStream saved;
  ASSERT_TRUE(player.SaveToStream(saved));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(saved.Memory())[16], 127);

  // A record cut to 100 bytes fails to load and leaves the earlier name in place.
  TMemoryStream shortRecord;
  shortRecord.WriteBuffer(record, 100);
  shortRecord.SetPosition(0);
  EXPECT_FALSE(player.LoadFromStream(shortRecord));
  EXPECT_EQ(player.Name(), std::string(127, 'x')) << "a short record changes nothing";
}

} // namespace
} // namespace vel::test
