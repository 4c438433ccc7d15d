/*
 * Tests TMessageLib, the message window that holds a TMessageLayout inside an image object. The
 * cases cover fading, rendering through a draw list, auto-mode waits, setters that append tags to
 * the log copy, page advance, backlog commits and voice playback. They also cover saving and
 * loading the window record, damaged records included. The fixture records voice and backlog calls
 * with fakes and serves files to data access through open and exists hooks. It saves SystemConfig,
 * which several tests change, and restores it afterwards. TBoxTextSlots draws glyphs as solid
 * boxes, so the tests can check single pixels.
 */
#include "objects/messages/message_lib.h"

#include "base/data_access.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "objects/fake_text_slots.h"
#include "imaging/abmp_fixtures.h"
#include "imaging/draw/draw_list.h"
#include "objects/messages/message_voice.h"
#include "platform/sjis.h"
#include "script/interpreter/script_services.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace vel::test {
namespace {

// Reads a row-major store with width pixels per row. x and y must lie inside the image.
uint32_t PixelAt(const TARGB8888& image, int32_t x, int32_t y) {
  const TPixelStore& store = *image.Store();
  return store.pixels[size_t(y) * size_t(store.width) + size_t(x)];
}

// Playing reports true from any Play until the next Stop, whatever the channel.
class TRecordingVoice final : public TMessageVoice {
public:
  struct TPlayed {
    int32_t channel;
    std::string file;
    int32_t volume, seek, skipSilence, agcLevel;
  };
  void Stop(int32_t channel) override {
    stops.push_back(channel);
    playing = false;
  }
  void Play(int32_t channel, const TVoicePlay& v) override {
    // Copies the file name into an owned string, so the record outlives the call.
    played.push_back({channel, std::string(v.file), v.volume, v.seek, v.skipSilence, v.agcLevel});
    playing = true;
  }
  bool Playing(int32_t) const override { return playing; }
  void FadeOut(int32_t channel, int32_t ms) override { fades.push_back({channel, ms}); }

  bool playing = false;
  std::vector<int32_t> stops;
  std::vector<TPlayed> played;
  std::vector<std::pair<int32_t, int32_t>> fades;
};

// Keeps each Add as an entry and accepts any save or load without touching the stream.
class TRecordingBacklog final : public TScriptBacklog {
public:
  struct TEntry {
    std::string text, name, voice;
    int32_t gain, volume, skip, seek;
  };
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  void Clear() override { entries.clear(); }
  void Add(std::string_view text, std::string_view name, int32_t gainLevel, int32_t volume, int32_t skipSilence,
           int32_t seek, std::string_view voice) override {
    entries.push_back({std::string(text), std::string(name), std::string(voice), gainLevel, volume, skipSilence, seek});
  }
  std::string EntryPlainText(int) const override { return {}; }

  std::vector<TEntry> entries;
};

// A window with a 40 x 20 text area at (10, 5), 4 x 4 box glyphs, typing
// 10 ms per character, its voice and backlog recorded.
class MessageLibTest : public ::testing::Test {
protected:
  // The window gets the voice recorder through TImageOwner and the backlog by pointer. The text
  // rect (10,5)-(50,25) is a 40 x 20 area, and each character is typed in 10 ms.
  MessageLibTest() : window_(TImageOwner{nullptr, 0, 0, &voice_}, &backlog_) {
    savedConfig_ = SystemConfig;
    window_.SetTextRect(10, 5, 50, 25);
    window_.SetDefaultSpeed(10);
    TMessageLayoutValues& v = window_.Layout().Values();
    v.charW = v.charH = 4;
    window_.Clear();
  }
  ~MessageLibTest() override {
    // The hooks capture this, so they are removed before the fixture and its files_ go away.
    SetOpenHook(nullptr);
    SetExistsHook(nullptr);
    SystemConfig = savedConfig_;
  }

