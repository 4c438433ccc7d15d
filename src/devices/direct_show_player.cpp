/*
 * TDirectShowPlayer plays one movie through a TMovieDecoder. Its clock comes from the sound frames
 * the mixer has pulled or, with no sound buffer, from the milliseconds Update is given; it takes
 * each picture whose time has come and copies the current one into the target's 32-bit back
 * buffer. TVelDirectShowPlayer wraps it for scripts: it finds the file beneath the local or disc
 * data folder and keeps the rectangle, name, volume, state and position even while no player is
 * open. It also writes those values as a fixed record and reopens the movie from one. Open, then
 * Play, then Update once per frame.
 */
#include "devices/direct_show_player.h"

#include "base/data_access.h"
#include "base/little_endian.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "devices/movie_decoder.h"
#include "platform/paths.h"
#include "platform/sound_device.h"
#include "platform/surface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace vel {

namespace {

// Player times are in 100 ns units (10,000 per millisecond), while decoder times are in
// microseconds, which is why the code below multiplies by 10.
constexpr int64_t kUnitsPerMs = 10000;
constexpr int64_t kUnitsPerSecond = 10000000;
// Sound decoded ahead of the mixer, and the size of the buffer it plays on.
constexpr size_t kSoundAheadFrames = kMixRate / 2;
// The decoder keeps half a second of sound ahead, twice the quarter second this buffer holds.
constexpr uint32_t kSoundBufferBytes = kMixRate / 4 * kMixFrameBytes;
constexpr int32_t kDefaultSize = 200;
constexpr int32_t kMaxVolume = 255;
// Each volume step below 255 lowers the device volume by 16, so 200 gives -880 (see SoundVolume).
constexpr int32_t kDbStep = 16;

} // namespace

TDirectShowPlayer::TDirectShowPlayer(TPresentTarget* target, TSoundDevice* sound) : target_(target), sound_(sound) {
  // A new player starts closed, with a 200 by 200 rectangle at the origin and full volume.
  Reset();
}

TDirectShowPlayer::~TDirectShowPlayer() { Close(); }

void TDirectShowPlayer::Reset() {
  Close();
  x_ = 0;
  y_ = 0;
  w_ = kDefaultSize;
  h_ = kDefaultSize;
  volume_ = kMaxVolume;
}

void TDirectShowPlayer::Close() {
  // The mixer lets go of the decoder before it goes.
  if (buffer_) {
    buffer_->Stop();
    buffer_->SetSource(nullptr);
    buffer_.reset();
  }
  decoder_.reset();
  state_ = kMovieStateStopped;
  visible_ = false;
  ended_ = false;
  stop_ = 0;
  nativeW_ = 0;
  nativeH_ = 0;
  clockBase_ = 0;
  clockRun_ = 0;
  soundFrames_ = 0;
  // A picture lasts 40,000 µs (25 a second) until Advance measures the real spacing between two
  // pictures.
  pictureUs_ = 40000;
}

bool TDirectShowPlayer::Open(const std::filesystem::path& file) {
  Reset();
  return OpenStream(OpenFileForRead(file));
}

