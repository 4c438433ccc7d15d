/*
 * Tests the Ogg Vorbis stream object against Ogg data built in memory: opening it and reading its
 * details and comment tags, converting each supported layout to 44.1 kHz stereo, chained links,
 * fades, volume clamping, equaliser and level control, threaded pulls, skipping leading silence
 * and decoding a whole file to a PCM stream. The suite loads the decoder library once before its
 * first test. Each test opens its bytes through Open and calls Play before Fill or Pull. Expected
 * output comes from the reference decode scaled by 254/256, the gain the stream applies at volume
 * 1.0.
 */
#include "devices/ogg_data.h"
#include "devices/pcm16.h"
#include "devices/vorbis_file_dll.h"
#include "platform/sjis.h"
#include "support/ogg_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace vel {
namespace {

class OggDataTest : public ::testing::Test {
protected:
  // Runs once before the suite's first test; every test below decodes through the library loaded
  // here, so it must load first.
  static void SetUpTestSuite() { ASSERT_TRUE(LoadVorbisFileDLL("DLL\\wuvorbis.dll")); }

  static bool Open(TOggData& data, const std::string& ogg) {
    // Open receives sole ownership of the memory stream, and the helper returns Open's own success
    // flag.
    return data.Open(std::make_unique<TMemoryStream>(ogg.data(), ogg.size()));
  }
  // Output frames as the stream plays them at volume 1.0: each sample * 254 / 256.
  static std::vector<int16_t> Scaled(const std::vector<int16_t>& samples) {
    std::vector<int16_t> out;
    // The sample promotes to int before multiplying and integer division truncates toward zero:
    // 1000 becomes 254000 / 256 = 992.1875, so 992, and -1000 becomes -992.
    for (int16_t s : samples) out.push_back(static_cast<int16_t>(s * 254 / 256));
    return out;
  }
  static std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes, size_t count) {
    std::vector<int16_t> out(count);
    // Reads the first count 16-bit samples in host byte order; bytes must hold at least 2 * count
    // bytes.
    std::memcpy(out.data(), bytes.data(), count * 2);
    return out;
  }
};

TEST_F(OggDataTest, BindingReportsAMissingLibraryAndAMissingEntry) {
  TVorbisFileDLL missing(false);
  try {
    missing.Load("DLL\\nosuch.dll");
    // Reached only when Load returns without throwing, which counts as a failure.
    ADD_FAILURE();
  } catch (const EVorbisFileDLL& e) {
    const std::string text = e.what();
    // rfind from position 0 matches only at the start, so the message must open with the fixed
    // Shift JIS text, a CRLF and an opening parenthesis.
    EXPECT_EQ(text.rfind(Sjis("wuvorbis.dllの読み込みに失敗。") + "\r\n(", 0), 0u);
    // The requested path appears just before the closing parenthesis.
    EXPECT_NE(text.find("DLL\\nosuch.dll)"), std::string::npos);
  }
  TVorbisFileDLL wrong(false);
  try {
    // This library loads but lacks the expected entry point, which gives a different message
    // naming the missing function.
    wrong.Load("DLL\\SystemInfo.dll");
    ADD_FAILURE();
  } catch (const EVorbisFileDLL& e) {
    EXPECT_EQ(e.what(), Sjis("関数(wu_SetCPUType)の所得に失敗しました"));
  }
}

