#include "engine_fixture.h"

namespace vel {
namespace {

using test::EngineTest;

const std::map<std::string, std::string> kIdleGame = {{"StartUp.s", "@@reset\n@@top\n\\clk\n"}};

class FramePacing : public EngineTest {
protected:
  void SetUp() override { Boot(kIdleGame); }
};

TEST_F(FramePacing, AFrameRunsOnceItsFrameTimeHasPassed) {
  struct Case {
    int32_t fpsLimit;
    uint64_t frameMs;
  };
  // 1000 ms over the limit, rounded up; limits below 10 count as 10.
  const Case cases[] = {{5, 100}, {60, 17}, {50, 20}, {40, 25}, {0, 100}, {2000, 1}};
  for (const Case& c : cases) {
    SystemConfig.FPSLimit = c.fpsLimit;
    clock_.Advance(1000);
    ASSERT_NE(engine_->RunFrame(), TEngineMode::Idle) << c.fpsLimit;
    const uint64_t start = clock_.NowMs();
    clock_.Advance(c.frameMs - 1);
    EXPECT_EQ(engine_->RunFrame(), TEngineMode::Idle) << c.fpsLimit;
    clock_.Set(start + c.frameMs);
    EXPECT_EQ(engine_->RunFrame(), TEngineMode::GameScript) << c.fpsLimit;
  }
}

TEST_F(FramePacing, AnEarlyCallSleepsUntilTheFrameIsDueAndTheNextCallRunsIt) {
  struct Case {
    int32_t fpsLimit;
    uint64_t frameMs;
    uint64_t early;
  };
  // The wait is slept whole, without spinning.
  const Case cases[] = {{60, 17, 1}, {60, 17, 4}, {60, 17, 17}, {5, 100, 2}, {5, 100, 50}, {5, 100, 100}};
  for (const Case& c : cases) {
    SystemConfig.FPSLimit = c.fpsLimit;
    clock_.Advance(1000);
    ASSERT_NE(engine_->RunFrame(), TEngineMode::Idle);
    const uint64_t due = clock_.NowMs() + c.frameMs;
    clock_.Set(due - c.early);
    EXPECT_EQ(engine_->RunFrame(), TEngineMode::Idle) << c.fpsLimit << " " << c.early;
    EXPECT_EQ(clock_.NowMs(), due) << c.fpsLimit << " " << c.early;
    EXPECT_EQ(engine_->RunFrame(), TEngineMode::GameScript) << c.fpsLimit << " " << c.early;
  }
}

TEST_F(FramePacing, SkippingRunsFramesBackToBack) {
  SystemConfig.FPSLimit = 5;
  Frames(1);
  SystemConfig.FastForward = 1;
  clock_.Advance(1);
  EXPECT_NE(engine_->RunFrame(), TEngineMode::Idle);
  SystemConfig.FastForward = 0;
  SystemConfig.SkipInProgress = 1;
  clock_.Advance(1);
  EXPECT_NE(engine_->RunFrame(), TEngineMode::Idle);
}

TEST_F(FramePacing, ElapsedTimeIsClampedAfterAStall) {
  Frames(4);
  const int32_t before = engine_->GameScript().TotalClock();
  clock_.Advance(3000);
  engine_->RunFrame();
  EXPECT_EQ(engine_->GameScript().TotalClock() - before, 500);
}

// The first frame does not wait a frame's time after set-up, so the first
// picture comes as soon as the game is ready; it counts one frame's time, not
// the time since the clock's origin.
TEST_F(FramePacing, TheFirstFrameComesAtOnceAndCountsOneFrame) {
  const uint64_t setUp = clock_.NowMs();
  EXPECT_NE(engine_->RunFrame(), TEngineMode::Idle);
  EXPECT_EQ(clock_.NowMs(), setUp) << "no wait";
  EXPECT_EQ(engine_->GameScript().TotalClock(), 20) << "one frame at 50 frames a second";
}

TEST_F(FramePacing, NoFrameRunsWhileInactiveOrUnfocusedUnderAnOverlayOrTheConfiguration) {
  Frames(1);
  const uint32_t frames = engine_->FramesInMode();
  engine_->SetActive(false);
  Frames(3);
  EXPECT_EQ(engine_->FramesInMode(), frames);
  engine_->SetActive(true);

  window_.active = false;
  Frames(1);  // an unfocused window still plays the game
  EXPECT_EQ(engine_->FramesInMode(), frames + 1);
  engine_->SetMode(TEngineMode::Config, -1);
  Frames(3);
  EXPECT_EQ(engine_->FramesInMode(), 0u);
}

class Caption : public EngineTest {};

TEST_F(Caption, PlaceholdersAreFilledOnceASecondInAnyCase) {
  struct Case {
    std::string caption;
    std::string shown;
  };
  // 50 fps paced at 21 ms: 1000 div 21 = 47 frames a second.
  const Case cases[] = {
      {"Vel %%%fps/%%%LIMIT fps %%%Cpu%", "Vel 47/50 fps 0%"},
      {"%%%fps %%%FpS", "47 47"},
      {"Plain title", "Plain title"},
  };
  for (const Case& c : cases) {
    Boot(kIdleGame);
    SystemConfig.FormCaption = c.caption;
    // The first frame, at once, counts 20 ms; the 47th frame of 21 ms after
    // it takes the summed time past one second.
    engine_->RunFrame();
    for (int i = 0; i < 46; ++i) {
      clock_.Advance(21);
      engine_->RunFrame();
    }
    EXPECT_TRUE(window_.captions.empty()) << c.caption;
    clock_.Advance(21);
    engine_->RunFrame();
    ASSERT_EQ(window_.captions.size(), 1u) << c.caption;
    EXPECT_EQ(window_.captions[0], c.shown);
    window_.captions.clear();
  }
}

TEST_F(Caption, LoadFigureIsDefinedForAnyFrameLimit) {
  for (int32_t limit : {0, 1, 1000, 5000}) {
    Boot(kIdleGame);
    SystemConfig.FPSLimit = limit;
    SystemConfig.FormCaption = "%%%cpu %%%limit";
    for (int i = 0; i < 1100 && window_.captions.empty(); ++i) Frames(1);
    ASSERT_EQ(window_.captions.size(), 1u) << limit;
    EXPECT_EQ(window_.captions[0], "0 " + std::to_string(limit));
    window_.captions.clear();
  }
}

} // namespace
} // namespace vel