bool TDirectShowPlayer::OpenStream(std::unique_ptr<TStream> stream) {
  Reset();
  decoder_ = TMovieDecoder::Open(std::move(stream));
  // A stream the decoder cannot open leaves the player reset, so Play, Pause, SeekMs, Position and
  // Update do nothing.
  if (!decoder_) return false;
  nativeW_ = decoder_->Width();
  nativeH_ = decoder_->Height();
  // In 100 ns units; a declared length past what they hold is held to the largest.
  stop_ = std::min(decoder_->DurationUs(), std::numeric_limits<int64_t>::max() / 10) * 10;
  if (sound_ && decoder_->HasSound()) {
    // Without a sound device, without sound in the movie, or when CreateBuffer fails, the clock
    // runs on Update's elapsed time instead.
    buffer_ = sound_->CreateBuffer(TPcmFormat{}, kSoundBufferBytes);
    if (buffer_) {
      buffer_->SetSource([this, decoder = decoder_.get()](int16_t* out, uint32_t frames) {
        const size_t got = decoder->ReadSound(out, frames);
        // Frames the decoder could not supply are zeroed, two samples a frame: asked for 100 and
        // given 60, samples 120 to 199 become 0.
        std::fill(out + got * 2, out + static_cast<size_t>(frames) * 2, int16_t{0});
        // Every frame the mixer asks for is counted, silence included, so the clock keeps running
        // through gaps in the sound. Position reads the count atomically.
        soundFrames_ += frames;
      });
      // This puts the current volume on the new buffer; Reset has just set it to full.
      SetVolume(volume_);
    }
  }
  // The first picture is ready to show before the movie plays.
  decoder_->Fill(1, buffer_ ? kSoundAheadFrames : 0);
  decoder_->TakePicture();
  return true;
}

int64_t TDirectShowPlayer::Position() const {
  if (!decoder_) return 0;
  // Once the movie has ended, the position sticks at the known length.
  if (ended_ && stop_ > 0) return stop_;
  // kMixRate frames pulled make 10,000,000 units, one second. Without a buffer, 1500 ms of updates
  // make 15,000,000.
  const int64_t run = buffer_ ? soundFrames_.load() * kUnitsPerSecond / kMixRate : clockRun_ * kUnitsPerMs;
  const int64_t position = clockBase_ + run;
  // A clock that runs past the declared length never reports a position beyond it.
  return stop_ > 0 ? std::min(position, stop_) : position;
}

void TDirectShowPlayer::StartSound() {
  // A movie that has ended does not restart its sound.
  if (buffer_ && !ended_) buffer_->Play(true);
}

void TDirectShowPlayer::StopSound() {
  if (buffer_) buffer_->Stop();
}

void TDirectShowPlayer::Play() {
  if (!decoder_) return;
  // Play only changes the state; Update does the decoding and drawing.
  state_ = kMovieStateRunning;
  visible_ = true;
  StartSound();
}

void TDirectShowPlayer::Pause() {
  if (!decoder_) return;
  state_ = kMovieStatePaused;
  visible_ = true;
  // A stopped buffer stops soundFrames_ from growing, and a paused Update adds no time, so the
  // clock stays where it is.
  StopSound();
}

void TDirectShowPlayer::Stop() {
  if (!decoder_) return;
  state_ = kMovieStateStopped;
  // Stop hides the picture but keeps the position, so a later Play goes on from there.
  visible_ = false;
  StopSound();
}

void TDirectShowPlayer::SetPosition(int32_t x, int32_t y) {
  x_ = x;
  y_ = y;
}

void TDirectShowPlayer::SetSize(int32_t w, int32_t h) {
  // A zero or negative size never reaches the scaler.
  w_ = std::max(w, 1);
  h_ = std::max(h, 1);
}

void TDirectShowPlayer::SetVolume(int32_t volume) {
  volume_ = std::clamp(volume, 0, kMaxVolume);
  if (buffer_) buffer_->SetVolume(SoundVolume());
}

int32_t TDirectShowPlayer::SoundVolume() const {
  // A volume of 255 gives 0, 1 gives -4064, and only 0 gives kSoundVolumeSilent.
  return volume_ == 0 ? kSoundVolumeSilent : (volume_ - kMaxVolume) * kDbStep;
}

