#pragma once
#include "base/stream.h"
#include "devices/direct_show_player.h"
#include "objects/script_parts.h"
#include "script/saves/thumbnail_bitmap.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

class TARGB8888CellDraw;
class TVelGraphic;

// The parts of the engine an interpreter owns or uses that live in other
// subsystems. Each is reached through one of these small interfaces; the
// matching TNull* class stands in until the real part exists, so the
// interpreter runs without a window or a sound card.
//
// Every part that belongs to the game state saves and loads itself in the
// order the interpreter fixes (see TVelScript::SaveGame); a part that keeps
// no state writes nothing and reads nothing.

// The screen buffers and transitions of a script (owned).
class TScriptGraphic : public TScriptStatePart {
public:
  virtual void Reset() = 0;
  // 0xAARRGGBB of the screen behind everything; setting it makes the alpha 255.
  virtual uint32_t BackgroundColor() const = 0;
  virtual void SetBackgroundColor(uint32_t colour) = 0;
  virtual void Update(int32_t elapsedMs) = 0;
  // Where the script objects queue their drawing; null while there is none.
  virtual TARGB8888CellDraw* DrawTarget() = 0;
  // Composes the queued drawing into the display buffer.
  virtual void DrawFrame(int32_t frameArgument, int32_t frameParameter) = 0;
  // Marks a rectangle (left, top, right, bottom) for redrawing.
  virtual void MarkRedraw(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  // Rebuilds what fast-forwarding left out.
  virtual void Refresh() = 0;
  // The whole display buffer scaled into a new picture of that size.
  virtual TThumbnailBitmap MakeThumbnail(int32_t width, int32_t height) = 0;
  // The screen buffers and transitions the effect commands drive; null while there are none.
  virtual TVelGraphic* Transitions() { return nullptr; }
};

// An image the interpreter owns: the cursor image, the system cursor image
// and the scene-skip image.
class TScriptImage : public TScriptStatePart {
public:
  virtual void Reset() = 0;
  virtual void Update(int32_t code, int32_t elapsedMs) = 0;
  virtual void Draw(TARGB8888CellDraw* target, int32_t pass) = 0;
  virtual bool HasMotion(const std::string& name) const = 0;
  virtual void SetMotion(const std::string& name) = 0;
  // Rebuilds what fast-forwarding left out.
  virtual void Refresh() = 0;
};

// The camera (owned; the interpreter starts with its own TCamera).
class TScriptCamera : public TScriptStatePart {
public:
  virtual void Reset() = 0;
  virtual void Update(int32_t elapsedMs) = 0;
  virtual int32_t OffsetX() const = 0;
  virtual int32_t OffsetY() const = 0;
};

// A hot key pressed this frame: its action word, its label text and its
// parameter text.
struct THotKeyHit {
  std::string action;
  std::string label;
  std::string parameter;
};

// The hot keys (owned).
class TScriptSystemKeys : public TScriptStatePart {
public:
  virtual void Clear() = 0;
  // The first bound key pressed this frame, if any.
  virtual std::optional<THotKeyHit> Poll() = 0;
};

// The movie player (not owned).
class TScriptMovie : public TScriptStatePart {
public:
  // The player the movie commands drive; null while there is none.
  virtual TVelDirectShowPlayer* Player() { return nullptr; }
  // Puts back a movie that SetAside took out.
  using TPutBack = std::function<void()>;
  // Takes the movie out, leaving an empty player in its place, and answers
  // what puts it back exactly as it was; dropping that answer drops the movie.
  virtual TPutBack SetAside() { return [] {}; }
};

// Channel states a sound manager reports.
constexpr int32_t kChannelStopped = 0;
constexpr int32_t kChannelPlaying = 2;
constexpr int32_t kChannelPlayingLooped = 3;

// The sound manager (not owned).
class TScriptSound : public TScriptStatePart {
public:
  // Puts a state that ReadState read in place.
  using TRestore = std::function<void()>;
  // Reads the saved state without changing anything, so that a game state
  // that fails to read further on leaves every sound as it plays; empty when
  // it does not read back whole.
  virtual TRestore ReadState(TStream& stream) = 0;
  // kChannelStopped, kChannelPlaying, kChannelPlayingLooped or another state below 2
  // (1: loaded and stopped).
  virtual int32_t ChannelStatus(int32_t channel) const = 0;
  // Seconds played on a stream channel.
  virtual double PlayedSeconds(int32_t channel) const = 0;
  // Some channel whose mode field is 1 is playing (auto mode waits for it).
  virtual bool AnyMarkedChannelPlaying() const = 0;
  // Starts what fast-forwarding held back.
  virtual void FlushDeferred() = 0;
};

// The main form (not owned).
class TScriptMainForm {
public:
  virtual ~TScriptMainForm() = default;
  virtual uint32_t Color() const = 0;
  virtual void SetColor(uint32_t color) = 0;
};

// Stand-ins until the real parts exist.

class TNullScriptGraphic final : public TScriptGraphic {
public:
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  void Reset() override {}
  uint32_t BackgroundColor() const override { return backgroundColor_; }
  void SetBackgroundColor(uint32_t colour) override { backgroundColor_ = colour | 0xFF000000; }
  void Update(int32_t) override {}
  TARGB8888CellDraw* DrawTarget() override { return nullptr; }
  void DrawFrame(int32_t, int32_t) override {}
  void MarkRedraw(int32_t, int32_t, int32_t, int32_t) override {}
  void Refresh() override {}
  TThumbnailBitmap MakeThumbnail(int32_t, int32_t) override { return {}; }

private:
  uint32_t backgroundColor_ = 0xFF000000;
};

class TNullScriptImage final : public TScriptImage {
public:
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  void Reset() override {}
  void Update(int32_t, int32_t) override {}
  void Draw(TARGB8888CellDraw*, int32_t) override {}
  bool HasMotion(const std::string&) const override { return false; }
  void SetMotion(const std::string&) override {}
  void Refresh() override {}
};

class TNullScriptSystemKeys final : public TScriptSystemKeys {
public:
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  void Clear() override {}
  std::optional<THotKeyHit> Poll() override { return std::nullopt; }
};

// Without a player the game state still holds the movie record, empty, so
// its layout is the same with or without one.
class TNullScriptMovie final : public TScriptMovie {
public:
  bool SaveToStream(TStream& stream) override { return TVelDirectShowPlayer(nullptr, nullptr).SaveToStream(stream); }
  bool LoadFromStream(TStream& stream) override {
    std::array<uint8_t, TVelDirectShowPlayer::kRecordBytes> record;
    return stream.Read(record.data(), record.size()) == record.size();
  }
};

class TNullScriptSound final : public TScriptSound {
public:
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  TRestore ReadState(TStream&) override { return [] {}; }
  int32_t ChannelStatus(int32_t) const override { return kChannelStopped; }
  double PlayedSeconds(int32_t) const override { return 0.0; }
  bool AnyMarkedChannelPlaying() const override { return false; }
  void FlushDeferred() override {}
};

class TNullScriptMainForm final : public TScriptMainForm {
public:
  uint32_t Color() const override { return color_; }
  void SetColor(uint32_t color) override { color_ = color; }

private:
  uint32_t color_ = 0;
};

} // namespace vel
