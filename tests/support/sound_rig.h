#pragma once
#include "base/data_access.h"
#include "base/system_data.h"
#include "devices/ksax7.h"
#include "devices/vorbis_file_dll.h"
#include "platform/clock.h"
#include "support/folder_guards.h"
#include "support/ogg_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace vel::test {

// A headless 16-channel sound component on a test clock, writing what it
// plays to "out.wav", inside a game folder whose loose files are the data.
// Header-only: the test programs that use it link the devices.
class TSoundRig {
public:
  explicit TSoundRig(uint64_t startMs = 0) : clock_(startMs), inFolder_(folder_.Path()) {
    EXPECT_TRUE(vorbisLoaded_);
    SetClockSource(&clock_);
    ClosePacks();
    ksax_ = std::make_unique<TKSAX7>(TSoundBackend::Headless, folder_.Path() / "out.wav");
    ksax_->ChannelCount = 16;
    EXPECT_TRUE(ksax_->Initialize());
    SystemConfig.RefreshAfterFastForward = 0;
    SystemConfig.ForceDirectSoundMode = 0;
  }
  ~TSoundRig() {
    ksax_.reset();
    SetClockSource(nullptr);
  }
  TSoundRig(const TSoundRig&) = delete;
  TSoundRig& operator=(const TSoundRig&) = delete;

  TKSAX7& Device() { return *ksax_; }
  TTestClock& Clock() { return clock_; }
  const TTempDir& Folder() const { return folder_; }
  // Writes a data file into the game folder.
  void AddFile(const std::string& name, const std::string& bytes) { folder_.Write(name, bytes); }
  // Advances the clock in 5 ms steps, mixing the output as it goes.
  void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 5) {
      clock_.Advance(5);
      ksax_->Device()->Pump();
    }
  }
  // Ends the device so that the WAV file is complete.
  void CloseDevice() { ksax_.reset(); }
  std::filesystem::path WavPath() const { return folder_.Path() / "out.wav"; }

private:
  TTestClock clock_;
  TTempDir folder_;
  // The binding is found from the build folder, before moving into the game folder.
  bool vorbisLoaded_ = LoadVorbisFileDLL("DLL\\wuvorbis.dll");
  TInFolder inFolder_;
  std::unique_ptr<TKSAX7> ksax_;
};

// A constant-level stereo Ogg file of `frames` frames (-1 .. 1).
inline std::string ConstantOgg(float level, uint32_t frames) {
  TOggSpec spec;
  spec.frames = frames;
  spec.sample = [level](uint32_t, int) { return level; };
  return MakeOgg(spec);
}

} // namespace vel::test
