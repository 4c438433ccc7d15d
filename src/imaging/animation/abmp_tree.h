#pragma once
#include "imaging/animation/abmp_key.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TARGB8888;
class TARGB8888Movie;
class TMemoryStream;
class TStream;
struct TPixelStore;

// Every object of an animation's tree: a keep flag handed down to every
// object it creates, its owner (borrowed, nullptr at the root) and the
// structural name that makes up the full name.
class TABMPBaseClass {
public:
  TABMPBaseClass(TABMPBaseClass* owner, std::string name, uint8_t keep)
      : keep_(keep), owner_(owner), name_(std::move(name)) {}
  virtual ~TABMPBaseClass() = default;
  TABMPBaseClass(const TABMPBaseClass&) = delete;
  TABMPBaseClass& operator=(const TABMPBaseClass&) = delete;

  // The owner's full name, "_" and this name; the root's name at the root.
  std::string FullName() const;
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  uint8_t Keep() const { return keep_; }
  TABMPBaseClass* Owner() const { return owner_; }

private:
  uint8_t keep_;
  TABMPBaseClass* owner_;
  std::string name_;
};

class TABMPLayer10 : public TABMPBaseClass {
public:
  static constexpr int32_t MaxKeys = 32;

  TABMPLayer10(TABMPBaseClass* owner, uint8_t keep);
  // Back to a new layer: named "NoName", no keys counted, the 32 slots at
  // times 0, 1000, ... 31000 with default values, mode 0.
  void Clear();

  // The last key whose time is <= t (-1 before the first key; the last key
  // at and after it).
  int32_t FindKey(int32_t t) const;
  // Adds delta to key index and every later key, keeping key 0 at or above 0
  // and every key at least 50 ms after the one before it.
  void ShiftKeyTimes(int32_t index, int32_t delta);
  // Time of the last key (0 without keys).
  int32_t LastKeyTime() const;

  int32_t version = 10;
  std::string layerName = "NoName";
  int32_t keyCount = 0;
  std::array<ABMPKeyRecord, MaxKeys> keys;
  uint8_t mode = 0; // 0 plain, 1 opens a group, 2 closes a group
};

class TABMPMotion10 : public TABMPBaseClass {
public:
  TABMPMotion10(TABMPBaseClass* owner, uint8_t keep);
  // Back to a new motion: "NoName" with two new layers.
  void Clear();
  TABMPLayer10& AddLayer();

  int32_t version = 10;
  std::string motionName = "NoName";
  std::vector<std::unique_ptr<TABMPLayer10>> layers;
};

class TABMPData10 : public TABMPBaseClass {
public:
  TABMPData10(TABMPBaseClass* owner, uint8_t keep);
  // Back to new data: "NoName", no size, one new motion.
  void Clear();
  TABMPMotion10& AddMotion();

  int32_t version = 10;
  std::string dataName = "NoName";
  std::vector<std::unique_ptr<TABMPMotion10>> motions;
  int32_t width = 0;
  int32_t height = 0;
};

// One picture of an animation. Pictures from files come from the image
// cache (a private copy when no cache exists), movies are owned; SetImage and
// SetBitmap make a private copy. An effect string makes a modified copy of a
// still picture drawn in its place.
class TABMPImageData10 : public TABMPBaseClass {
public:
  TABMPImageData10(TABMPBaseClass* owner, std::string name, uint8_t keep);
  ~TABMPImageData10() override;

  // Loads size bytes (> 0) of the stream from its position as the picture
  // kind of the cache name's extension (".m" a movie), and leaves the stream
  // past them; false when the picture does not decode.
  bool LoadPicture(TStream& stream, int64_t size, std::string_view cacheName);
  void SetImage(const TARGB8888* image);
  void SetBitmap(const TPixelStore* bitmap);
  // Stores a different effect string (ignoring case) and rebuilds the effect image.
  void SetEffect(std::string_view text);
  const std::string& Effect() const { return effect_; }
  // The movie's picture when there is a movie, else the effect image when
  // there is one, else the source picture; nullptr when empty.
  const TARGB8888* GetImage() const;
  // The movie's duration in ms, 0 without a movie.
  int32_t GetDuration() const;
  // Gives the picture back to the cache and frees the effect image, the movie and the kept bytes.
  void Clear();

  int32_t format = 0; // 0 bmp, 1 jpg, 2 or 3 png, 4 movie
  std::string label;
  std::unique_ptr<TMemoryStream> raw; // the file's bytes, kept when the keep flag is set

private:
  void ApplyEffect();

  const TARGB8888* source_ = nullptr; // from the image cache, or owned_
  bool cached_ = false;
  std::unique_ptr<TARGB8888> owned_;
  std::unique_ptr<TARGB8888> effectImage_;
  std::unique_ptr<TARGB8888Movie> movie_;
  std::string effect_;
};

class TABMPImage10 : public TABMPBaseClass {
public:
  TABMPImage10(TABMPBaseClass* owner, uint8_t keep) : TABMPBaseClass(owner, "Image", keep) {}
  TABMPImageData10& Add();
  std::vector<std::unique_ptr<TABMPImageData10>> items;
};

// One sound of an animation: 44.1 kHz 16-bit stereo PCM held from the
// sound-data cache (nothing without the cache or when it does not decode).
class TABMPSoundData10 : public TABMPBaseClass {
public:
  TABMPSoundData10(TABMPBaseClass* owner, std::string name, uint8_t keep)
      : TABMPBaseClass(owner, std::move(name), keep) {}
  ~TABMPSoundData10() override;
  // Loads size bytes (> 0) of the stream by the cache name's extension
  // (".wav" or ".ogg") and leaves the stream past them.
  void LoadSound(TStream& stream, int64_t size, std::string_view cacheName);
  const TMemoryStream* Pcm() const { return pcm_; }

  int32_t format = 0; // 0 wav, 1 ogg
  std::string label;

private:
  const TMemoryStream* pcm_ = nullptr; // borrowed from the sound-data cache
};

class TABMPSound10 : public TABMPBaseClass {
public:
  TABMPSound10(TABMPBaseClass* owner, uint8_t keep) : TABMPBaseClass(owner, "Sound", keep) {}
  TABMPSoundData10& Add();
  std::vector<std::unique_ptr<TABMPSoundData10>> items;
};

} // namespace vel
