/*
 * Tests TAnimationBmp playback: time advancing in slices, hit areas, the wait, jump, lip-sync,
 * sound, motion and reset actions, interpolated and grouped layer state, and drawing through a
 * draw list. FakeSound appends each sound call to a log string and reports a settable voice level
 * on channel 3. Player loads a spec, wires in the fake sound and sets channels 3 and 5; the logs
 * show effects on channel 5, and lip sync reads its level from channel 3.
 */
#include "imaging/abmp_fixtures.h"
#include "base/table_math.h"
#include "imaging/animation/animation_sound.h"
#include "imaging/draw/draw_list.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class FakeSound : public TAnimationSound {
public:
  void LoadEffect(int32_t channel, std::string_view name, const TMemoryStream& pcm) override {
    log += "load " + std::to_string(channel) + " " + std::string(name) + " " + std::to_string(pcm.Size()) + ";";
  }
  void SetEffectVolume(int32_t channel, int32_t volume) override {
    log += "volume " + std::to_string(channel) + " " + std::to_string(volume) + ";";
  }
  void PlayEffect(int32_t channel, bool loop) override {
    log += "play " + std::to_string(channel) + (loop ? " loop;" : ";");
  }
  void StopEffect(int32_t channel) override { log += "stop " + std::to_string(channel) + ";"; }
  // Only channel 3 reports a level, so lip sync only works when the animation reads that channel.
  float VoiceLevel(int32_t channel) override { return channel == 3 ? level : 0.0f; }

  std::string log;
  float level = 0;
};

struct Player {
  FakeSound sound;
  TAnimationBmp anim{&sound, 0};
  explicit Player(const TABMPSpec& spec) {
    EXPECT_TRUE(Load(anim, WriteABMP(spec), "anim.b"));
    // The logs below show effects on channel 5, and the lip-sync test relies on channel 3 being
    // the voice channel.
    anim.SetChannels(3, 5);
  }
};

TEST(AnimationPlayback, AdvanceRunsSlicesOfAtMost50Ms) {
  // Key 1 jumps back to key 0 keeping the overshoot: slices of 50, 50 and 20
  // end at 0; one slice of 120 would end at 80, two of 60 at 40.
  Player p(OneMotion({Layer({Key(0), ActionKey(40, 1, 0), Key(1000)})}));
  p.anim.Advance(120);
  EXPECT_EQ(p.anim.LayerTime(0), 0);
  // A zero advance must not move the clock.
  p.anim.Advance(0);
  EXPECT_EQ(p.anim.LayerTime(0), 0);
}

TEST(AnimationPlayback, AdvanceRefreshesHitAreasEvenWithoutTime) {
  ABMPKeyRecord hit = Key(0, 6);
  hit.rect = {10, 20, 30, 40};
  Player p(OneMotion({Layer({hit, Key(1000, 6)})}));
  // Hit areas exist only after the first Advance.
  EXPECT_EQ(p.anim.Hits().Count(), 0);
  p.anim.Advance(0);
  ASSERT_EQ(p.anim.Hits().Count(), 1);
  EXPECT_TRUE(p.anim.Hits().HitTest(10, 20));
  // The right and bottom edges are exclusive: 29 and 39 hit, while x 30 misses.
  EXPECT_TRUE(p.anim.Hits().HitTest(29, 39));
  EXPECT_FALSE(p.anim.Hits().HitTest(30, 20));
}

TEST(AnimationPlayback, WaitHoldsTheClockThenResumesWithTheOvershoot) {
  // Action 6 with argument 2 is expected to wait 2000 ms.
  Player p(OneMotion({Layer({ActionKey(0, 6, 2), Key(5000)})}));
  p.anim.Advance(30); // enters key 0: clock 30, wait 2000
  EXPECT_EQ(p.anim.LayerTime(0), 30);
  EXPECT_EQ(p.anim.LayerWait(0), 2000);
  // 1990 ms is spent entirely on the wait, leaving 10 ms of it.
  p.anim.Advance(1990);
  EXPECT_EQ(p.anim.LayerTime(0), 30);
  p.anim.Advance(25); // 10 ms of wait left, 15 ms move the clock
  EXPECT_EQ(p.anim.LayerTime(0), 45);
  p.anim.Advance(50); // the key is not entered again
  EXPECT_EQ(p.anim.LayerTime(0), 95);
}

TEST(AnimationPlayback, JumpLoopsKeepingTheOvershoot) {
  struct Case {
    uint8_t target;
    int32_t advance, clock;
  };
  // Keys at 0, 100, 200 (jump), 300.
  const Case cases[] = {{0, 230, 30}, {1, 230, 130}, {0, 190, 190}, {9, 230, 330 - 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.target));
    Player p(OneMotion({Layer({Key(0), Key(100), ActionKey(200, 1, c.target), Key(300)})}));
    p.anim.Advance(c.advance);
    // A target past the last key jumps to the last key, which ends the layer.
    EXPECT_EQ(p.anim.LayerTime(0), c.target == 9 ? 300 : c.clock);
  }
}

