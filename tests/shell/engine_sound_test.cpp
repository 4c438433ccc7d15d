/*
 * Runs scripts through the engine over a headless sound component and checks what reaches it: a
 * looped channel that a reset stops, a fault thrown on a sound thread that surfaces at the next
 * frame, and group volumes and cache limits taken from the settings. The component is initialized
 * and handed to the pack before each test boots, so the engine plays through it. A last test
 * checks the group volume formula by itself.
 */
#include "devices/ksax7.h"
#include "devices/sound_manager.h"
#include "devices/vorbis_file_dll.h"
#include "imaging/image/caches.h"
#include "shell/config_apply.h"
#include "script/interpreter/script_services.h"
#include "shell/engine_fixture.h"
#include "support/ogg_fixture.h"

#include <stdexcept>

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
    // Two seconds of sound at 44100 frames a second.
    spec.frames = 44100 * 2;
    folder_.Write("bgm.ogg", MakeOgg(spec));
  }
  // Members of this class are destroyed before those of its base, so without this reset the engine
  // would outlive the sound component it plays through.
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

// A fault on a sound thread stops that sound there, and the next frame stops
// the scripts with it as with a fault of its own: logged once, and the
// program goes on.
TEST_F(EngineSound, AFaultOnASoundThreadStopsTheScriptsAsAFaultOfAFrameDoes) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  Frames(2);
  auto wave = TKSAXWaveData::CreateStreaming(ksax_, 8192, true, 16, 44100);
  wave->SetOnRefill([](const TKSAXRefillRequest&) { throw std::runtime_error("refill failed"); });
  TKSAXChannel* channel = ksax_.GetChannel(3);
  channel->setWaveData(wave.get());
  channel->PlayLoop();
  // Twenty pumps 5 ms apart move the clock 100 ms, so the device asks for refills. The fault must
  // stop the wave yet log nothing until a frame runs.
  for (int i = 0; i < 20; ++i) {
    clock_.Advance(5);
    ksax_.Device()->Pump();
  }
  EXPECT_FALSE(wave->IsPlaying());
  EXPECT_TRUE(ErrorLogLines().empty());
  Frames(3);
  ASSERT_FALSE(ErrorLogLines().empty());
  EXPECT_EQ(ErrorLogLines().front(), "[ERROR]:refill failed");
  const size_t lines = ErrorLogLines().size();
  Frames(3);
  EXPECT_EQ(ErrorLogLines().size(), lines);
  // Detaches the wave from the channel before the local wave is released.
  channel->setWaveData(nullptr);
}

TEST_F(EngineSound, SettingsSetTheGroupVolumesAtStartAndOnRequest) {
  SystemConfig.BGMVolume = 64;
  SystemConfig.MulBGMVolume = 256;
  SystemConfig.VOICEVolume = 200;
  SystemConfig.MulVOICEVolume = 512;
  SystemConfig.SEVolume = 255;
  SystemConfig.MulSEVolume = 128;
  SystemConfig.CacheSize = 2'000'000'000;
  // The numbers fit volume times multiplier over 256, capped at 255: 64×256/256 = 64, 200×512/256
  // = 400 → 255, and 255×128/256 = 127.5 → 127. The 2,000,000,000 cache size is split three to
  // one: 1,500,000,000 for the ARGB8888 cache and 500,000,000 for the wave data cache.
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,cfg\n\\vbm,1\n\\vs,9999\n\\clk\n"}});
  TSound& sound = *engine_->SoundManager();
  EXPECT_EQ(sound.GroupVolume(0), 64);
  EXPECT_EQ(sound.GroupVolume(1), 255);
  EXPECT_EQ(sound.GroupVolume(2), 127);
  EXPECT_EQ(ARGB8888Cache()->GetLimit(), 1'500'000'000);
  EXPECT_EQ(WaveDataCache()->GetLimit(), 500'000'000);

  // The boot script runs in these frames: group 0 drops to 0, while group 2 and the SE setting
  // keep their values despite the script's 9999.
  Frames(2);
  EXPECT_EQ(sound.GroupVolume(0), 0);
  EXPECT_EQ(sound.GroupVolume(2), 127);
  EXPECT_EQ(SystemConfig.SEVolume, 255);
  EXPECT_TRUE(ErrorLogLines().empty());
}

TEST(ConfigApply, GroupVolumeWithMultipliersAndMutes) {
  struct Case {
    int32_t volume, multiplier, mute, expected;
  };
  // INT32_MAX times INT32_MAX must still cap at 255 rather than wrap, and a negative volume or
  // multiplier gives 0.
  const Case cases[] = {
      {255, 256, 0, 255}, {64, 256, 0, 64},   {255, 128, 0, 127},       {200, 512, 0, 255},
      {255, 256, 1, 0},   {-5, 256, 0, 0},    {INT32_MAX, INT32_MAX, 0, 255}, {INT32_MAX, -3, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TConfigApply::GroupVolume(c.volume, c.multiplier, c.mute), c.expected) << c.volume << " " << c.multiplier;
}

} // namespace
} // namespace vel::test