void TDirectShowPlayer::SeekMs(int64_t ms) {
  if (!decoder_) return;
  const int64_t length = GetLengthMs();
  ms = std::max<int64_t>(ms, 0);
  if (length > 0) ms = std::min(ms, length);
  // This remembers whether sound was playing, so that a seek restarts sound only for a movie that
  // was playing.
  const bool sounding = buffer_ && (buffer_->Status() & kSoundStatusPlaying);
  StopSound();
  // The decoder seeks in microseconds. When the seek fails, the old position stands and the sound
  // resumes only if it was playing before.
  if (!decoder_->Seek(ms * 1000)) {
    if (sounding) StartSound();
    return;
  }
  // The clock restarts at the target: a seek to 2500 ms makes Position 25,000,000.
  clockBase_ = ms * kUnitsPerMs;
  clockRun_ = 0;
  soundFrames_ = 0;
  // Clearing the end lets a movie that is sought back from its end play again.
  ended_ = false;
  // Decoding refills from the new place before the sound restarts.
  decoder_->Fill(1, buffer_ ? kSoundAheadFrames : 0);
  if (sounding) StartSound();
}

bool TDirectShowPlayer::IsAtEnd() const { return decoder_ && ended_; }

int32_t TDirectShowPlayer::GetState() const {
  if (!decoder_ || ended_) return kMovieStateStopped;
  return state_;
}

bool TDirectShowPlayer::Advance() {
  // The position is read once, so every picture is judged against the same time.
  const int64_t now = Position();
  bool taken = false;
  decoder_->Fill(2, buffer_ ? kSoundAheadFrames : 0);
  // Every picture whose time has come is taken, so slow updates skip pictures rather than fall
  // behind. At now = 1,000,000, pictures at 40,000 and 80,000 µs (400,000 and 800,000 units) are
  // both taken, and the one at 80,000 µs is the one shown.
  while (decoder_->PicturesQueued() > 0 && decoder_->NextPictureUs() * 10 <= now) {
    const int64_t shown = decoder_->PictureUs();
    decoder_->TakePicture();
    taken = true;
    // The gap between consecutive pictures becomes the picture length used for the end. A picture
    // whose time is not later keeps the old gap.
    if (decoder_->PictureUs() > shown) pictureUs_ = decoder_->PictureUs() - shown;
    decoder_->Fill(2, buffer_ ? kSoundAheadFrames : 0);
  }
  // The end is the length, or without one the end of the last picture's time.
  const int64_t end = stop_ > 0 ? stop_ : (decoder_->PictureUs() + pictureUs_) * 10;
  // Sound still buffered keeps the movie going, so its tail plays out.
  const bool soundLeft = buffer_ && decoder_->SoundFramesBuffered() > 0;
  // With no length, a last picture at 4,960,000 µs and a gap of 40,000 µs give an end of
  // 50,000,000 units (5 s).
  if (decoder_->Ended() && decoder_->PicturesQueued() == 0 && !soundLeft && now >= end) {
    ended_ = true;
    StopSound();
  }
  // The result tells Update whether a new picture became current.
  return taken;
}

void TDirectShowPlayer::Update(int32_t elapsedMs) {
  // A stopped or ended movie draws nothing. A paused one skips the clock and decoding but still
  // redraws while it is visible.
  if (!decoder_ || ended_ || state_ == kMovieStateStopped) return;
  bool taken = false;
  if (state_ == kMovieStateRunning) {
    // With a buffer, the mixer drives the clock. Negative elapsed times are ignored.
    if (!buffer_) clockRun_ += std::max(elapsedMs, 0);
    taken = Advance();
  }
  // A picture reached as the movie ends is still shown.
  if (visible_ && (!ended_ || taken)) DrawFrame();
}

bool TDirectShowPlayer::DrawFrame() {
  // Nothing is drawn before the decoder holds a picture.
  if (!decoder_ || !target_ || !decoder_->HasPicture()) return false;
  TLockableSurface* surface = target_->BackBuffer();
  if (!surface) return false;
  TSurfaceDesc desc;
  if (!surface->Lock(desc)) return false;
  // Only 32-bit surfaces are drawn, and every failure after Lock still unlocks the surface.
  if (desc.rgbBitCount != 32 || !desc.bits || !DrawLocked(desc, *surface)) {
    surface->Unlock();
    return false;
  }
  surface->Unlock();
  // The flip happens only after a successful draw.
  target_->Flip(false);
  return true;
}

