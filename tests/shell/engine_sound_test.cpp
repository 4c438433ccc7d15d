#include "devices/ksax7.h"
#include "devices/vorbis_file_dll.h"
#include "script/interpreter/script_services.h"
#include "shell/engine_fixture.h"
#include "support/ogg_fixture.h"

namespace vel::test {
namespace {

// The engine over a headless sound component: scripts play through it.
class EngineSound : public EngineTest {
protected:
  // The Ogg binding is found from the build folder, before a test enters its game folder.
  static void SetUpTestSuite() { ASSERT_TRUE(LoadVorbisFileDLL("DLL\\wuvorbis.dll")); }

  EngineSound() {
    ksax_.ChannelCount = 16;
    EXPECT_TRUE(ksax_.Initialize());
    pack_.SetSound(&ksax_);
    TOggSpec spec;
    spec.frames = 44100 * 2;
    folder_.Write("bgm.ogg", MakeOgg(spec));
  }
  ~EngineSound() override { engine_.reset(); }

  TKSAX7 ksax_{TSoundBackend::Headless};
};

TEST_F(EngineSound, ScriptsPlayThroughThePacksSoundAndAResetStopsThem) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,snd[0]\n\\l,\"bgm.ogg\"\n\\p,1\n\\clk\n"}});
  Frames(3);
  EXPECT_EQ(engine_->GameScript().Sound().ChannelStatus(0), kChannelPlayingLooped);
  EXPECT_TRUE(ErrorLogLines().empty());
  engine_->Reset();
  EXPECT_EQ(engine_->GameScript().Sound().ChannelStatus(0), kChannelStopped);
}

} // namespace
} // namespace vel::test
