#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

class TStream;

// The bytes of a stream from a position to its end, for decoders that parse
// from memory: borrowed from a memory stream, read into a buffer otherwise.
class TStreamBytes {
public:
  // From the stream's current position.
  explicit TStreamBytes(TStream& stream);
  TStreamBytes(TStream& stream, int64_t start);

  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  // Leaves the stream just after the first `count` bytes.
  void Consume(size_t count);

private:
  TStream& stream_;
  int64_t start_ = 0;
  std::vector<uint8_t> buffer_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

} // namespace vel