bool TDirectShowPlayer::DrawLocked(const TSurfaceDesc& desc, TLockableSurface& surface) {
  // The rectangle clipped to the surface, in 64 bits so no position overflows.
  const int64_t left = std::max<int64_t>(x_, 0);
  const int64_t top = std::max<int64_t>(y_, 0);
  // With x_ = -50, w_ = 200 and a width of 640, left is 0 and right is 150, so 150 columns are
  // copied starting from source column 50.
  const int64_t right = std::min<int64_t>(int64_t{x_} + w_, desc.width);
  const int64_t bottom = std::min<int64_t>(int64_t{y_} + h_, desc.height);
  // A rectangle of whole rows inside the surface is converted in place,
  // sparing a copy of every pixel. Anything narrower goes through the scaled
  // copy, as the converter writes past the rectangle's right edge.
  if (x_ == 0 && right == w_ && int64_t{w_} * 4 == desc.pitch && top == y_ && bottom - top == h_) {
    // The decoder scales the picture straight into the surface memory, starting at row top.
    if (!decoder_->ScaleInto(reinterpret_cast<uint32_t*>(desc.bits + top * desc.pitch), w_, h_)) return false;
    surface.MarkRowsWritten(static_cast<int32_t>(top), static_cast<int32_t>(bottom));
    return true;
  }
  // The code indexes this as a w_ by h_ picture; an empty result means no scaled picture was had.
  const std::vector<uint32_t>& pixels = decoder_->Scaled(w_, h_);
  if (pixels.empty()) return false;
  // A rectangle wholly off the surface copies nothing, yet the draw still counts as made.
  if (left < right && top < bottom) {
    for (int64_t row = top; row < bottom; ++row) {
      // The source is offset by how far the rectangle starts above and to the left of the surface.
      const uint32_t* source = pixels.data() + (row - y_) * w_ + (left - x_);
      std::memcpy(desc.bits + row * desc.pitch + left * 4, source, static_cast<size_t>(right - left) * 4);
    }
    surface.MarkRowsWritten(static_cast<int32_t>(top), static_cast<int32_t>(bottom));
  }
  return true;
}

std::unique_ptr<TFileStream> OpenMovieFile(std::string_view name) {
  // A name that is empty, longer than kMaxNameBytes, or rejected by StaysInsideFolder gives no
  // file.
  if (name.empty() || name.size() > TVelDirectShowPlayer::kMaxNameBytes || !StaysInsideFolder(name)) return nullptr;
  const std::string relative = "movie\\" + std::string(name);
  // The local data folder (the current folder without local packs) lies in
  // the game folder, the current folder: its movie folder may lead anywhere
  // inside that, never out of it.
  namespace fs = std::filesystem;
  std::string local = relative;
  fs::path root;
  if (!LocalDataDir().empty()) {
    std::error_code error;
    fs::path folder = fs::path(LocalDataDir()).lexically_normal();
    // A folder written with a trailing separator has an empty filename; taking its parent lets
    // lexically_relative compare it properly.
    if (!folder.has_filename()) folder = folder.parent_path();
    const fs::path inGame = folder.lexically_relative(fs::current_path(error));
    // A local folder inside the current folder (for example "game/data" while in "game") is opened
    // by its relative path. A local folder outside it, or an unknown current folder, becomes the
    // root instead.
    if (!error && !inGame.empty() && *inGame.begin() != "..")
      local = inGame.string() + "/" + relative;
    else
      root = folder;
  }
  if (auto file = OpenFileBeneathForRead(local, root)) return file;
  // The disc data folder is the fallback when the local one has no such file.
  if (!DiscDataDir().empty()) return OpenFileBeneathForRead(relative, DiscDataDir());
  return nullptr;
}

TVelDirectShowPlayer::TVelDirectShowPlayer(TPresentTarget* target, TSoundDevice* sound)
    : target_(target), sound_(sound) {}

TVelDirectShowPlayer::~TVelDirectShowPlayer() = default;

