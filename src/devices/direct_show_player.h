#pragma once
#include "base/stream.h"
#include "platform/sound_buffer.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

class TMovieDecoder;
class TLockableSurface;
class TPresentTarget;
class TSoundDevice;
class TStream;
struct TSurfaceDesc;

// Player states.
constexpr int32_t kMovieStateStopped = 0;
constexpr int32_t kMovieStatePaused = 1;
constexpr int32_t kMovieStateRunning = 2;

// One movie file played into a rectangle of the main window: its pictures are
// scaled to the rectangle and drawn into the back buffer (clipped) by Update,
// its sound plays on a buffer of the sound device, resampled to the mixer's
// format. The sound is the clock; a movie without sound, or a player without
// a sound device, follows the time Update is given. Decoding is driven from
// the caller's thread, frame by frame (FFmpeg's threads decode pictures ahead,
// in order), so the same times give the same pictures.
// Positions are in 100-ns units as the interface has them. Main thread only.
class TDirectShowPlayer {
public:
  // Either may be null: then nothing is drawn, or nothing heard.
  TDirectShowPlayer(TPresentTarget* target, TSoundDevice* sound);
  ~TDirectShowPlayer();
  TDirectShowPlayer(const TDirectShowPlayer&) = delete;
  TDirectShowPlayer& operator=(const TDirectShowPlayer&) = delete;

  // Closes; position (0, 0), size 200 x 200, volume 255.
  void Reset();
  // Reset, then opens the file through our own streams. False when the file
  // is missing or is not a movie that can be played.
  bool Open(const std::filesystem::path& file);
  // The same over an open stream (taken over).
  bool OpenStream(std::unique_ptr<TStream> stream);
  void Close();

  void Play();
  void Pause();
  // Stops and hides the picture.
  void Stop();
  void SetPosition(int32_t x, int32_t y);
  // Sizes below 1 are made 1.
  void SetSize(int32_t w, int32_t h);
  // 0 .. 255; 255 is 0 dB, each step below 16 hundredths of a decibel, 0 silent.
  void SetVolume(int32_t volume);
  // Clamped to 0 .. the length.
  void SeekMs(int64_t ms);

  int64_t GetPositionMs() const { return Position() / 10000; }
  int64_t GetLengthMs() const { return stop_ / 10000; }
  bool IsAtEnd() const;
  int32_t GetState() const;

  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  int32_t Width() const { return w_; }
  int32_t Height() const { return h_; }
  int32_t Volume() const { return volume_; }
  // What the sound buffer was given, in hundredths of a decibel.
  int32_t SoundVolume() const;
  int32_t NativeWidth() const { return nativeW_; }
  int32_t NativeHeight() const { return nativeH_; }
  bool Rendered() const { return decoder_ != nullptr; }
  // A picture of the movie is on the screen: it plays or is paused, and has not ended.
  bool Showing() const { return decoder_ && visible_ && !ended_; }

  // Advances the movie by the time since the last call (only used without
  // sound), decodes up to the clock and draws the picture while it plays or
  // is paused. Nothing while it is stopped or at its end.
  void Update(int32_t elapsedMs);
  // Draws the current picture into the back buffer (clipped) and presents
  // it; false when there is nothing to draw.
  bool DrawFrame();

private:
  // The current position in 100-ns units.
  int64_t Position() const;
  void StartSound();
  void StopSound();
  // Takes the pictures due by the clock and notices the end; true when a picture was taken.
  bool Advance();
  // Draws the current picture into the locked surface; false when there is nothing to draw.
  bool DrawLocked(const TSurfaceDesc& desc, TLockableSurface& surface);

  TPresentTarget* target_;
  TSoundDevice* sound_;
  std::unique_ptr<TMovieDecoder> decoder_;
  std::unique_ptr<TSoundBuffer> buffer_;

  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t w_ = 200;
  int32_t h_ = 200;
  int32_t volume_ = 255;
  int32_t nativeW_ = 0;
  int32_t nativeH_ = 0;
  int64_t stop_ = 0; // the length, in 100-ns units
  int32_t state_ = kMovieStateStopped;
  bool visible_ = false;
  bool ended_ = false;
  // Where the clock started (100-ns units) and, without sound, the time run since.
  int64_t clockBase_ = 0;
  int64_t clockRun_ = 0;
  // How long a picture shows (microseconds), from the last two shown.
  int64_t pictureUs_ = 40000;
  // Sound frames the mixer has taken since the clock started; written on the
  // mixer's thread.
  std::atomic<int64_t> soundFrames_{0};
};

// The engine's movie object: finds the file under the "movie\" folders beside
// the packs and keeps the state record that goes into save data. While the
// setting MovieDecoder is 0 every operation does nothing and every answer is
// 0, but the record is still written and read, so the game state keeps its
// layout.
class TVelDirectShowPlayer {
public:
  static constexpr size_t kRecordBytes = 156;
  static constexpr size_t kMaxNameBytes = 127;

  TVelDirectShowPlayer(TPresentTarget* target, TSoundDevice* sound);
  ~TVelDirectShowPlayer();

  // Frees the player; the record back to (0, 0), 200 x 200, no name, state 0,
  // volume 255, position 0.
  void Reset();
  // Reset, then opens "movie\" + name, from the local data folder when it has
  // it, else from the disc folder. False for a missing or unplayable file, a
  // name longer than 127 bytes or one that leaves the movie folder.
  bool Open(std::string_view name);
  void Play();
  void Pause();
  void Stop();
  void SetPosition(int32_t x, int32_t y);
  void SetSize(int32_t w, int32_t h);
  void SetVolume(int32_t volume);
  void SeekMs(int64_t ms);
  int32_t GetState() const;
  int64_t GetPositionMs() const;
  int64_t GetLengthMs() const;

  // The record: what the script gave and the player answered last.
  const std::string& Name() const { return name_; }
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  int32_t Width() const { return w_; }
  int32_t Height() const { return h_; }
  int32_t Volume() const { return volume_; }
  bool Enabled() const;
  // The player, while one is open.
  const TDirectShowPlayer* Player() const { return player_.get(); }
  // Told when the picture the movie showed leaves the screen (it ended, was
  // stopped, reset or replaced), so that the owner puts back at once what it
  // was drawn over: nothing draws over the movie's last picture otherwise.
  std::function<void()> OnPictureGone;

  // Decodes and draws; see TDirectShowPlayer::Update.
  void Update(int32_t elapsedMs);

  // Writes the 156-byte record (position and state refreshed from the player).
  bool SaveToStream(TStream& stream);
  // Reads the record (fields clamped), opens its movie again and puts it back
  // where it was: rectangle, volume, position and state. False at a short read.
  bool LoadFromStream(TStream& stream);

private:
  bool Usable() const;
  bool Showing() const { return player_ && player_->Showing(); }
  void TellIfGone(bool wasShowing) const;
  std::unique_ptr<TDirectShowPlayer> OpenPlayer(std::string_view name) const;

  TPresentTarget* target_;
  TSoundDevice* sound_;
  std::unique_ptr<TDirectShowPlayer> player_;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t w_ = 200;
  int32_t h_ = 200;
  std::string name_;
  int32_t state_ = kMovieStateStopped;
  int32_t volume_ = 255;
  int32_t positionMs_ = 0;
};

// The file a movie name stands for, opened for reading: "movie\" + name in
// the local data folder, else in the disc folder; nothing for a name that is
// too long, leaves the folder or is found in neither. Movies are opened beneath
// the game folder (the disc's folder on a disc): a link that leads out is no
// movie.
std::unique_ptr<TFileStream> OpenMovieFile(std::string_view name);

} // namespace vel