// A damaged stream can leave the decoder's position before the start of every
// link: its time is then the start, never a read in front of the link table.
TEST_F(OggDataTest, TimeOfAPositionBeforeEveryLinkIsTheStart) {
  // The entry in front of the links answers rate 1, so a read there shows.
  vorbis_info info[3]{};
  info[0].rate = 1;
  info[1].rate = 44100;
  info[2].rate = 22050;
  // Two values per link; the second of each pair is the link's length in frames, 44100 for the
  // first link and 22050 for the second.
  ogg_int64_t lengths[4] = {0, 44100, 0, 22050};
  OggVorbis_File vf{};
  vf.ready_state = OPENED;
  vf.seekable = 1;
  vf.links = 2;
  vf.pcmlengths = lengths;
  // vi points one entry past info[0], so vi[0] and vi[1] describe the two links and vi[-1] is the
  // readable entry with rate 1.
  vf.vi = &info[1];
  // The library's own time_tell runs on this hand-built decoder state.
  const auto tell = VorbisFileDLL()->time_tell;
  vf.pcm_offset = 44100 + 11025; // a quarter second into the second link
  // Each link lasts one second (44100 frames at 44100 Hz, 22050 at 22050 Hz); 11025 frames past
  // the first link's 44100 at the second link's 22050 Hz give 1 + 0.5 = 1.5.
  EXPECT_DOUBLE_EQ(tell(&vf), 1.5);
  vf.pcm_offset = -5;
  // -5 is before the first link's start at 0; the answer must be exactly 0.0, whereas dividing by
  // vi[-1]'s rate would give -5.
  EXPECT_EQ(tell(&vf), 0.0);
}

TEST_F(OggDataTest, StreamInformationAndShiftJisComments) {
  TOggData data(8192);
  test::TOggSpec spec;
  spec.frames = 22050;
  // Only the first COMMENT tag is read, the loops included.
  spec.comments = {"TITLE=テスト", "COMMENT=line one\r\n*looptime,2,0.1,0.4\r\ntail", "COMMENT=*looptime,3,0.1,0.2"};
  ASSERT_TRUE(Open(data, test::MakeOgg(spec)));
  EXPECT_EQ(data.GetStatus(), 1);
  EXPECT_EQ(data.Channels(), 2);
  EXPECT_EQ(data.Rate(), 44100u);
  EXPECT_EQ(data.PcmFrames(), 22050);
  // Four bytes per frame, two channels of 16-bit samples: 22050 * 4 = 88200.
  EXPECT_EQ(data.TotalBytes(), 22050 * 4);
  // 22050 frames at 44100 Hz.
  EXPECT_DOUBLE_EQ(data.TotalSeconds(), 0.5);
  EXPECT_EQ(data.Comments()[0], Sjis("TITLE=テスト"));
  // The tag name is matched regardless of case, and the value is split into lines at CRLF.
  EXPECT_EQ(data.GetCommentLines("comment"), (std::vector<std::string>{"line one", "*looptime,2,0.1,0.4", "tail"}));
  // Slot 2 comes from the first COMMENT tag; the missing count field reads as -1.
  EXPECT_EQ(data.Loops()[2], (TOggLoop{0.1f, 0.4f, -1}));
  // Slot 3 is set only in the second COMMENT tag, so it stays at its default.
  EXPECT_EQ(data.Loops()[3], TOggLoop{});
  EXPECT_FALSE(data.Vendor().empty());
  data.Close();
  EXPECT_EQ(data.GetStatus(), 0);
  EXPECT_TRUE(data.Comments().empty());
  // Close clears the status, the comments and the loop table.
  EXPECT_EQ(data.Loops(), TOggLoopTable{});
}

TEST_F(OggDataTest, NotOggVorbisIsAFailedOpenNotAnException) {
  TOggData data(8192);
  // Bytes that start with the Ogg capture pattern but hold no Vorbis stream make Open return false
  // rather than throw.
  EXPECT_FALSE(Open(data, "OggS but not really"));
  EXPECT_EQ(data.GetStatus(), 0);
  // Preset to 1 so the check below shows that Fill zeroed the whole buffer.
  std::vector<uint8_t> out(64, 1);
  data.Play(false);
  // Play on an unopened stream is accepted; Fill then reports no bytes of sound.
  EXPECT_EQ(data.Fill(out.data(), 64), 0);
  EXPECT_EQ(out, std::vector<uint8_t>(64, 0));
}

// One source layout for the parameterised test.
struct TFormatCase {
  uint32_t rate;
  int channels;
};

class OggFormatTest : public OggDataTest, public ::testing::WithParamInterface<TFormatCase> {};