// Movies play only while the system configuration's MovieDecoder value is nonzero.
bool TVelDirectShowPlayer::Enabled() const { return SystemConfig.MovieDecoder != 0; }

// Every control call below does nothing unless this holds.
bool TVelDirectShowPlayer::Usable() const { return Enabled() && player_; }

// OnPictureGone fires only on a change from showing to not showing, so repeated calls do not
// repeat it.
void TVelDirectShowPlayer::TellIfGone(bool wasShowing) const {
  if (wasShowing && !Showing() && OnPictureGone) OnPictureGone();
}

void TVelDirectShowPlayer::Reset() {
  // Showing is read before the player is dropped, so the loss of a visible picture is still
  // reported.
  const bool showing = Showing();
  player_.reset();
  x_ = 0;
  y_ = 0;
  w_ = kDefaultSize;
  h_ = kDefaultSize;
  name_.clear();
  state_ = kMovieStateStopped;
  volume_ = kMaxVolume;
  positionMs_ = 0;
  TellIfGone(showing);
}

std::unique_ptr<TDirectShowPlayer> TVelDirectShowPlayer::OpenPlayer(std::string_view name) const {
  auto file = OpenMovieFile(name);
  if (!file) return nullptr;
  auto player = std::make_unique<TDirectShowPlayer>(target_, sound_);
  // A file that opens but will not decode gives no player.
  if (!player->OpenStream(std::move(file))) return nullptr;
  return player;
}

bool TVelDirectShowPlayer::Open(std::string_view name) {
  Reset();
  if (!Enabled()) return false;
  player_ = OpenPlayer(name);
  if (!player_) return false;
  name_ = std::string(name);
  // The window takes the movie's native size, and the player gets the 0, 0 position that Reset
  // left.
  w_ = player_->NativeWidth();
  h_ = player_->NativeHeight();
  player_->SetPosition(x_, y_);
  player_->SetSize(w_, h_);
  player_->SetVolume(volume_);
  return true;
}

void TVelDirectShowPlayer::Play() {
  if (!Usable()) return;
  state_ = kMovieStateRunning;
  player_->Play();
}

void TVelDirectShowPlayer::Pause() {
  if (!Usable()) return;
  state_ = kMovieStatePaused;
  player_->Pause();
}

void TVelDirectShowPlayer::Stop() {
  if (!Usable()) return;
  state_ = kMovieStateStopped;
  const bool showing = Showing();
  player_->Stop();
  TellIfGone(showing);
}

void TVelDirectShowPlayer::SetPosition(int32_t x, int32_t y) {
  if (!Usable()) return;
  x_ = x;
  y_ = y;
  player_->SetPosition(x, y);
}

void TVelDirectShowPlayer::SetSize(int32_t w, int32_t h) {
  if (!Usable()) return;
  player_->SetSize(w, h);
  // Reading the size back stores what the player kept, since its SetSize raises values below 1 to
  // 1.
  w_ = player_->Width();
  h_ = player_->Height();
}

void TVelDirectShowPlayer::SetVolume(int32_t volume) {
  if (!Usable()) return;
  player_->SetVolume(volume);
  // Likewise, the stored volume is the player's clamped 0 to 255.
  volume_ = player_->Volume();
}

void TVelDirectShowPlayer::SeekMs(int64_t ms) {
  if (!Usable()) return;
  player_->SeekMs(ms);
  // Positions past INT32_MAX ms (about 24.8 days) are held at that value in the 32-bit field.
  positionMs_ = static_cast<int32_t>(std::min<int64_t>(player_->GetPositionMs(), INT32_MAX));
}

int32_t TVelDirectShowPlayer::GetState() const { return Usable() ? player_->GetState() : kMovieStateStopped; }

int64_t TVelDirectShowPlayer::GetPositionMs() const { return Usable() ? player_->GetPositionMs() : 0; }

int64_t TVelDirectShowPlayer::GetLengthMs() const { return Usable() ? player_->GetLengthMs() : 0; }

