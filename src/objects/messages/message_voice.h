#pragma once
#include <cstdint>
#include <string_view>

namespace vel {

class TSSound;

// How a message window's voice is played: the file, its volume (0..255),
// start position (ms), silence-skip threshold and automatic gain level.
struct TVoicePlay {
  std::string_view file;
  int32_t volume = 255;
  int32_t seek = 0;
  int32_t skipSilence = 0;
  int32_t agcLevel = 0;
};

// Where message windows play their voices: a stream channel of the sound
// manager (the window's lip-sync channel).
class TMessageVoice {
public:
  virtual ~TMessageVoice() = default;
  virtual void Stop(int32_t channel) = 0;
  // Loads the file on the channel and starts it once; a seek or threshold of
  // 0 or less is not applied.
  virtual void Play(int32_t channel, const TVoicePlay& voice) = 0;
  virtual bool Playing(int32_t channel) const = 0;
  // Lowers the channel's volume to silence over `ms`.
  virtual void FadeOut(int32_t channel, int32_t ms) = 0;
};

// Voices on the sound manager's stream channels, in the voice sound group.
class TMessageVoiceChannels final : public TMessageVoice {
public:
  explicit TMessageVoiceChannels(TSSound& streams) : streams_(streams) {}

  void Stop(int32_t channel) override;
  void Play(int32_t channel, const TVoicePlay& voice) override;
  bool Playing(int32_t channel) const override;
  void FadeOut(int32_t channel, int32_t ms) override;

private:
  TSSound& streams_;
};

} // namespace vel
