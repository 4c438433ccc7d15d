/*
 * Records the mixer's output as a WAV file. Create writes a header with no data. Append converts
 * frames to little-endian bytes, then rewrites the header with the new total and flushes.
 */
#include "platform/sound_wav_writer.h"

#include "platform/sound_mixer.h"

#include <algorithm>
#include <array>

namespace vel {

namespace {

// Stores v little-endian, as RIFF requires.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// RIFF sizes are 32-bit; a longer recording keeps its first 4 GB described.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

} // namespace

std::unique_ptr<TWavWriter> TWavWriter::Create(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  std::unique_ptr<TWavWriter> writer(new TWavWriter(file));
  writer->WriteHeader();
  return writer;
}

TWavWriter::~TWavWriter() { std::fclose(file_); }

void TWavWriter::WriteHeader() {
  // Clamped so that 36 + data still fits in 32 bits.
  const uint32_t data = static_cast<uint32_t>(std::min(dataBytes_, kMaxDataBytes));
  std::array<uint8_t, 44> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                            1,   0,   2,   0,   0, 0, 0, 0, 0,   0,   0,   0,   4,   0,   16,  0,  'd', 'a', 't', 'a'};
  // The RIFF size counts everything after its 8-byte tag: 36 header bytes plus the data.
  Put32(&h[4], 36 + data);
  Put32(&h[24], kMixRate);
  Put32(&h[28], kMixRate * kMixFrameBytes);
  Put32(&h[40], data);
  // Rewrites the header in place, then returns to the end so the next append continues the data.
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h.data(), 1, h.size(), file_);
  std::fseek(file_, 0, SEEK_END);
}

void TWavWriter::Append(const int16_t* frames, uint32_t count) {
  std::array<uint8_t, 4096> bytes;
  for (uint32_t done = 0; done < count;) {
    // At most 1024 frames fit the 4096-byte staging array.
    const uint32_t n = std::min<uint32_t>(count - done, bytes.size() / kMixFrameBytes);
    for (uint32_t i = 0; i < n * 2; ++i) {
      // Splitting through uint16_t is independent of host byte order; -2 becomes 0xFE, 0xFF.
      const auto s = static_cast<uint16_t>(frames[done * 2 + i]);
      bytes[2 * i] = static_cast<uint8_t>(s);
      bytes[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    }
    std::fwrite(bytes.data(), kMixFrameBytes, n, file_);
    done += n;
  }
  dataBytes_ += static_cast<uint64_t>(count) * kMixFrameBytes;
  WriteHeader();
  std::fflush(file_);
}

} // namespace vel