// Every supported layout comes out as 44.1 kHz stereo at the source's pitch:
// mono samples go to both sides, 22050 Hz frames are played twice.
TEST_P(OggFormatTest, ConvertsToStereoAt44100) {
  const auto [rate, channels] = GetParam();
  test::TOggSpec spec;
  spec.rate = rate;
  spec.channels = channels;
  // Half a second of frames at the source rate.
  spec.frames = rate / 2;
  const std::string ogg = test::MakeOgg(spec);
  const auto reference = test::DecodeOggReference(ogg);
  // A 22050 Hz source reaches 44100 Hz by emitting each frame twice.
  const int repeat = rate == 22050 ? 2 : 1;
  std::vector<int16_t> expected;
  // Builds stereo from the interleaved reference: stereo copies sides 0 and 1, mono copies sample
  // 0 to both sides, so a mono 22050 Hz sample appears four times in a row.
  for (size_t f = 0; f < reference.size() / channels; ++f)
    for (int r = 0; r < repeat; ++r)
      for (int side = 0; side < 2; ++side) expected.push_back(reference[f * channels + (channels == 2 ? side : 0)]);

  TOggData data(8192);
  ASSERT_TRUE(Open(data, ogg));
  data.Play(false);
  // 4000 spare bytes preset to 0xAA show that Fill zeroes whatever it has no sound for.
  std::vector<uint8_t> out(expected.size() * 2 + 4000, 0xAA);
  // Fill returns only the bytes of real sound, two per sample.
  EXPECT_EQ(data.Fill(out.data(), static_cast<uint32_t>(out.size())), static_cast<int32_t>(expected.size() * 2));
  EXPECT_EQ(Samples(out, expected.size()), Scaled(expected));
  EXPECT_EQ(std::vector<uint8_t>(out.end() - 4000, out.end()), std::vector<uint8_t>(4000, 0));
  EXPECT_EQ(data.GetStatus(), 1); // played to its end
  EXPECT_EQ(data.GetPlayState(), 2); // as the last fill began
  // One more fill after the end moves the play state from 2 to 1.
  data.Fill(out.data(), 4);
  EXPECT_EQ(data.GetPlayState(), 1);
}

// The four layouts the stream converts: 44.1 and 22.05 kHz, each in stereo and mono.
INSTANTIATE_TEST_SUITE_P(Layouts, OggFormatTest,
                         ::testing::Values(TFormatCase{44100, 2}, TFormatCase{44100, 1}, TFormatCase{22050, 2},
                                           TFormatCase{22050, 1}));

// A chain of two links: a positive level, then a negative one.
test::TOggSpec Link(uint32_t rate, int channels, float level, uint32_t frames) {
  test::TOggSpec spec;
  spec.rate = rate;
  spec.channels = channels;
  spec.frames = frames;
  // Every frame and channel gets the same constant level, so a link's sign shows in the mean of
  // its output.
  spec.sample = [level](uint32_t, int) { return level; };
  return spec;
}

// Mean of the left samples of output frames from .. to.
double MeanLeft(const std::vector<uint8_t>& out, size_t from, size_t to) {
  double sum = 0;
  // Frames are 4 bytes, left sample first, so frame f's left sample starts at byte 4 * f; to must
  // be greater than from.
  for (size_t f = from; f < to; ++f) sum += ReadPcm16(&out[4 * f]);
  return sum / static_cast<double>(to - from);
}