TEST(AnimationPlayback, LipSyncLoopsOnlyWhileTheVoiceIsLoud) {
  struct Case {
    float level;
    uint8_t threshold;
    bool loops;
  };
  // round(level * 255) must exceed the threshold (32 when 0).
  const Case cases[] = {{0.0f, 0, false}, {32 / 255.0f, 0, false}, {33 / 255.0f, 0, true},
                        {100 / 255.0f, 99, true}, {100 / 255.0f, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Player p(OneMotion({Layer({Key(0), ActionKey(100, 4, 0, c.threshold), Key(1000)})}));
    p.sound.level = c.level;
    p.anim.Advance(150);
    EXPECT_EQ(p.anim.LayerTime(0), c.loops ? 50 : 150);
  }
  TAnimationBmp silent(nullptr, 0);
  // An animation without a sound object never reports a voice above any level.
  EXPECT_FALSE(silent.VoiceLevelAbove(0));
}

TEST(AnimationPlayback, KeySoundsPlayOnEnteringTheKey) {
  // Key 0 plays sound 0 looping (third argument 1). Key 100 plays it at argument 128. Key 200 uses
  // action 11. Key 300 plays sound 1, which is empty.
  TABMPSpec spec = OneMotion({Layer({ActionKey(0, 8, 0, 0, 1), ActionKey(100, 8, 0, 128), ActionKey(200, 11),
                                     ActionKey(300, 8, 1), Key(400)})});
  spec.sounds = {{"hey", 0, WaveBytes(4)}, {"none", 0, {}}};
  CacheScope caches;
  Player p(spec);
  p.anim.SetVolumeScale(200);
  p.anim.Advance(50);
  p.anim.Advance(40); // still key 0: not entered again
  // The loaded name joins the animation name "anim" to the label "hey". Argument 0 gives the full
  // scale of 200, and 128 later gives 128 * 200 / 256 = 100.
  EXPECT_EQ(p.sound.log, "load 5 animhey 4;volume 5 200;play 5 loop;");
  p.sound.log.clear();
  p.anim.Advance(10);
  EXPECT_EQ(p.sound.log, "load 5 animhey 4;volume 5 100;play 5;");
  p.sound.log.clear();
  p.anim.Advance(200); // a stop, then an empty sound plays nothing
  EXPECT_EQ(p.sound.log, "stop 5;");
}

TEST(AnimationPlayback, MotionSwitchAndStartPoints) {
  TABMPSpec spec;
  // Motion "a" switches to motion 1 at 100 ms; in "b", action 2 at 400 marks where layer 0 starts.
  spec.motions.push_back({"a", {Layer({Key(0), ActionKey(100, 5, 1), Key(1000)})}});
  spec.motions.push_back({"b", {Layer({Key(0), ActionKey(400, 2), Key(1000)}), Layer({Key(0), Key(900)})}});
  Player p(spec);
  p.anim.Advance(130);
  EXPECT_EQ(p.anim.GetMotion(), 1);
  EXPECT_EQ(p.anim.LayerTime(0), 400 + 30); // start point plus the overshoot
  EXPECT_EQ(p.anim.LayerTime(1), 30);
  // A motion index out of range is ignored, and so is a name lookup out of range, which leaves the
  // string unchanged.
  p.anim.SetMotion(7);
  EXPECT_EQ(p.anim.GetMotion(), 1);
  std::string name = "keep";
  p.anim.GetMotionName(5, name);
  EXPECT_EQ(name, "keep");
  p.anim.GetMotionName(0, name);
  EXPECT_EQ(name, "a");
}

TEST(AnimationPlayback, LayersFinishAtTheirLastKey) {
  Player p(OneMotion({Layer({Key(0), Key(100)}), Layer({Key(0), Key(300)}), Layer({})}));
  p.anim.Advance(200);
  EXPECT_EQ(p.anim.LayerTime(0), 100);
  EXPECT_FALSE(p.anim.IsFinished());
  p.anim.Advance(200);
  EXPECT_TRUE(p.anim.IsFinished());
  // Layer -1 reaches layer 1 as well; putting it back at 50 makes the animation unfinished again.
  p.anim.SetLayerTime(-1, 50);
  EXPECT_EQ(p.anim.LayerTime(1), 50);
  EXPECT_FALSE(p.anim.IsFinished());
}

TEST(AnimationPlayback, ResetActionSetsEveryClock) {
  // Action 12 with argument 2 sets every layer's clock to 2000 and clears layer 1's wait of 999.
  Player p(OneMotion({Layer({Key(0), ActionKey(100, 12, 2), Key(5000)}), Layer({Key(0), Key(5000)})}));
  p.anim.SetLayerWait(1, 999);
  p.anim.Advance(100);
  EXPECT_EQ(p.anim.LayerTime(0), 2000);
  EXPECT_EQ(p.anim.LayerTime(1), 2000);
  EXPECT_EQ(p.anim.LayerWait(1), 0);
}

TEST(AnimationPlayback, StateInterpolatesPositionAndColour) {
  ABMPKeyRecord a = Key(0, 3), b = Key(100, 3);
  a.rect = {0, 0, 10, 10};
  b.rect = {100, 50, 110, 60};
  a.positionMode = 1;
  a.colourMode = 1;
  a.opacity = 255;
  b.opacity = 55;
  a.mulColour = 0xFFFFFF;
  b.mulColour = 0x000000;
  a.blend = 6;
  Player p(OneMotion({Layer({a, b})}));
  p.anim.SetLayerTime(0, 50);
  // At 50 of 100 ms with interpolation on, x is 1000 + 50 and y 2000 + 25; x2 and y2 keep the 10
  // px size. Opacity and colour blend with weights of 128 and 127 out of 255.
  const ABMPLayerState s = p.anim.ComputeLayerState(0, 1000, 2000, 10, 255, false);
  EXPECT_EQ(s.x, 1050);
  EXPECT_EQ(s.y, 2025);
  EXPECT_EQ(s.x2, 1060);
  EXPECT_EQ(s.y2, 2035);
  EXPECT_EQ(s.priority, 10);
  EXPECT_EQ(s.blendMode, 8);
  EXPECT_EQ(s.opacity, (255 * 128 + 55 * 127) / 255);
  EXPECT_EQ(s.mulColour, 0x808080u);
}

TEST(AnimationPlayback, CellSteppingMovesInWholeCells) {
  ABMPKeyRecord a = Key(0, 2), b = Key(100, 2);
  a.source = {0, 0, 16, 8};
  b.source = {64, 0, 80, 8};
  // Source mode 7 moves 64 px in whole 16 px cells over 100 ms, one cell every 25 ms: 24 gives 0,
  // 25 gives 16, 99 gives 48.
  a.sourceMode = 7;
  Player p(OneMotion({Layer({a, b})}));
  for (auto [clock, left] : {std::pair{0, 0}, {24, 0}, {25, 16}, {99, 48}}) {
    p.anim.SetLayerTime(0, clock);
    const ABMPLayerState s = p.anim.ComputeLayerState(0, 0, 0, 0, 255, false);
    EXPECT_EQ(s.srcLeft, left) << clock;
    EXPECT_EQ(s.srcRight, left + 16) << clock;
    EXPECT_EQ(s.srcBottom, 8) << clock;
  }
}

TEST(AnimationPlayback, RotatedKeyWithZeroScalesDrawsAtOneToOne) {
  ABMPKeyRecord zero = Key(0, 4), half = Key(0, 4);
  // Zero scales draw at 1:1, which is 4096; 90 degrees is 1024 of 4096 per turn. The position is
  // the offset plus the rect: 1 + 40, 2 + 30.
  zero.rect = {40, 30, 0, 0};
  zero.angle = 90;
  half.rect = {0, 0, 50, 200};
  TABMPSpec spec = OneMotion({Layer({zero}), Layer({half})});
  spec.pictures.push_back({"p", 0, BmpBytes(6, 4, 0xFFFFFFFF)});
  Player p(spec);
  const ABMPLayerState s = p.anim.ComputeLayerState(0, 1, 2, 0, 255, false);
  EXPECT_EQ(s.x2, 4096);
  EXPECT_EQ(s.y2, 4096);
  EXPECT_EQ(s.x, 41);
  EXPECT_EQ(s.y, 32);
  EXPECT_EQ(s.angle, 1024);
  EXPECT_EQ(s.srcRight, 6);
  EXPECT_EQ(s.srcBottom, 4);
  // The rect's last two values act as percentages: 50 gives 2048 and 200 gives 8192.
  const ABMPLayerState h = p.anim.ComputeLayerState(1, 0, 0, 0, 255, false);
  EXPECT_EQ(h.x2, 2048);
  EXPECT_EQ(h.y2, 8192);
}

TEST(AnimationPlayback, GroupLayerAppliesToLaterLayersUntilClosed) {
  ABMPKeyRecord group = Key(0, 1), child = Key(0, 1), closing = Key(0, 1), after = Key(0, 1);
  group.rect = {10, 20, 10, 20};
  group.opacity = 128;
  group.priority = 5;
  group.angle = 45;
  group.addColour = 0x101010;
  child.rect = {1, 2, 3, 4};
  closing.rect = {100, 100, 100, 100};
  after.rect = {7, 7, 7, 7};
  Player p(OneMotion({Layer({group}, 1), Layer({child}), Layer({closing}, 2), Layer({after})}));
  TAnimationBmp& a = p.anim;
  // A draw with no target still resets the group stack before the states are computed.
  a.Draw(nullptr, 0, 0, 0, 255, -1, true); // resets the group stack
  const ABMPLayerState g = a.ComputeLayerState(0, 0, 0, 0, 255, false);
  // The opening layer is drawn once at its own place, not composed with itself.
  EXPECT_EQ(g.x, 10);
  EXPECT_EQ(g.opacity, 128);
  EXPECT_EQ(g.addColour, 0x101010u);
  const ABMPLayerState c = a.ComputeLayerState(1, 0, 0, 0, 255, false);
  // The child adds the group's offset (1 + 10, 4 + 20) and takes the group's priority, angle,
  // opacity and add colour.
  EXPECT_EQ(c.x, 11);
  EXPECT_EQ(c.y2, 24);
  EXPECT_EQ(c.priority, 5);
  EXPECT_EQ(c.angle, 45 * 4096 / 360);
  EXPECT_EQ(c.opacity, 128);
  EXPECT_EQ(c.addColour, 0x101010u);
  EXPECT_EQ(c.mulColour, 0xFFFFFFu);
  const ABMPLayerState e = a.ComputeLayerState(2, 0, 0, 0, 255, false);
  // The mode-2 closing layer is still composed with the group (100 + 10); the layer after it is
  // back at its own place and opacity.
  EXPECT_EQ(e.x, 110);
  const ABMPLayerState f = a.ComputeLayerState(3, 0, 0, 0, 255, false);
  EXPECT_EQ(f.x, 7);
  EXPECT_EQ(f.opacity, 255);
}

TEST(AnimationPlayback, GroupAndHitStacksStayBounded) {
  std::vector<TABMPLayerSpec> layers;
  ABMPKeyRecord shifted = Key(0, 6);
  shifted.rect = {1, 1, 2, 2};
  // 40 group-opening layers and 45 closing layers, all of draw type 6.
  for (int i = 0; i < 40; ++i) layers.push_back(Layer({shifted}, 1));
  for (int i = 0; i < 45; ++i) layers.push_back(Layer({shifted}, 2));
  ABMPKeyRecord plain = Key(0, 6);
  plain.rect = {5, 5, 6, 6};
  layers.push_back(Layer({plain}));
  Player p(OneMotion(layers));
  p.anim.Advance(0);
  // Hit areas stop at 31 even though 86 layers carry draw type 6.
  EXPECT_EQ(p.anim.Hits().Count(), 31);
  p.anim.Draw(nullptr, 0, 0, 0, 255, -1, false);
  const ABMPLayerState last = p.anim.ComputeLayerState(85, 0, 0, 0, 255, false);
  // More closings than openings leave the final layer at its own place, with no leftover offset.
  EXPECT_EQ(last.x, 5);
}

TEST(AnimationPlayback, SyncKeysSuppressesEnteringActions) {
  TABMPSpec spec = OneMotion({Layer({ActionKey(0, 8), Key(1000)})});
  spec.sounds = {{"s", 0, WaveBytes(4)}};
  CacheScope caches;
  Player p(spec);
  // Sync treats the current key as already entered, so its sound is not played; setting the motion
  // again lets it play.
  p.anim.SyncKeys();
  p.anim.Advance(50);
  EXPECT_EQ(p.sound.log, "");
  p.anim.SetMotion(0);
  p.anim.Advance(50);
  EXPECT_NE(p.sound.log, "");
}

TEST(AnimationPlayback, DrawsThePictureThroughTheDrawList) {
  TAnimationBmp anim(nullptr, 0);
  TMemoryStream stream(BmpBytes(4, 3, 0xFFFF0000));
  ASSERT_TRUE(anim.LoadFromStream(&stream, "dot.bmp"));
  TARGB8888 target;
  target.SetSize(32, 60);
  TARGB8888CellDraw list;
  list.ResizeToImage(&target);
  // The picture is drawn at (10, 5) at its 4 x 3 size, so x 14 and y 8 fall outside it and show
  // the 0xFF000000 background from Render.
  anim.Advance(16);
  anim.DrawTo(list, 10, 5, 0, 255);
  list.Render(0xFF000000, false, 65535);
  const auto at = [&](int32_t x, int32_t y) { return target.Store()->Row(y)[x]; };
  EXPECT_EQ(at(10, 5), 0xFFFF0000u);
  EXPECT_EQ(at(13, 7), 0xFFFF0000u);
  EXPECT_EQ(at(14, 7), 0xFF000000u);
  EXPECT_EQ(at(10, 8), 0xFF000000u);
}

} // namespace
} // namespace vel::test
