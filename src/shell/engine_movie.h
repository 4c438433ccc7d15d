#pragma once
#include "devices/direct_show_player.h"
#include "shell/engine_screens.h"

#include <memory>

namespace vel {

// The engine's movie player: the scripts' movie commands drive it, the game
// state saves it, and once a frame it decodes and draws. While a playing movie
// covers the whole screen the settings' record-only byte is set, so the
// objects the scripts change meanwhile only record what they are asked; when
// the movie stops covering the screen the byte is cleared and OnCoverEnded
// rebuilds them.
class TEngineMoviePlayer final : public TEngineMovie {
public:
  TEngineMoviePlayer();
  ~TEngineMoviePlayer() override;

  TVelDirectShowPlayer* Player() override { return player_.get(); }
  bool SaveToStream(TStream& stream) override { return player_->SaveToStream(stream); }
  bool LoadFromStream(TStream& stream) override;
  TPutBack SetAside() override;
  void Reset() override;
  int32_t State() const override { return player_->GetState(); }
  void Attach(TPresentTarget* target, TSoundDevice* sound) override;
  void Update(int32_t elapsedMs) override;

private:
  bool CoversScreen() const;
  void UpdateCover();

  TPresentTarget* target_ = nullptr; // borrowed
  TSoundDevice* sound_ = nullptr;     // borrowed
  std::unique_ptr<TVelDirectShowPlayer> player_;
  bool covering_ = false;
};

} // namespace vel
