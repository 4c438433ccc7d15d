#pragma once
#include "script/interpreter/script_services.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vel {

class TPresentTarget;
class TSoundDevice;

// The system screens and the movie player the engine object drives. Each is
// reached through one of these interfaces; the stand-ins in
// engine_stand_ins.h close at once when opened, so the mode machine stays
// whole until the real screens exist.

// The system menu.
class TEngineMenu {
public:
  virtual ~TEngineMenu() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  // The action chosen this frame (low 7 bits): 0 still open, 1 close, 2 load
  // screen, 3 save screen, 4 backlog, 7 skip, 8 auto, 9 read-skip, 10 full
  // screen, 11 configuration, 12 exit, 13 reset, 14 quick save, 15 quick
  // load, 16 selection load, 17 scene return.
  virtual int32_t Update(int32_t elapsedMs) = 0;
  virtual void Draw() = 0;
};

// The backlog screen.
class TEngineBacklogScreen {
public:
  virtual ~TEngineBacklogScreen() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  // True once the player has left the screen.
  virtual bool Update(int32_t elapsedMs) = 0;
  virtual void Draw() = 0;
};

// The save/load screen.
class TEngineFileSelect {
public:
  static constexpr int32_t kSaveForm = 0;
  static constexpr int32_t kLoadForm = 1;
  static constexpr int32_t kCancelled = -1;
  static constexpr int32_t kOpen = 0;
  static constexpr int32_t kChosen = 1;

  virtual ~TEngineFileSelect() = default;
  virtual void Open(int32_t form) = 0;
  virtual void Close() = 0;
  // kCancelled, kOpen or kChosen.
  virtual int32_t Update(int32_t elapsedMs) = 0;
  virtual void Draw() = 0;
  // Once chosen: the bare name of the save file (in the save folder), what to
  // do with it (kSaveForm: save, kLoadForm: load; the quick buttons choose
  // either on both screens) and the game script's continue label.
  virtual std::string ChosenFile() const = 0;
  virtual int32_t ChosenOperation() const = 0;
  virtual std::string ContinueLabel() const = 0;
};

// The configuration dialog.
class TEngineConfig {
public:
  virtual ~TEngineConfig() = default;
  // Shows the dialog modally at a tab (-1: the tab shown last).
  virtual void ShowModal(int32_t tab) = 0;
};

// Movie player states.
constexpr int32_t kMovieStopped = 0;
constexpr int32_t kMoviePlaying = 2;

// The movie player the scripts share.
class TEngineMovie : public TScriptMovie {
public:
  virtual void Reset() = 0;
  virtual int32_t State() const = 0;
  // Draws into the display's back buffer and plays on the sound device once
  // they exist (either may be null).
  virtual void Attach(TPresentTarget*, TSoundDevice*) {}
  // Once a frame: advances and draws a movie that plays or is paused.
  virtual void Update(int32_t) {}
  // Told when a playing movie starts to cover the whole screen (the objects
  // remember their state) and when it stops covering it (it ended, paused,
  // moved or was reset: the objects are rebuilt from what they recorded).
  std::function<void()> OnCoverStarted;
  std::function<void()> OnCoverEnded;
  // Told when the movie's picture leaves the screen (see
  // TVelDirectShowPlayer::OnPictureGone).
  std::function<void()> OnPictureGone;
};

} // namespace vel
