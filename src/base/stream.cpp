/*
 * Byte streams over memory and POSIX file descriptors. TStream builds checked reads and writes and
 * little-endian fields on the Read, Write and Seek of its subclasses, and CopyFrom moves bytes
 * between any two streams. TMemoryStream keeps a vector and a position that may lie past its end,
 * with an optional write limit. TFileStream owns a descriptor and retries reads and writes that a
 * signal interrupts.
 */
#include "base/stream.h"

#include "base/little_endian.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vel {

void TStream::ReadBuffer(void* buffer, size_t count) {
  // Read may deliver fewer bytes at the end of a stream; any shortfall becomes an exception, so a
  // caller never goes on with a partly filled buffer.
  if (Read(buffer, count) != count) throw EStreamError("stream read error");
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (Write(buffer, count) != count) throw EStreamError("stream write error");
}

namespace {

// The bytes pass through LoadLE and StoreLE, so a field has the same layout whatever the host's
// byte order.
template <typename T>
bool TryReadLE(TStream& stream, T& value) {
  uint8_t bytes[sizeof(T)];
  if (stream.Read(bytes, sizeof(T)) != sizeof(T)) return false;
  value = LoadLE<T>(bytes);
  return true;
}

template <typename T>
T ReadLE(TStream& stream) {
  T value{};
  if (!TryReadLE(stream, value)) throw EStreamError("stream read error");
  return value;
}

template <typename T>
void WriteLE(TStream& stream, T value) {
  uint8_t bytes[sizeof(T)];
  StoreLE(bytes, value);
  stream.WriteBuffer(bytes, sizeof(T));
}

} // namespace

bool TStream::TryReadU8(uint8_t& value) { return TryReadLE(*this, value); }
bool TStream::TryReadU16(uint16_t& value) { return TryReadLE(*this, value); }
bool TStream::TryReadU32(uint32_t& value) { return TryReadLE(*this, value); }
bool TStream::TryReadI32(int32_t& value) { return TryReadLE(*this, value); }
bool TStream::TryReadU64(uint64_t& value) { return TryReadLE(*this, value); }
uint8_t TStream::ReadU8() { return ReadLE<uint8_t>(*this); }
uint16_t TStream::ReadU16() { return ReadLE<uint16_t>(*this); }
uint32_t TStream::ReadU32() { return ReadLE<uint32_t>(*this); }
int32_t TStream::ReadI32() { return ReadLE<int32_t>(*this); }
uint64_t TStream::ReadU64() { return ReadLE<uint64_t>(*this); }
void TStream::WriteU8(uint8_t value) { WriteLE(*this, value); }
void TStream::WriteU16(uint16_t value) { WriteLE(*this, value); }
void TStream::WriteU32(uint32_t value) { WriteLE(*this, value); }
void TStream::WriteI32(int32_t value) { WriteLE(*this, value); }
void TStream::WriteU64(uint64_t value) { WriteLE(*this, value); }

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A count of 0 means the whole source: it is rewound and its size is taken, so a source already
  // read part of the way is still copied whole.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  uint8_t buffer[65536];
  int64_t copied = 0;
  while (copied < count) {
    const size_t chunk = static_cast<size_t>(std::min<int64_t>(count - copied, sizeof buffer));
    const size_t got = source.Read(buffer, chunk);
    // A source that ends early stops the loop with no error, and the return is then less than
    // count; a short write to this stream throws from WriteBuffer.
    if (got == 0) break;
    WriteBuffer(buffer, got);
    copied += static_cast<int64_t>(got);
  }
  return copied;
}

TMemoryStream::TMemoryStream(const void* bytes, size_t count)
    : data_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count) {}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  // After a Seek the position may lie past the end; available is then 0, and the read delivers
  // nothing.
  const size_t available = position_ < data_.size() ? data_.size() - position_ : 0;
  const size_t n = std::min(count, available);
  if (n > 0) std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  // Written this way so position_ + count cannot wrap. With limit_ 100, count 40 and position_ 70,
  // the test 70 > 60 refuses the write. A refused write changes no byte and leaves overflowed_
  // set.
  if (count > limit_ || position_ > limit_ - count) {
    overflowed_ = true;
    return 0;
  }
  // A write past the end grows the vector, and resize fills any gap left by a seek past the end
  // with zero bytes.
  if (position_ + count > data_.size()) data_.resize(position_ + count);
  std::memcpy(data_.data() + position_, buffer, count);
  position_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::Current) base = static_cast<int64_t>(position_);
  if (origin == TSeekOrigin::End) base = Size();
  // A negative target is clamped to 0; a position past the end is allowed.
  position_ = static_cast<size_t>(std::max<int64_t>(0, base + offset));
  return static_cast<int64_t>(position_);
}