void TVelDirectShowPlayer::Update(int32_t elapsedMs) {
  if (!Usable()) return;
  const bool showing = Showing();
  player_->Update(elapsedMs);
  TellIfGone(showing);
}

// The live player is read first, so the record holds its current position and state; after the
// end, that state is stopped.
bool TVelDirectShowPlayer::SaveToStream(TStream& stream) {
  if (Usable()) {
    positionMs_ = static_cast<int32_t>(std::min<int64_t>(player_->GetPositionMs(), INT32_MAX));
    state_ = player_->GetState();
  }
  // The layout: x, y, w and h as 32-bit little-endian values at offsets 0 to 15, the name length
  // byte at 16 and the name from 17. State is at 144, volume at 148 and position at 152, with
  // unused bytes left 0.
  std::array<uint8_t, kRecordBytes> record{};
  StoreLE<int32_t>(&record[0], x_);
  StoreLE<int32_t>(&record[4], y_);
  StoreLE<int32_t>(&record[8], w_);
  StoreLE<int32_t>(&record[12], h_);
  // A longer name is cut to kMaxNameBytes, and its length is stored in one byte.
  const size_t length = std::min(name_.size(), kMaxNameBytes);
  record[16] = static_cast<uint8_t>(length);
  std::memcpy(&record[17], name_.data(), length);
  StoreLE<int32_t>(&record[144], state_);
  StoreLE<int32_t>(&record[148], volume_);
  StoreLE<int32_t>(&record[152], positionMs_);
  return stream.Write(record.data(), record.size()) == record.size();
}

bool TVelDirectShowPlayer::LoadFromStream(TStream& stream) {
  std::array<uint8_t, kRecordBytes> record{};
  // A short read returns false and leaves the current player untouched.
  if (stream.Read(record.data(), record.size()) != record.size()) return false;
  const int32_t x = LoadLE<int32_t>(&record[0]);
  const int32_t y = LoadLE<int32_t>(&record[4]);
  // Every field is bounded before use: sizes at least 1, the name at most kMaxNameBytes, the state
  // between stopped and running, the volume 0 to 255 and the position at least 0.
  const int32_t w = std::max(LoadLE<int32_t>(&record[8]), 1);
  const int32_t h = std::max(LoadLE<int32_t>(&record[12]), 1);
  const size_t length = std::min<size_t>(record[16], kMaxNameBytes);
  const std::string name(reinterpret_cast<const char*>(&record[17]), length);
  const int32_t state = std::clamp(LoadLE<int32_t>(&record[144]), kMovieStateStopped, kMovieStateRunning);
  const int32_t volume = std::clamp(LoadLE<int32_t>(&record[148]), 0, kMaxVolume);
  const int32_t position = std::max(LoadLE<int32_t>(&record[152]), 0);

  // Reset comes only after the whole record is read and checked.
  Reset();
  x_ = x;
  y_ = y;
  w_ = w;
  h_ = h;
  name_ = name;
  volume_ = volume;
  positionMs_ = position;
  // A record with no name, or read while movies are disabled, restores only the stored values and
  // still counts as loaded.
  if (name.empty() || !Enabled()) return true;
  // Opening takes the native size: the loaded record is put back on top of it.
  player_ = OpenPlayer(name);
  // A movie that cannot be opened also counts as loaded, leaving the record's values with no
  // player.
  if (!player_) return true;
  player_->SetPosition(x, y);
  player_->SetSize(w, h);
  player_->SetVolume(volume);
  // SeekMs clamps to the length, so positionMs_ is then taken from where the player actually
  // landed.
  player_->SeekMs(position);
  positionMs_ = static_cast<int32_t>(std::min<int64_t>(player_->GetPositionMs(), INT32_MAX));
  state_ = state;
  // A stopped state leaves the movie open but hidden, as OpenStream left it.
  if (state == kMovieStateRunning)
    player_->Play();
  else if (state == kMovieStatePaused)
    player_->Pause();
  return true;
}

} // namespace vel