  // Serves one file through data access.
  void Serve(const std::string& name, Bytes bytes) {
    files_[name] = std::move(bytes);
    // Both hooks look up files_ when they are called, so later Serve calls only add files. An
    // unknown path opens as nullptr.
    SetOpenHook([this](const std::string& path) -> std::unique_ptr<TMemoryStream> {
      const auto it = files_.find(path);
      return it == files_.end() ? nullptr : std::make_unique<TMemoryStream>(it->second);
    });
    SetExistsHook([this](const std::string& path) { return files_.contains(path); });
  }

  int32_t Shown() const { return window_.Layout().Values().charsShown; }
  // The window drawn alone on a black 100 x 50 frame.
  TARGB8888& Render(TMessageLib& window) {
    // Renders over opaque black, so anything the window leaves untouched reads 0xFF000000.
    frame_.SetSize(100, 50);
    TARGB8888CellDraw list;
    list.ResizeToImage(&frame_);
    window.Draw(&list, 1, 0, 0);
    list.Render(0xFF000000, false, INT_MAX);
    return frame_;
  }
  std::vector<uint8_t> Saved(TMessageLib& window) {
    TMemoryStream out;
    EXPECT_TRUE(window.SaveToStream(out));
    return out.TakeBytes();
  }

  TBoxTextSlots slots_;
  CacheScope caches_;
  // These are declared before window_, so they are constructed before it and destroyed after it.
  TRecordingVoice voice_;
  TRecordingBacklog backlog_;
  TMessageLib window_;
  TARGB8888 frame_;
  TSystemData savedConfig_;
  std::map<std::string, Bytes> files_;
};

TEST_F(MessageLibTest, TextFadesInAndOutWithTheWindow) {
  window_.SetFadeTime(0);
  // With fade time 0, one update after Appear reaches FadeFull.
  window_.Appear();
  window_.Update(0, 1);
  EXPECT_EQ(window_.FadeProgress(), TMessageLib::FadeFull);

  window_.SetFadeTime(1000);
  window_.Hide();
  // Hide and Show jump straight to 0 and FadeFull. Appear and Disappear start one step away from
  // where they begin.
  EXPECT_EQ(window_.FadeProgress(), 0);
  window_.Appear();
  EXPECT_EQ(window_.FadeProgress(), 1);
  window_.Update(0, 500);
  // After 500 of 1000 ms, the progress is 513.
  EXPECT_EQ(window_.FadeProgress(), 513);
  window_.Update(0, 5000); // at most a second counts
  EXPECT_EQ(window_.FadeProgress(), TMessageLib::FadeFull);
  window_.Disappear();
  EXPECT_EQ(window_.FadeProgress(), TMessageLib::FadeFull - 1);
  EXPECT_LT(window_.FadeSpeed(), 0);
  window_.Show();
  EXPECT_EQ(window_.FadeProgress(), TMessageLib::FadeFull);
}

TEST_F(MessageLibTest, DrawsTheTypedTextAtItsAreaWithTheFadeOpacity) {
  window_.MoveTo(20, 10, 0, 0);
  window_.Hide();
  window_.SetText("ab");
  window_.Update(0, 10);
  // The text exists but is not drawn while the window is hidden.
  EXPECT_EQ(PixelAt(Render(window_), 30, 15), 0xFF000000u) << "nothing shows before the window fades in";
  window_.Show();
  window_.SetColor(0xFF00FF00);
  // The new text continues after "ab" on the same page instead of replacing it.
  window_.SetText("c");
  window_.Update(0, 100);
  const TARGB8888& frame = Render(window_);
  // Window (20, 10) + area (10, 5): "a" and "b" are 2 pixels wide, "c" follows in green.
  EXPECT_EQ(PixelAt(frame, 30, 15), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(frame, 34, 15), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(frame, 36, 15), 0xFF000000u);

  window_.SetFadeTime(1000);
  window_.Disappear();
  window_.Update(0, 500);
  const uint32_t faded = PixelAt(Render(window_), 30, 15);
  // Halfway through a 1000 ms fade-out, the white glyph over black comes out at about half
  // strength. The range allows for rounding.
  EXPECT_GT(faded & 0xFF, 0x70u);
  EXPECT_LT(faded & 0xFF, 0x90u);
}

TEST_F(MessageLibTest, AWindowOverAFilledRectangleDrawsItsTextItself) {
  // A window loaded from a filled-rectangle description still draws its own text: white at the
  // text area origin, with the rectangle's blue elsewhere.
  window_.LoadFile("rect,0,0,60,30,$ff0000ff");
  window_.Show();
  window_.SetText("a");
  window_.Update(0, 100);
  const TARGB8888& frame = Render(window_);
  EXPECT_EQ(PixelAt(frame, 10, 5), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(frame, 20, 10), 0xFF0000FFu);
}

TEST_F(MessageLibTest, AutoWaitAddsTheConfiguredWaitsPerCharacterAndPage) {
  SystemConfig.MessageSpeed = 30;
  SystemConfig.AutoPlayWaitTime = 70;
  SystemConfig.AutoPlayClickTime = 900;
  std::vector<int32_t> waits;
  window_.OnAutoModeWait = [&](int32_t ms) { waits.push_back(ms); };
  window_.SetText("ab");
  window_.Update(0, 100);
  EXPECT_TRUE(waits.empty());
  // Waits reach OnAutoModeWait only after counting is turned on. Each character then reports
  // AutoPlayWaitTime, and the full page reports AutoPlayClickTime.
  window_.SetAutoWaitCount(true);
  window_.SetText(std::string(86, 'c'));
  window_.Update(0, 10000);
  ASSERT_EQ(waits.size(), 84u); // 83 more characters fill the page, then the page wait
  EXPECT_EQ(waits.front(), 70);
  EXPECT_EQ(waits.back(), 900);
}

TEST_F(MessageLibTest, ColourSettersWriteEightHexDigitsTheTagParserReads) {
  // The setters append [c,…] and [rc,…] tags with eight lowercase hex digits to the log copy, and
  // ShowAll parses them back into the layout values.
  window_.SetColor(0x00FF0000);
  window_.SetRubyColor(0x12);
  const std::string& log = window_.Layout().Values().logCopy;
  EXPECT_NE(log.find("[c,$00ff0000]"), std::string::npos) << log;
  EXPECT_NE(log.find("[rc,$00000012]"), std::string::npos) << log;
  window_.ShowAll();
  EXPECT_EQ(window_.Layout().Values().colour, 0x00FF0000);
  EXPECT_EQ(window_.Layout().Values().rubyColour, 0x12);
}

TEST_F(MessageLibTest, WaitSetterIsSilentWithoutWaits) {
  window_.SetWaitTag(300);
  EXPECT_EQ(window_.Layout().Values().logCopy, "[w,300]");
  // With waits turned off, SetWaitTag appends nothing.
  window_.SetNoWait(true);
  window_.SetWaitTag(300);
  EXPECT_EQ(window_.Layout().Values().logCopy, "[w,300]");
}

TEST_F(MessageLibTest, AdvanceTurnsThePageOrFinishesTyping) {
  window_.SetFadeTime(1000);
  window_.Appear();
  // 17 characters fit a line, five lines the page; a turn scrolls one line.
  window_.SetText(std::string(200, 'x'));
  window_.Update(0, 10000);
  EXPECT_EQ(window_.TypingState(), kTypingPageWait);
  EXPECT_EQ(Shown(), 85);
  window_.Advance(0x100); // the event mask is 255
  EXPECT_EQ(window_.TypingState(), kTypingPageWait);
  window_.Advance(1);
  EXPECT_EQ(window_.TypingState(), kTyping);
  window_.Update(0, 10000);
  // One turn scrolls by a line, so 17 more characters fit: 85 + 17 = 102.
  EXPECT_EQ(Shown(), 102);
  window_.Advance(1);
  window_.Hide();
  window_.Appear();
  // A fresh fade-in has just started, so the next Advance arrives mid-fade while typing.
  window_.Update(0, 10);
  EXPECT_LT(window_.FadeProgress(), TMessageLib::FadeFull);
  // While typing, the rest shows at once, scrolling past the page ends, and the fade completes.
  window_.Advance(1);
  EXPECT_EQ(window_.TypingState(), kTypingIdle);
  EXPECT_EQ(Shown(), 200);
  EXPECT_EQ(window_.FadeProgress(), TMessageLib::FadeFull);
}

TEST_F(MessageLibTest, OpenOnTextShowsTheWindow) {
  window_.SetText("a");
  EXPECT_FALSE(window_.Visible());
  window_.SetOpenOnText(true);
  window_.SetText("b");
  EXPECT_TRUE(window_.Visible());
  EXPECT_GT(window_.FadeSpeed(), 0);
}

TEST_F(MessageLibTest, CommitLogAddsOnlyTextThatShowsSomething) {
  window_.SetColor(0xFF);
  window_.ApplyTag("n");
  EXPECT_FALSE(window_.HasPendingLog());
  // Tags alone show nothing, so nothing is committed, yet the log copy is still emptied.
  window_.CommitLog();
  EXPECT_TRUE(backlog_.entries.empty());
  EXPECT_EQ(window_.Layout().Values().logCopy, "");

  window_.SetSpeakerName("ann");
  window_.SetVoiceVolume(200);
  window_.SetVoiceSeek(30);
  window_.SetVoiceSkipSilence(4);
  window_.SetVoiceAGCLevel(7);
  window_.PlayVoice("v1.ogg", false);
  // The entry keeps the markup of the text given, plus the speaker, voice file and voice settings
  // set before it.
  window_.SetText("[c]hi");
  EXPECT_TRUE(window_.HasPendingLog());
  window_.CommitLog();
  ASSERT_EQ(backlog_.entries.size(), 1u);
  const TRecordingBacklog::TEntry& e = backlog_.entries[0];
  EXPECT_EQ(e.text, "[c]hi");
  EXPECT_EQ(e.name, "ann");
  EXPECT_EQ(e.voice, "v1.ogg");
  EXPECT_EQ((std::array{e.gain, e.volume, e.skip, e.seek}), (std::array{7, 200, 4, 30}));
  EXPECT_FALSE(window_.HasPendingLog());
}

TEST_F(MessageLibTest, VoicePlaysAtGroupVolumeUnlessMutedSkippedOrOnlyRecorded) {
  SystemConfig.ActorNames = {};
  SystemConfig.ActorNames[3] = {"ann"};
  SystemConfig.ActorVolume[3] = 128;
  // "ANN" matches group 3's "ann". The voice volume of 128, scaled by the group's 128, plays at 64
  // on the lip-sync channel.
  window_.SetSpeakerName("ANN");
  window_.SetVoiceVolume(128);
  window_.SetVoiceSeek(250);
  window_.SetLipSyncChannel(5);
  window_.PlayVoice("a.ogg", true);
  ASSERT_EQ(voice_.played.size(), 1u);
  EXPECT_EQ(voice_.played[0].channel, 5);
  EXPECT_EQ(voice_.played[0].file, "a.ogg");
  EXPECT_EQ(voice_.played[0].volume, 64);
  EXPECT_EQ(voice_.played[0].seek, 250);

  struct Case {
    const char* what;
    int32_t mute;
    uint8_t skipping;
    bool play;
  };
  // Whether the group is muted, skip is in progress or play is false, the channel is stopped and
  // nothing new plays. The file name is still kept.
  for (const Case& c : {Case{"muted group", 1, 0, true}, Case{"skipping", 0, 1, true}, Case{"recorded only", 0, 0, false}}) {
    SystemConfig.ActorMute[3] = c.mute;
    SystemConfig.SkipInProgress = c.skipping;
    voice_.stops.clear();
    window_.PlayVoice("b.ogg", c.play);
    EXPECT_EQ(voice_.stops, std::vector<int32_t>{5}) << c.what;
    EXPECT_EQ(voice_.played.size(), 1u) << c.what;
    EXPECT_EQ(window_.VoiceFile(), "b.ogg") << c.what;
  }
  // An empty name clears the kept voice file.
  window_.PlayVoice("", true);
  EXPECT_EQ(window_.VoiceFile(), "");
}

TEST_F(MessageLibTest, ClearFadesTheVoiceStillPlayingOnTheLipSyncChannel) {
  window_.SetLipSyncChannel(6);
  // Without a voice playing there is nothing to fade. Once one plays on channel 6, Clear fades it
  // over 500 ms.
  window_.Clear();
  EXPECT_TRUE(voice_.fades.empty());
  window_.PlayVoice("a.ogg", true);
  window_.Clear();
  EXPECT_EQ(voice_.fades, (std::vector<std::pair<int32_t, int32_t>>{{6, 500}}));
}

TEST_F(MessageLibTest, LoadedWindowShowsTheSamePageWithoutWaits) {
  window_.Show();
  // The colour is set before the page begins, so the saved record has to carry it into the page.
  window_.SetColor(0xFF0000FF); // in force before the page began
  window_.SetFadeTime(400);
  window_.SetSpeakerName("ann");
  window_.SetText("ab");
  window_.ShowAll();
  window_.Clear();
  window_.SetText("cd[w,500]e[c,$ffff0000]fghij" + std::string(50, 'k'));
  window_.Update(0, 30); // c, d, then the wait
  window_.Update(0, 500);
  window_.Update(0, 40); // e f g h
  ASSERT_EQ(Shown(), 6);
  window_.Update(0, 0);
  const std::vector<uint8_t> saved = Saved(window_);
  // The surface pixels are copied now, to compare against the loaded window later.
  const std::vector<uint32_t> pixels = window_.Layout().Surface().Store()->pixels;

  TRecordingVoice otherVoice;
  // A separate recorder shows that loading does not fade a voice.
  TMessageLib loaded(TImageOwner{nullptr, 0, 0, &otherVoice});
  TMemoryStream in(saved);
  ASSERT_TRUE(loaded.LoadFromStream(in));
  EXPECT_EQ(loaded.Layout().Surface().Store()->pixels, pixels);
  EXPECT_EQ(loaded.Layout().Values().charsShown, 6);
  EXPECT_EQ(loaded.Layout().Values().colour, int32_t(0xFFFF0000));
  EXPECT_EQ(loaded.SpeakerName(), "ann");
  EXPECT_EQ(loaded.FadeProgress(), window_.FadeProgress());
  EXPECT_EQ(loaded.TypingState(), kTyping);
  EXPECT_EQ(loaded.Layout().Values().logCopy, window_.Layout().Values().logCopy);
  EXPECT_TRUE(otherVoice.fades.empty());
  // The rest types on as it would have.
  loaded.Update(0, 10000);
  window_.Update(0, 10000);
  EXPECT_EQ(loaded.Layout().Surface().Store()->pixels, window_.Layout().Surface().Store()->pixels);
}

// Byte offsets into the message block, after the image record.
constexpr size_t kStateOffset = 0;
// Offsets count from the end of the image record, and the text area's right edge is 16 bytes in.
constexpr size_t kAreaRightOffset = 8 + 8;
// 8 + 29 * 4 + 3 * 128 + 7 * 4 sums to 536.
constexpr size_t kReadPositionOffset = 8 + 29 * 4 + 3 * 128 + 7 * 4;

void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  // Writes value as four little-endian bytes at the offset.
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

TEST_F(MessageLibTest, DamagedRecordFailsTheLoadAndLeavesAnEmptyWindow) {
  window_.Show();
  window_.SetText("abc");
  window_.ShowAll();
  const std::vector<uint8_t> good = Saved(window_);
  TMemoryStream imageOnly;
  // Saving only the TImageLib part gives the image record's size, which is where the message block
  // begins.
  ASSERT_TRUE(static_cast<TImageLib&>(window_).TImageLib::SaveToStream(imageOnly));
  const size_t block = size_t(imageOnly.Size());

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Cuts inside the image record, 20 bytes into the message block, and one byte before the end.
  for (size_t cut : {size_t(10), block + 20, good.size() - 1}) cases.push_back({"cut short", {good.begin(), good.begin() + long(cut)}});
  std::vector<uint8_t> state = good;
  // 7 is not among the typing states the load accepts.
  state[block + kStateOffset] = 7;
  cases.push_back({"typing state 7", state});
  std::vector<uint8_t> area = good;
  PutI32(area, block + kAreaRightOffset, INT32_MAX);
  cases.push_back({"area beyond any picture", area});
  std::vector<uint8_t> read = good;
  PutI32(read, block + kReadPositionOffset, -1);
  cases.push_back({"negative read position", read});

  // Each failed load leaves a hidden window with nothing pending, and the window still types new
  // text through to idle.
  for (const Case& c : cases) {
    TMessageLib loaded;
    loaded.SetText("old");
    TMemoryStream in(c.bytes);
    EXPECT_FALSE(loaded.LoadFromStream(in)) << c.what;
    EXPECT_FALSE(loaded.Visible()) << c.what;
    EXPECT_EQ(loaded.Layout().Values().pending, "") << c.what;
    loaded.Update(0, 100);
    loaded.SetText("new");
    loaded.ShowAll();
    EXPECT_EQ(loaded.TypingState(), kTypingIdle) << c.what;
  }
}

TEST_F(MessageLibTest, ReadPositionPastTheTextIsHeldToItsLength) {
  window_.SetText("abcdef");
  window_.ShowAll();
  std::vector<uint8_t> bytes = Saved(window_);
  TMemoryStream imageOnly;
  ASSERT_TRUE(static_cast<TImageLib&>(window_).TImageLib::SaveToStream(imageOnly));
  // A read position far past the six-byte text is held to 6, and all six characters show.
  PutI32(bytes, size_t(imageOnly.Size()) + kReadPositionOffset, INT32_MAX);
  TMessageLib loaded;
  TMemoryStream in(bytes);
  ASSERT_TRUE(loaded.LoadFromStream(in));
  EXPECT_EQ(loaded.Layout().Values().pendingRead, 6u);
  EXPECT_EQ(loaded.Layout().Values().charsShown, 6);
}

TEST_F(MessageLibTest, PageWaitShowsTheScrollMotionWhileVisible) {
  TABMPSpec spec;
  spec.width = 10;
  spec.height = 6;
  for (const char* name : {"*Enable", "*OnScroll", "*OffScroll", "*Disable"})
    spec.motions.push_back({name, {Layer({Key(0), Key(1000)})}});
  // One 10 x 6 picture, with each pixel set to ~0u.
  spec.pictures.push_back({"p", 0, BmpBytes(10, 6, ~0u)});
  Serve("win.b", WriteABMP(spec));
  ASSERT_TRUE(window_.LoadFile("win.b"));
  window_.Appear();
  window_.SetText(std::string(200, 'x'));
  window_.Update(0, 10000);
  // A page wait while visible plays *OnScroll. The turn plays *OffScroll, and Disappear plays
  // *Disable.
  EXPECT_EQ(window_.GetMotionName(), "*OnScroll");
  window_.Advance(1);
  window_.Update(0, 1);
  EXPECT_EQ(window_.GetMotionName(), "*OffScroll");
  window_.Update(0, 10000);
  window_.Disappear();
  window_.Update(0, 1);
  EXPECT_EQ(window_.GetMotionName(), "*Disable");
}

TEST_F(MessageLibTest, AnAnimatedWindowShowsItsTextThroughItsMessageSurfaceLayers) {
  TABMPLayerSpec back = Layer({Key(0), Key(1000)});
  TABMPLayerSpec text = Layer({Key(0), Key(1000)});
  // The text goes onto the layer named *MesSurface instead of the window's text area.
  text.name = "*MesSurface";
  TABMPSpec spec = OneMotion({back, text});
  spec.width = 60;
  spec.height = 30;
  spec.pictures.push_back({"p", 0, BmpBytes(60, 30, 0xFF0000FF)});
  Serve("win.b", WriteABMP(spec));
  ASSERT_TRUE(window_.LoadFile("win.b"));
  window_.Show();
  window_.SetText("ab");
  window_.Update(0, 100);
  const TARGB8888& frame = Render(window_);
  EXPECT_EQ(PixelAt(frame, 0, 0), 0xFFFFFFFFu);  // "a" at the layer's origin
  EXPECT_EQ(PixelAt(frame, 20, 10), 0xFF0000FFu);
  // Text drawn through the layer is not drawn again at the text area.
  EXPECT_EQ(PixelAt(frame, 10, 5), 0xFF0000FFu); // not drawn a second time at the text area
}

} // namespace
} // namespace vel::test