// A chained file plays from its first link on the first play and on every
// replay, and links of another supported layout are converted like a whole
// file of that layout: each keeps its length and pitch.
TEST_F(OggDataTest, ChainedLinksPlayInOrderEachAtItsOwnLayout) {
  struct Case {
    uint32_t rate;
    int channels;
  };
  for (const Case& second : {Case{44100, 2}, Case{44100, 1}, Case{22050, 2}, Case{22050, 1}}) {
    const uint32_t secondFrames = second.rate / 2; // half a second
    const std::string ogg =
        test::MakeChainedOgg({Link(44100, 2, 0.3f, 22050), Link(second.rate, second.channels, -0.3f, secondFrames)});
    TOggData data(8192);
    ASSERT_TRUE(Open(data, ogg));
    // Played twice to show that Play restarts a chained file from its first link.
    for (int play = 0; play < 2; ++play) {
      data.Play(false);
      // Both links together last one second at 44100 Hz, so Fill must return exactly 4 * 44100 and
      // leave the 4096 spare bytes unused.
      std::vector<uint8_t> out(4 * 44100 + 4096);
      EXPECT_EQ(data.Fill(out.data(), static_cast<uint32_t>(out.size())), 4 * 44100)
          << second.rate << "/" << second.channels << " play " << play;
      // The second link starts at output frame 22050, so frames 2000 to 20000 lie in the positive
      // first link and 24000 to 42000 in the negative second link.
      EXPECT_GT(MeanLeft(out, 2000, 20000), 8000) << second.rate << "/" << second.channels << " play " << play;
      EXPECT_LT(MeanLeft(out, 24000, 42000), -8000) << second.rate << "/" << second.channels << " play " << play;
      EXPECT_EQ(data.GetStatus(), 1);
    }
  }
}

// A link of a layout the streams cannot play ends the stream where it begins.
TEST_F(OggDataTest, ChainStopsAtALinkOfAnUnsupportedLayout) {
  // 48000 Hz is not a layout the stream converts.
  const std::string ogg = test::MakeChainedOgg({Link(44100, 2, 0.3f, 22050), Link(48000, 2, -0.3f, 24000)});
  TOggData data(8192);
  ASSERT_TRUE(Open(data, ogg));
  data.Play(true);
  std::vector<uint8_t> out(4 * 44100, 0xAA);
  // Even with looping on, only the first link's 22050 frames come out and the rest of the buffer
  // is zeroed.
  EXPECT_EQ(data.Fill(out.data(), static_cast<uint32_t>(out.size())), 4 * 22050);
  EXPECT_GT(MeanLeft(out, 2000, 20000), 8000);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4 * 22050, out.end()), std::vector<uint8_t>(4 * 22050, 0));
  EXPECT_EQ(data.GetStatus(), 1);
}

TEST_F(OggDataTest, UnsupportedRatePlaysSilenceAndStops) {
  test::TOggSpec spec;
  spec.rate = 48000;
  TOggData data(8192);
  ASSERT_TRUE(Open(data, test::MakeOgg(spec)));
  data.Play(true);
  std::vector<uint8_t> out(4096, 0xAA);
  // With nothing playable Fill returns 0 and zeroes the buffer; status 1 matches the status right
  // after a successful open.
  EXPECT_EQ(data.Fill(out.data(), 4096), 0);
  EXPECT_EQ(out, std::vector<uint8_t>(4096, 0));
  EXPECT_EQ(data.GetStatus(), 1);
}

TEST_F(OggDataTest, LoopingEmptyStreamStopsInsteadOfSpinning) {
  test::TOggSpec spec;
  spec.frames = 0;
  TOggData data(8192);
  ASSERT_TRUE(Open(data, test::MakeOgg(spec)));
  data.Play(true);
  std::vector<uint8_t> out(4096, 0xAA);
  // A looping stream with no frames must leave Fill with 0 bytes instead of restarting without
  // end.
  EXPECT_EQ(data.Fill(out.data(), 4096), 0);
  EXPECT_EQ(out, std::vector<uint8_t>(4096, 0));
  EXPECT_EQ(data.GetStatus(), 1);
}

