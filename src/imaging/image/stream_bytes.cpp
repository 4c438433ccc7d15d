/*
 * Presents a stream's bytes from a start position to its end as one span. A memory stream lends
 * its own buffer, and any other stream is read into buffer_. The stream is left at the span's end
 * until Consume moves it back to just past the bytes a decoder used.
 */
#include "imaging/image/stream_bytes.h"

#include "base/stream.h"

#include <algorithm>

namespace vel {

TStreamBytes::TStreamBytes(TStream& stream) : TStreamBytes(stream, stream.Position()) {}

TStreamBytes::TStreamBytes(TStream& stream, int64_t start) : stream_(stream), start_(start) {
  const int64_t size = stream.Size();
  // A start outside 0..Size is pulled to the nearer end, so the span may be empty.
  start_ = std::clamp<int64_t>(start_, 0, size);
  size_ = size_t(size - start_);
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
    data_ = memory->Memory() + start_;
  } else {
    buffer_.resize(size_);
    stream.SetPosition(start_);
    // A short read shrinks size_ to the bytes that arrived.
    size_ = stream.Read(buffer_.data(), buffer_.size());
    data_ = buffer_.data();
  }
  stream.SetPosition(start_ + int64_t(size_));
}

void TStreamBytes::Consume(size_t count) { stream_.SetPosition(start_ + int64_t(std::min(count, size_))); }

} // namespace vel
