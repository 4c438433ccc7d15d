/*
 * Wraps the player that the scripts' movie commands drive, and tracks whether a running movie
 * covers the whole screen. After each load, reset, update, attach or put-back, UpdateCover
 * compares the new answer with the last one. On a change it fires the cover callbacks and sets
 * SystemConfig.RecordOnly.
 */
#include "shell/engine_movie.h"

#include "base/system_data.h"

#include <utility>

namespace vel {

// The player has no target or sound device until Attach.
TEngineMoviePlayer::TEngineMoviePlayer() : player_(std::make_unique<TVelDirectShowPlayer>(nullptr, nullptr)) {}

TEngineMoviePlayer::~TEngineMoviePlayer() {
  // Clears the record-only byte so that it does not outlast the player.
  if (covering_) SystemConfig.RecordOnly = 0;
}

void TEngineMoviePlayer::Attach(TPresentTarget* target, TSoundDevice* sound) {
  target_ = target;
  sound_ = sound;
  // A fresh player replaces the old one. Its picture-gone event is forwarded to whatever
  // OnPictureGone holds at the moment it fires.
  player_ = std::make_unique<TVelDirectShowPlayer>(target, sound);
  player_->OnPictureGone = [this] {
    if (OnPictureGone) OnPictureGone();
  };
  UpdateCover();
}

TScriptMovie::TPutBack TEngineMoviePlayer::SetAside() {
  // The old player is held in a shared pointer captured by the put-back, so it lives as long as
  // any copy of that put-back.
  auto aside = std::make_shared<std::unique_ptr<TVelDirectShowPlayer>>(
      std::exchange(player_, std::make_unique<TVelDirectShowPlayer>(target_, sound_)));
  return [this, aside] {
    player_ = std::move(*aside);
    UpdateCover();
  };
}

bool TEngineMoviePlayer::LoadFromStream(TStream& stream) {
  const bool loaded = player_->LoadFromStream(stream);
  UpdateCover();
  return loaded;
}

void TEngineMoviePlayer::Reset() {
  player_->Reset();
  UpdateCover();
}

void TEngineMoviePlayer::Update(int32_t elapsedMs) {
  player_->Update(elapsedMs);
  UpdateCover();
}

bool TEngineMoviePlayer::CoversScreen() const {
  if (player_->GetState() != kMovieStateRunning) return false;
  // The sums are taken in 64 bits to avoid overflow. On an 800 by 600 screen, a movie at 0,0 sized
  // 800 by 600 covers it, but one at 1,0 does not.
  const int64_t right = int64_t{player_->X()} + player_->Width();
  const int64_t bottom = int64_t{player_->Y()} + player_->Height();
  return player_->X() <= 0 && player_->Y() <= 0 && right >= SystemConfig.ScreenWidth &&
         bottom >= SystemConfig.ScreenHeight;
}

void TEngineMoviePlayer::UpdateCover() {
  const bool covering = CoversScreen();
  if (covering == covering_) return;
  covering_ = covering;
  // OnCoverStarted is told before record-only is set, and OnCoverEnded after it is cleared.
  // Objects therefore save their state, and later rebuild, outside record-only mode.
  if (covering && OnCoverStarted) OnCoverStarted();
  SystemConfig.RecordOnly = covering ? 1 : 0;
  if (!covering && OnCoverEnded) OnCoverEnded();
}

} // namespace vel
