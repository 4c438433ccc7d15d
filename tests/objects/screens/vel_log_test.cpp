/*
 * Tests the backlog screen against a store filled by the fixture and a voice object that records
 * every stop, play and fade. Entries are numbered back from the newest, which is entry 0.
 * FirstEntry is the top line, and the lines run from it down to entry 0. The scroll bar value
 * grows as the view moves from the oldest entry toward the newest. Each test writes its own layout
 * or none, opens the screen over an 8 x 8 snapshot and feeds it key, wheel or click input.
 * SystemConfig is saved and restored because the replay tests change actor settings.
 */
#include "objects/screens/vel_log.h"

#include "../fake_text_slots.h"

#include "base/system_data.h"
#include "imaging/draw/draw_list.h"
#include "objects/log_data.h"
#include "objects/messages/message_voice.h"

#include "support/folder_guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

using Scroll = TLogInput::Scroll;

// Remembers what the backlog asked of the voice channels.
class TRecordingVoice final : public TMessageVoice {
public:
  struct TPlay {
    int32_t channel;
    std::string file;
    int32_t volume, seek, skipSilence, agcLevel;
  };
  void Stop(int32_t channel) override { stops.push_back(channel); }
  void Play(int32_t channel, const TVoicePlay& voice) override {
    plays.push_back({channel, std::string(voice.file), voice.volume, voice.seek, voice.skipSilence, voice.agcLevel});
  }
  bool Playing(int32_t) const override { return playing; }
  void FadeOut(int32_t channel, int32_t ms) override { fades.emplace_back(channel, ms); }

  std::vector<int32_t> stops;
  std::vector<TPlay> plays;
  std::vector<std::pair<int32_t, int32_t>> fades;
  bool playing = false;
};

// The replay channel expected below is the last of these, 15.
constexpr int32_t kVoiceChannels = 16;

// Lines are 24 pixels tall (the default font size) from y 0 of the screen.
class LogTest : public ::testing::Test {
protected:
  LogTest() {
    savedConfig_ = SystemConfig;
    display.SetSize(8, 8);
  }
  ~LogTest() override { SystemConfig = savedConfig_; }

  void WriteLayout(const std::string& text) { dir.Write("System/Log/Layout.dat", text); }
  // Entries "t0" (oldest) .. "t<count-1>" (newest), voice "v<i>.ogg" each.
  void Fill(int count) {
    for (int i = 0; i < count; ++i)
      data.Add("t" + std::to_string(i), "hero", 3, 128, 7, 250, "v" + std::to_string(i) + ".ogg");
  }
  void Open() { log.Open({}, display); }
  int32_t Press(Scroll key) {
    TLogInput input;
    input.Key = key;
    return log.Update(0, input);
  }
  int32_t ClickAt(int32_t x, int32_t y) {
    TLogInput input;
    input.X = x;
    input.Y = y;
    input.Moved = true;
    input.Button = TScreenInput::kLeftButton;
    return log.Update(0, input);
  }

  test::TTempDir dir;
  test::TInFolder inFolder{dir.Path()};
  test::TBoxTextSlots slots;
  TRecordingVoice voice;
  TVelLogData data;
  TVelLog log{data, TImageOwner{nullptr, kVoiceChannels, 15, &voice}};
  TARGB8888 display;

private:
  TSystemData savedConfig_;
};

TEST_F(LogTest, FirstEntryShownFollowsTheBarWithinTheEntriesThereAre) {
  struct Case {
    int count;
    int viewCount;
    std::vector<Scroll> keys;
    int32_t first;
  };
  // With five entries, view count 4 opens with entry 3 on top and view count 1 with entry 0. Home
  // reaches the oldest entry, 4, and two Ups from 3 stop there as well; PageDown and End reach
  // entry 0. With no entries the first entry is -1.
  for (const Case& c : std::vector<Case>{
           {5, 4, {}, 3},
           {5, 1, {}, 0},
           {5, 1, {Scroll::Home}, 4},
           {5, 4, {Scroll::Up, Scroll::Up}, 4},
           {5, 4, {Scroll::PageDown}, 0},
           {5, 4, {Scroll::Home, Scroll::End}, 0},
           // One entry: the bar's maximum is 1, yet the only entry is shown.
           {1, 1, {}, 0},
           {1, 4, {Scroll::Down}, 0},
           {0, 4, {Scroll::End}, -1},
       }) {
    data.Clear();
    Fill(c.count);
    WriteLayout("DefaultViewCount=" + std::to_string(c.viewCount) + "\r\n");
    Open();
    for (const Scroll key : c.keys) EXPECT_EQ(Press(key), TVelLog::kStay);
    EXPECT_EQ(log.FirstEntry(), c.first) << c.count << " " << c.viewCount << " " << c.keys.size();
    if (c.count > 0) {
      // The top line must show the same entry that FirstEntry reports.
      ASSERT_FALSE(log.Lines().Lines().empty());
      EXPECT_EQ(log.Lines().Lines().front().Entry, c.first);
    }
    log.Close();
  }
}