void TMemoryStream::SetSize(int64_t size) {
  data_.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
  // Shrinking pulls the position back to the new end.
  position_ = std::min(position_, data_.size());
}

std::vector<uint8_t> TMemoryStream::TakeBytes() {
  // The vector is moved out and replaced by an empty one, which leaves the stream empty at
  // position 0.
  position_ = 0;
  return std::exchange(data_, {});
}

void TMemoryStream::LoadFromStream(TStream& source) {
  data_.clear();
  position_ = 0;
  // CopyFrom with count 0 rewinds the source and copies all of it; the position is then reset so
  // the loaded bytes read from their start.
  CopyFrom(source, 0);
  position_ = 0;
}

TFileStream::TFileStream(const std::filesystem::path& path, TFileMode mode) {
  int flags = O_RDONLY;
  if (mode == TFileMode::OpenReadWrite) flags = O_RDWR;
  if (mode == TFileMode::Create) flags = O_RDWR | O_CREAT | O_TRUNC;
  // O_CLOEXEC keeps the descriptor out of programs started by exec; the mode 0644 applies only
  // when Create makes a new file.
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd_ < 0) throw EStreamError("cannot open file " + path.string() + ": " + std::strerror(errno));
  struct stat st{};
  // A folder opened read-only is not refused by open, so it is refused here, and the descriptor is
  // closed first.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EStreamError("cannot open folder as file " + path.string());
  }
}

TFileStream::TFileStream(TFileHandle file) : fd_(file.Release()) {
  // An empty handle, given as a negative descriptor, is refused; once it is taken over, this
  // stream's destructor closes the descriptor.
  if (fd_ < 0) throw EStreamError("cannot open file");
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t r = ::read(fd_, static_cast<uint8_t*>(buffer) + done, count - done);
    // A call that a signal interrupted is retried. Any other error, or the end of the file, ends
    // the loop, and the count so far is returned.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t r = ::write(fd_, static_cast<const uint8_t*>(buffer) + done, count - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = SEEK_SET;
  if (origin == TSeekOrigin::Current) whence = SEEK_CUR;
  if (origin == TSeekOrigin::End) whence = SEEK_END;
  off_t r = ::lseek(fd_, offset, whence);
  // After a failed lseek, a Begin seek ends at offset 0, while Current and End report the
  // unchanged position.
  if (r < 0) r = ::lseek(fd_, 0, whence == SEEK_SET ? SEEK_SET : SEEK_CUR);
  return r;
}

int64_t TFileStream::Size() const {
  struct stat st{};
  // A failing fstat reports a size of 0.
  return ::fstat(fd_, &st) == 0 ? st.st_size : 0;
}

void TFileStream::SetSize(int64_t size) {
  // A negative size is clamped to 0. Failure throws, unlike Flush, which returns false.
  if (::ftruncate(fd_, std::max<int64_t>(0, size)) != 0) throw EStreamError("cannot resize file");
}

bool TFileStream::Flush() { return ::fsync(fd_) == 0; }

std::unique_ptr<TFileStream> OpenFileBeneathForRead(std::string_view winPath, const std::filesystem::path& root) {
  TFileHandle file = OpenFileBeneath(winPath, root);
  if (!file) return nullptr;
  return std::make_unique<TFileStream>(std::move(file));
}

std::unique_ptr<TFileStream> OpenFileForRead(const std::filesystem::path& path) {
  try {
    return std::make_unique<TFileStream>(path, TFileMode::OpenRead);
  } catch (const EStreamError&) {
    return nullptr;
  }
}

} // namespace vel
