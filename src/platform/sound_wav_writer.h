#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace vel {

// Writes 44100 Hz 16-bit stereo frames to a RIFF WAVE file; the sizes in its
// header are brought up to date after every append, so the file is complete
// whenever the program stops.
class TWavWriter {
public:
  // nullptr when the file cannot be created.
  static std::unique_ptr<TWavWriter> Create(const std::filesystem::path& path);
  ~TWavWriter();
  TWavWriter(const TWavWriter&) = delete;
  TWavWriter& operator=(const TWavWriter&) = delete;

  void Append(const int16_t* frames, uint32_t count);

private:
  explicit TWavWriter(std::FILE* file) : file_(file) {}
  void WriteHeader();
  std::FILE* file_;
  uint64_t dataBytes_ = 0;
};

} // namespace vel
