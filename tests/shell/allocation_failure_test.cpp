// Every reservation an operation makes is refused in turn, as SQLite tests its
// allocation failures: for N = 1, 2, ... the Nth reservation against the
// budgets is refused, until the operation makes fewer than N and succeeds.
// Each refusal must give the operation's own error, never a crash, and a save,
// a load or a sound load that fails leaves the game exactly as it was.
#include "base/budget.h"
#include "base/error_log.h"
#include "shell/engine_load_fixture.h"

namespace vel::test {
namespace {

// Pictures, a .b animation and a rule wipe under a moving camera.
const std::string kPictureScene = "@@reset\n@@top\n" + kFrozenCharacter + kMovingCamera + kRuleWipe + kWindow;

// Far more reservations than any operation here makes: a loop that passes it
// never ends.
constexpr int64_t kMostRefusals = 5000;

class AllocationFailure : public EngineLoad {
protected:
  ~AllocationFailure() override { FailNthReservation(0); }

  // Runs `operation` with its Nth reservation refused for N = 1, 2, ...,
  // each time after `prepare` (where nothing is refused), and hands every run
  // that met its refusal to `refused` with whether it still succeeded (a
  // cache that made room); true once a run that met no refusal succeeded.
  bool FailEachReservation(const std::function<void()>& prepare, const std::function<bool()>& operation,
                           const std::function<void(int64_t, bool)>& refused) {
    for (int64_t n = 1; n <= kMostRefusals; ++n) {
      prepare();
      const int64_t before = ReservationsMade();
      FailNthReservation(n);
      const bool done = operation();
      FailNthReservation(0);
      if (ReservationsMade() - before < n) return done;
      refused(n, done);
    }
    return false;
  }

  // What the game holds now: its saved state and thumbnail, made with no
  // refusal.
  TSaved Held() { return Save("held.svd"); }
};

// No refusal ends the program: a command that fails stops the scripts with
// its line in the error log, and the engine goes on drawing what was made.
// A refusal the scene goes on without (a picture of the animation left blank)
// passes here.
TEST_F(AllocationFailure, ASceneWithPicturesAnAnimationAndAWipeGoesOnAfterEachRefusal) {
  int64_t stopped = 0;
  const bool done = FailEachReservation(
      [&] {
        BootScene({{"StartUp.s", kPictureScene}});
        ResetErrorLog();
      },
      [&] {
        PlayFrames(40);
        const bool clean = ErrorLogLines().empty();
        PlayFrames(2);
        return clean;
      },
      [&](int64_t, bool succeeded) { stopped += succeeded ? 0 : 1; });
  EXPECT_TRUE(done);
  EXPECT_GT(stopped, 0);
}

TEST_F(AllocationFailure, ARefusedSaveLeavesTheGameAsItWas) {
  BootScene({{"StartUp.s", kPictureScene}});
  PlayFrames(40);
  const TSaved held = Held();
  const bool done = FailEachReservation([] {}, [&] { return engine_->GameScript().SaveGame("slot.svd", false); },
                                        [&](int64_t n, bool succeeded) {
                                          if (succeeded) return;
                                          SCOPED_TRACE("reservation " + std::to_string(n));
                                          EXPECT_TRUE(Held() == held);
                                          EXPECT_FALSE(ErrorRaised) << (ErrorLogLines().empty() ? "" : ErrorLogLines().back());
                                        });
  EXPECT_TRUE(done);
  EXPECT_TRUE(Held() == held);
}

TEST_F(AllocationFailure, ARefusedLoadLeavesTheGameAsItWas) {
  TScriptedDialogs dialogs;
  BootScene({{"StartUp.s", kPictureScene}});
  PlayFrames(40);
  const TSaved held = Held();
  ASSERT_TRUE(engine_->GameScript().SaveGame("slot.svd", false));
  const uint64_t picture = DisplayHash();
  // A refusal in any part, even one whose unit answers it with its own error
  // (the transition's rule picture), fails the whole load; each run starts
  // with no error raised.
  const auto noError = [] {
    ErrorRaised = false;
    ResetErrorLog();
  };
  const bool done = FailEachReservation(noError, [&] { return engine_->GameScript().LoadGame("slot.svd"); },
                                        [&](int64_t n, bool succeeded) {
                                          if (succeeded) return;
                                          SCOPED_TRACE("reservation " + std::to_string(n));
                                          ASSERT_FALSE(dialogs.Shown().empty());
                                          EXPECT_EQ(dialogs.Shown().back().message, "cannot read");
                                          EXPECT_EQ(DisplayHash(), picture);
                                          EXPECT_FALSE(ErrorRaised) << (ErrorLogLines().empty() ? "" : ErrorLogLines().back());
                                          EXPECT_TRUE(Held() == held);
                                        });
  EXPECT_TRUE(done);
  EXPECT_TRUE(Held() == held);
}

// On an effect channel and on a stream channel.
TEST_F(AllocationFailure, ARefusedSoundLoadLeavesTheGameAsItWas) {
  for (const char* channel : {"dsnd[2]", "snd[2]"}) {
    SCOPED_TRACE(channel);
    BootScene({{"StartUp.s", kPictureScene}});
    PlayFrames(40);
    engine_->GameScript().ExecuteCommand(std::string("\\scp,") + channel);
    const TSaved held = Held();
    const bool done = FailEachReservation(
        [] {
          ErrorRaised = false;
          ResetErrorLog();
        },
        [&] {
          engine_->GameScript().ExecuteCommand("\\l,\"voice.ogg\"");
          return ErrorLogLines().empty();
        },
        [&](int64_t n, bool succeeded) {
          SCOPED_TRACE("reservation " + std::to_string(n));
          EXPECT_FALSE(succeeded) << "a refusal that stopped nothing";
          EXPECT_TRUE(Held() == held);
        });
    EXPECT_TRUE(done);
  }
}

} // namespace
} // namespace vel::test
