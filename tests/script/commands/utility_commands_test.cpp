#include "base/stream.h"
#include "script/commands/command_test.h"
#include "script/interpreter/camera.h"

namespace vel {
namespace {

using test::Strings;

class UtilityCommands : public test::CommandTest {
protected:
  void SetUp() override {
    StartHost();
    ResetErrorLog();
  }
  TVelScript& Script() { return host_->Script(); }
};

TEST_F(UtilityCommands, CameraMovesWithTheFramesAndAnswersItsState) {
  Run("\\scp,cam");
  Run("\\mm,4");
  Run("\\p,100,-40,200");
  Run("\\?mm");
  EXPECT_EQ(Value("ResultInt[0]"), "4");
  host_->Run(1, 200);
  Run("\\?p");
  EXPECT_EQ(Results("ResultInt", 2), (Strings{"100", "-40"}));
  EXPECT_EQ(Script().Camera().OffsetX(), -100);

  Run("\\i");
  Run("\\?p");
  EXPECT_EQ(Results("ResultInt", 2), (Strings{"0", "0"}));
  Run("\\?mm");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(UtilityCommands, CameraTravelsWithTheGameState) {
  Run("\\scp,cam");
  Run("\\p,30,70,0");
  host_->Run(1, 16);
  Run("\\scp,dat");
  Run("\\s,\"cam.svd\"");
  Run("\\scp,cam");
  Run("\\p,0,0,0");
  host_->Run(1, 16);
  Run("\\scp,dat");
  Run("\\l,\"cam.svd\"");
  auto& camera = dynamic_cast<TCamera&>(Script().Camera());
  EXPECT_EQ(camera.X(), 30);
  EXPECT_EQ(camera.Y(), 70);
  EXPECT_EQ(Errors(), Strings{});
}

} // namespace
} // namespace vel