TEST_F(OggDataTest, FadeToSilenceTakes88200FramesThenStops) {
  test::TOggSpec spec;
  spec.frames = 44100 * 3;
  TOggData data(8192);
  ASSERT_TRUE(Open(data, test::MakeOgg(spec)));
  data.Play(false);
  // Two seconds at 44100 Hz is 88200 frames.
  data.FadeTo(2.0, 0);
  std::vector<uint8_t> block(4410 * 4); // 20 blocks make 88200 frames
  for (int i = 0; i < 20; ++i) {
    // The volume stays above 0 through every block of the fade.
    EXPECT_GT(data.GetVolume(), 0) << i;
    EXPECT_GT(data.Fill(block.data(), static_cast<uint32_t>(block.size())), 0) << i;
  }
  EXPECT_EQ(data.GetVolume(), 0);
  // Right after the fade reaches 0 the status is still 2; the next fill returns no sound and drops
  // it to 1.
  EXPECT_EQ(data.GetStatus(), 2);
  EXPECT_EQ(data.Fill(block.data(), static_cast<uint32_t>(block.size())), 0);
  EXPECT_EQ(data.GetStatus(), 1);
}

TEST_F(OggDataTest, FadeWhoseStepRoundsToZeroStillArrives) {
  TOggData data(8192);
  ASSERT_TRUE(Open(data, test::MakeOgg({})));
  data.Play(false);
  // Ten units of kOggUnityVolume below 1.0.
  const double target = 1.0 - 10.0 / kOggUnityVolume;
  // Ten units spread over 100 seconds give a per-step change that rounds to zero; the check
  // requires the volume to land on the target within one 10-frame fill instead of never moving.
  data.FadeTo(100, target);
  std::vector<uint8_t> block(40);
  data.Fill(block.data(), 40);
  EXPECT_DOUBLE_EQ(data.GetVolume(), data.GetTargetVolume());
}

TEST_F(OggDataTest, LevelsAboveUnityAreClamped) {
  test::TOggSpec spec;
  spec.channels = 1;
  spec.sample = [](uint32_t, int) { return 0.99f; };
  TOggData data(8192);
  ASSERT_TRUE(Open(data, test::MakeOgg(spec)));
  data.Play(false);
  data.SetVolume(2.0);
  // 40000 bytes is 10000 stereo frames, all at 0.99 of full scale before the doubled volume.
  std::vector<uint8_t> block(40000);
  data.Fill(block.data(), 40000);
  int peak = 0;
  for (int16_t s : Samples(block, block.size() / 2)) peak = std::max(peak, std::abs(int{s}));
  // Every sample is held to at most 32766 in magnitude and at least one reaches it.
  EXPECT_EQ(peak, 32766);
}

TEST_F(OggDataTest, FillEqualisesAndLimitsBeforeTheVolume) {
  const std::string ogg = test::MakeOgg({});
  const auto reference = test::DecodeOggReference(ogg);
  TOggData data(8192);
  ASSERT_TRUE(Open(data, ogg));
  data.Play(false);
  // With every gain argument at 0.5, each sample must come out within 3 of half the reference,
  // scaled by 254/256; the first 256 samples are not compared.
  data.SetEQCurve3(0.5f, 0.5f, 0.5f, 0.5f, 0);
  std::vector<uint8_t> block(8000);
  data.Fill(block.data(), 8000);
  const auto out = Samples(block, 4000);
  for (size_t i = 256; i < 4000; ++i) EXPECT_NEAR(out[i], reference[i] / 2 * 254 / 256, 3) << i;

  data.SetEQCurve3(1, 1, 1, 1, 0);
  data.SetAGCLevel(0.2); // target 6000
  int peak = 0;
  // The peak is taken over all twenty fills of 2000 frames, so the limit must hold from the first
  // fill on.
  for (int i = 0; i < 20; ++i) {
    data.Fill(block.data(), 8000);
    for (int16_t s : Samples(block, 4000)) peak = std::max(peak, std::abs(int{s}));
  }
  EXPECT_LT(peak, 6000);
  EXPECT_GT(peak, 3000);
}

