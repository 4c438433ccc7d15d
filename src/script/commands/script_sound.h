#pragma once
#include "devices/sound_manager.h"
#include "objects/sound_objects.h"
#include "script/interpreter/script_services.h"
#include "script/interpreter/vel_script.h"

namespace vel {

// The sound manager as the interpreter and the sound objects see it: the
// stream channels answer the interpreter's waits, auto mode and save data,
// and both channel sets report to the "snd" and "dsnd" objects.
class TScriptSoundManager final : public TScriptSound {
public:
  explicit TScriptSoundManager(TSound& sound) : sound_(sound), streams_(sound), effects_(sound) {}

  TSound& Sound() { return sound_; }
  TSoundChannels& StreamChannels() { return streams_; }
  TSoundChannels& EffectChannels() { return effects_; }

  bool SaveToStream(TStream& stream) override { return sound_.SaveToStream(&stream); }
  bool LoadFromStream(TStream& stream) override { return sound_.LoadFromStream(stream); }
  TRestore ReadState(TStream& stream) override;
  int32_t ChannelStatus(int32_t channel) const override { return sound_.Streams().GetStatus(channel); }
  double PlayedSeconds(int32_t channel) const override { return sound_.Streams().GetElapsed(channel); }
  // Auto mode waits for a voice: a channel of the voice group playing once.
  bool AnyMarkedChannelPlaying() const override;
  void FlushDeferred() override { sound_.FlushDeferred(); }

private:
  class TStreamChannels final : public TSoundChannels {
  public:
    explicit TStreamChannels(TSound& sound) : sound_(sound) {}
    int ChannelCount() const override { return sound_.Streams().ChannelCount(); }
    TSoundChannelStatus ChannelStatus(int channel) const override;

  private:
    TSound& sound_;
  };
  class TEffectChannels final : public TSoundChannels {
  public:
    explicit TEffectChannels(TSound& sound) : sound_(sound) {}
    int ChannelCount() const override { return sound_.Effects().ChannelCount(); }
    TSoundChannelStatus ChannelStatus(int channel) const override;

  private:
    TSound& sound_;
  };

  TSound& sound_;
  TStreamChannels streams_;
  TEffectChannels effects_;
};

// Sound kinds (groups) scripts give channels.
constexpr int32_t kSoundKindBGM = 0;
constexpr int32_t kSoundKindVoice = 1;
constexpr int32_t kSoundKindSE = 2;

// The handlers of the "snd" (stream channel) and "dsnd" (effect channel)
// kinds, working on the channels of `sound`.
void InstallSoundCommands(TScriptCommandSet& commands, TSound& sound);
// The words of those two kinds.
TCommandWords SoundCommandWords();
TCommandWords DirectSoundCommandWords();

} // namespace vel