TEST_F(LogTest, ViewWalksOnlyDownToTheNewestEntry) {
  Fill(3);
  WriteLayout("DefaultViewCount=1\r\n");
  Open();
  Press(Scroll::Home);
  std::vector<int32_t> entries;
  for (const auto& line : log.Lines().Lines()) entries.push_back(line.Entry);
  // Home with view count 1 still shows every entry from the oldest down to the newest, and none
  // past it.
  EXPECT_EQ(entries, (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(LogTest, EmptyStoreShowsEmptyTextAndTheBarMaximumIsOne) {
  WriteLayout("EmptyText=none yet\r\nno[0]=0,$FF00FF00,-1\r\n");
  Open();
  // The maximum stays 1 even with nothing to scroll, and End leaves the value at 0.
  EXPECT_EQ(log.ScrollBar().Max(), 1);
  EXPECT_EQ(Press(Scroll::End), TVelLog::kStay);
  EXPECT_EQ(log.ScrollBar().Value(), 0);
  ASSERT_EQ(log.Lines().Lines().size(), 1u);
  // The single line belongs to no entry (-1) and carries EmptyText in the text colour of no[0].
  EXPECT_EQ(log.Lines().Lines()[0].Entry, -1);
  std::string drawn;
  for (const test::TGlyphCall& call : slots.calls) {
    drawn += call.text;
    EXPECT_EQ(call.colour, 0xFF00FF00u);
  }
  EXPECT_EQ(drawn, "none yet");
}

TEST_F(LogTest, KeysAndWheelAtTheBottomCloseOnlyWithWheelDownReturnGame) {
  struct Case {
    bool returnGame;
    Scroll key;
    int32_t result;
  };
  Fill(3);
  for (const Case& c : std::vector<Case>{
           {false, Scroll::Down, TVelLog::kStay},
           {false, Scroll::End, TVelLog::kStay},
           {false, Scroll::PageDown, TVelLog::kStay},
           {true, Scroll::Down, TVelLog::kClose},
           {true, Scroll::End, TVelLog::kClose},
           {true, Scroll::PageDown, TVelLog::kClose},
           {true, Scroll::Up, TVelLog::kStay},
       }) {
    WriteLayout(std::string("DefaultViewCount=1\r\n") + (c.returnGame ? "WheelDownReturnGame=1\r\n" : ""));
    Open();
    // View count 1 with three entries opens at the bottom, with the value equal to the maximum.
    ASSERT_EQ(log.ScrollBar().Value(), log.ScrollBar().Max());
    // Down, End and PageDown close only when WheelDownReturnGame is set; Up stays either way.
    EXPECT_EQ(Press(c.key), c.result) << c.returnGame << " " << static_cast<int>(c.key);
    log.Close();
  }
}

TEST_F(LogTest, WheelDownReturnGameScrollsFirstWhenNotAtTheBottom) {
  Fill(3);
  WriteLayout("DefaultViewCount=3\r\nWheelDownReturnGame=1\r\n");
  Open();
  EXPECT_EQ(log.ScrollBar().Value(), 0);
  EXPECT_EQ(Press(Scroll::Down), TVelLog::kStay);
  EXPECT_EQ(Press(Scroll::Down), TVelLog::kStay);
  // The value runs 0, 1, 2 over the first two presses; only the third press, at the maximum of 2,
  // closes.
  EXPECT_EQ(Press(Scroll::Down), TVelLog::kClose);
}

TEST_F(LogTest, CancelInputsClose) {
  Open();
  TLogInput right;
  right.Button = TScreenInput::kRightButton;
  EXPECT_EQ(log.Update(0, right), TVelLog::kClose);
  log.Close();
  Open();
  TLogInput cancel;
  cancel.Cancel = true;
  EXPECT_EQ(log.Update(0, cancel), TVelLog::kClose);
}

TEST_F(LogTest, BeginMuteTimeIgnoresInput) {
  WriteLayout("BeginMuteTime=100\r\n");
  Open();
  TLogInput cancel;
  cancel.Cancel = true;
  // At 60 ms of the 100 ms pause the cancel is ignored; 60 + 40 = 100 lets it close.
  EXPECT_EQ(log.Update(60, cancel), TVelLog::kStay);
  EXPECT_EQ(log.Update(40, cancel), TVelLog::kClose);
}

TEST_F(LogTest, ClickedLineReplaysItsVoiceOnTheLastStreamChannel) {
  SystemConfig.ActorNames[2] = {"hero"};
  SystemConfig.ActorVolume[2] = 200;
  Fill(2);
  WriteLayout("DefaultViewCount=2\r\n");
  Open();
  ASSERT_EQ(log.FirstEntry(), 1);
  // The second line (y 24 .. 47) shows the newest entry.
  EXPECT_EQ(ClickAt(10, 30), TVelLog::kStay);
  ASSERT_EQ(voice.plays.size(), 1u);
  const TRecordingVoice::TPlay& play = voice.plays[0];
  EXPECT_EQ(play.channel, kVoiceChannels - 1);
  EXPECT_EQ(play.file, "v1.ogg");
  // The entry's volume of 128 is scaled by the actor volume of 200 out of 255: 25600 / 255 = 100
  // after integer division.
  EXPECT_EQ(play.volume, 200 * 128 / 255);
  EXPECT_EQ(play.seek, 250);
  EXPECT_EQ(play.skipSilence, 7);
  EXPECT_EQ(play.agcLevel, 3);
  // The channel is stopped once before the replay starts, and the clicked line is not left
  // selected.
  EXPECT_EQ(voice.stops, std::vector<int32_t>{kVoiceChannels - 1});
  EXPECT_FALSE(log.Lines().Lines()[1].Selected);
}

TEST_F(LogTest, MutedSpeakerReplaysSilently) {
  SystemConfig.ActorNames[2] = {"hero"};
  SystemConfig.ActorVolume[2] = 200;
  SystemConfig.ActorMute[2] = 1;
  Fill(1);
  Open();
  ClickAt(10, 10);
  ASSERT_EQ(voice.plays.size(), 1u);
  // A muted actor still replays, only at volume 0.
  EXPECT_EQ(voice.plays[0].volume, 0);
}

TEST_F(LogTest, ClosingFadesOnlyAVoiceThisOpeningReplayed) {
  Fill(1);
  Open();
  log.Close();
  // There was no replay in this opening, so closing fades nothing.
  EXPECT_TRUE(voice.fades.empty());
  Open();
  ClickAt(10, 10);
  log.Close();
  // After a replay, closing fades the replay channel over kCloseFadeMs.
  EXPECT_EQ(voice.fades, (std::vector<std::pair<int32_t, int32_t>>{{kVoiceChannels - 1, TVelLog::kCloseFadeMs}}));
  Open();
  log.Close();
  // The fade belongs to the opening that replayed, so the third opening adds none.
  EXPECT_EQ(voice.fades.size(), 1u);
}

TEST_F(LogTest, ScrollingLeavesTheGamesVoiceAlone) {
  // A voice that was playing before the backlog opened is left untouched by scrolling and closing.
  voice.playing = true;
  Fill(3);
  Open();
  Press(Scroll::Home);
  Press(Scroll::End);
  log.Close();
  EXPECT_TRUE(voice.fades.empty());
  EXPECT_TRUE(voice.stops.empty());
}

TEST_F(LogTest, OpensAgainWithItsLayoutAndLines) {
  Fill(2);
  WriteLayout("msg.position=5,7\r\nDefaultViewCount=1\r\n");
  for (int opening = 0; opening < 2; ++opening) {
    Open();
    EXPECT_EQ(log.Lines().X(), 5) << opening;
    // Reopening reads the layout again: view count 1 with two entries starts at entry 0, with one
    // line.
    EXPECT_EQ(log.FirstEntry(), 0) << opening;
    EXPECT_EQ(log.Lines().Lines().size(), 1u) << opening;
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    // Closing drops the lines.
    EXPECT_TRUE(log.Lines().Lines().empty());
  }
}

TEST_F(LogTest, MissingLayoutKeepsTheDefaults) {
  Fill(6);
  Open();
  // Six entries with the default view count give maximum 5 and value 2, that is 5 - 3 for the
  // first entry 3.
  EXPECT_EQ(log.ScrollBar().Max(), 5);
  EXPECT_EQ(log.ScrollBar().Value(), 2);
  EXPECT_EQ(log.Lines().X(), 0);
  EXPECT_EQ(log.Lines().TextRect(), (TLayoutRect{0, 0, 600, 800}));
  EXPECT_EQ(log.Lines().SelectColour(), 0x88FFFFFFu);
  EXPECT_EQ(log.MuteRemaining(), 0);
  EXPECT_EQ(log.FirstEntry(), 3);
}

TEST_F(LogTest, TextAreaIsHeldToASaneSize) {
  // Each edge is held within -4096 .. 4096, and a bottom above the top is raised to the top:
  // bottom 2 becomes 5.
  for (const auto& [text, area] : std::vector<std::pair<std::string, TLayoutRect>>{
           {"0,0,2147483647,100000", {0, 0, 4096, 4096}},
           {"-2147483648,5,0,2", {-4096, 5, 0, 5}},
           {"10,20,600,500", {10, 20, 600, 500}},
       }) {
    WriteLayout("msg.TextSize=" + text + "\r\n");
    Open();
    EXPECT_EQ(log.Lines().TextRect(), area) << text;
    log.Close();
  }
}

TEST_F(LogTest, SpeakerStyleAndHeadingGoBeforeTheText) {
  data.Add("hi", "Ann/Annie", 0, 255, 0, 0, "");
  WriteLayout(
      "DivideNameText=/\r\nDivideNameIndex=1\r\nDivideNameFormat=%%%name:\r\n"
      "no[0]=$FF0000FF,$FFFF0000,-1,,bob\r\nno[1]=$FF00FF00,$FF00FFFF,-1,,annie/x,Ann/Annie\r\n");
  Open();
  ASSERT_EQ(log.Lines().Lines().size(), 1u);
  // Ann/Annie matches the second name listed in no[1], so no[1]'s band and text colours are used,
  // not no[0]'s.
  EXPECT_EQ(log.Lines().Lines()[0].Band, 0xFF00FF00u);
  std::string drawn;
  for (const test::TGlyphCall& call : slots.calls) {
    drawn += call.text;
    EXPECT_EQ(call.colour, 0xFF00FFFFu);
  }
  // The name is split at /, index 1 gives Annie, and DivideNameFormat puts Annie: before the text.
  EXPECT_EQ(drawn, "Annie:hi");
}

TEST_F(LogTest, DrawPutsTheSnapshotUnderTheLines) {
  Fill(1);
  display.SetSize(64, 64);
  display.FillRect(0, 0, 64, 64, 0xFF102030);
  WriteLayout("msg.position=0,32\r\nno[31]=0,$FFFFFFFF,-1\r\n");
  Open();
  TARGB8888 frame;
  frame.SetSize(64, 64);
  TARGB8888CellDraw target;
  target.ResizeToImage(&frame);
  target.SetScreenSize(64, 64);
  log.Draw(target);
  target.Render(0xFF000000, false, 0x7FFFFFFF);
  // Row 5 lies above the line placed at y 32, so it shows the display's snapshot colour.
  EXPECT_EQ(frame.Store()->Row(5)[40], 0xFF102030u);
  // Row 40 lies inside that line and shows no[31]'s white.
  EXPECT_EQ(frame.Store()->Row(40)[2], 0xFFFFFFFFu);
}

} // namespace
} // namespace vel