// Pulls run on the mixing thread while the main thread seeks, fades, skips
// silence and reopens the stream.
TEST_F(OggDataTest, MainThreadCallsDuringFillsAreSafe) {
  const std::string ogg = test::MakeOgg({});
  TOggData data(8192);
  ASSERT_TRUE(Open(data, ogg));
  data.Play(true);
  std::atomic<bool> done{false};
  // Pull runs on a second thread for the whole loop, as a mixer would.
  std::thread refill([&] {
    while (!done) data.Pull(4096);
  });
  for (int i = 0; i < 40; ++i) {
    // Positions from 0 to 0.9 s and fade targets of 0, 0.5 and 1 cycle, so seeks and fades meet
    // fills in many states.
    data.SeekTime(i % 10 * 0.1);
    data.FadeTo(0.1, (i % 3) / 2.0);
    data.GetTime();
    data.GetElapsed();
    data.GetLevel(2);
    if (i % 10 == 0) data.SkipSilence(100);
    // Every eighth pass reopens the same bytes while Pull is still running.
    if (i % 8 == 0) {
      ASSERT_TRUE(Open(data, ogg));
      data.Play(true);
    }
  }
  done = true;
  refill.join();
  EXPECT_GE(data.GetStatus(), 1); // open; a fade to 0 may have ended the playing
  // Volume 1 and a fresh Play undo any fade to 0, so this Fill of a looping stream must return all
  // 4096 bytes.
  data.SetVolume(1.0);
  data.Play(true);
  std::vector<uint8_t> block(4096);
  EXPECT_EQ(data.Fill(block.data(), 4096), 4096);
}

TEST_F(OggDataTest, ElapsedNeverGoesNegative) {
  TOggData data(176400); // a second of ring buffer
  ASSERT_TRUE(Open(data, test::MakeOgg({})));
  data.Play(false);
  // One pull of 16384 bytes, far less than the one-second buffer; GetElapsed must stay between 0
  // and 1 second.
  data.Pull(16384);
  EXPECT_GE(data.GetElapsed(), 0);
  EXPECT_LE(data.GetElapsed(), 1.0);
}

TEST_F(OggDataTest, SkipSilenceStartsShortlyBeforeTheFirstSound) {
  test::TOggSpec spec;
  spec.frames = 44100 * 2;
  // The first second is silent, and a sine at half scale starts at frame 44100.
  spec.sample = [](uint32_t frame, int) { return frame < 44100 ? 0.0f : static_cast<float>(0.5 * std::sin(frame * 0.05)); };
  TOggData data(8192);
  ASSERT_TRUE(Open(data, test::MakeOgg(spec)));
  data.SkipSilence(200);
  // The landing point must lie between 0.59 and 1.01 s.
  EXPECT_NEAR(data.GetTime(), 0.8, 0.21);
}

TEST_F(OggDataTest, DecodeToStreamSizesHalfRateSoundsFromTheOutput) {
  test::TOggSpec spec;
  spec.rate = 22050;
  spec.channels = 1;
  spec.frames = 22050;
  TMemoryStream source;
  const std::string ogg = test::MakeOgg(spec);
  source.Write(ogg.data(), ogg.size());
  source.SetPosition(0);
  // The whole file is decoded to a new PCM stream at 44.1 kHz stereo; a null result means failure.
  const auto pcm = DecodeOggToStream(source);
  ASSERT_NE(pcm, nullptr);
  // 22050 source frames become 44100 output frames of 4 bytes, 176400 bytes, and 173 * 1024 =
  // 177152.
  EXPECT_EQ(pcm->Size(), 177152); // 176400 rounded up to 1024
  const auto reference = test::DecodeOggReference(ogg);
  const auto* out = reinterpret_cast<const int16_t*>(pcm->Memory());
  // Output frame 44000's right sample is source frame 22000, played twice and copied to both
  // sides, with Fill's 254/256 scaling.
  EXPECT_EQ(out[2 * 44000 + 1], static_cast<int16_t>(reference[22000] * 254 / 256));
  TMemoryStream junk("junk", 4);
  // Bytes that are not Ogg give a null stream.
  EXPECT_EQ(DecodeOggToStream(junk), nullptr);
}

} // namespace
} // namespace vel
