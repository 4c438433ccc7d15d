#pragma once
#include "base/budget.h"
#include "platform/confined_open.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class EStreamError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { Begin, Current, End };

// A byte stream with a position. Reads return how many bytes they delivered;
// the *Buffer forms and the little-endian field writers throw EStreamError when
// the stream cannot deliver or take every byte.
class TStream {
public:
  virtual ~TStream() = default;

  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() const = 0;
  virtual void SetSize(int64_t size) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Begin); }
  int64_t Remaining() { return Size() - Position(); }

  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count);

  // Little-endian fields. The Try forms return false at a short read and leave
  // the value unchanged; the plain forms throw.
  bool TryReadU8(uint8_t& value);
  bool TryReadU16(uint16_t& value);
  bool TryReadU32(uint32_t& value);
  bool TryReadI32(int32_t& value);
  bool TryReadU64(uint64_t& value);
  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();
  int32_t ReadI32();
  uint64_t ReadU64();
  void WriteU8(uint8_t value);
  void WriteU16(uint16_t value);
  void WriteU32(uint32_t value);
  void WriteI32(int32_t value);
  void WriteU64(uint64_t value);

  // Copies `count` bytes (all of the source from its start when count is 0)
  // from `source` at its position; returns the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream over a growable block of memory.
class TMemoryStream final : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
  TMemoryStream(const void* bytes, size_t count);

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t size) override;

  uint8_t* Memory() { return data_.data(); }
  const uint8_t* Memory() const { return data_.data(); }
  void Reserve(size_t capacity) { data_.reserve(capacity); }
  // Holds the stream to `bytes`: a write that would pass it writes nothing
  // (WriteBuffer then throws) and marks the stream as overflowed.
  void SetLimit(size_t bytes) { limit_ = bytes; }
  bool Overflowed() const { return overflowed_; }
  const std::vector<uint8_t>& Bytes() const { return data_; }
  std::vector<uint8_t> TakeBytes();
  void LoadFromStream(TStream& source);
  // Keeps `ticket`, the budget reservation made for these bytes, for as long
  // as the stream lives.
  void HoldBudget(TBudgetTicket ticket) { budget_ = std::move(ticket); }

private:
  TBudgetTicket budget_{TBudgetKind::DataBytes};
  std::vector<uint8_t> data_;
  size_t position_ = 0;
  size_t limit_ = SIZE_MAX;
  bool overflowed_ = false;
};

enum class TFileMode { OpenRead, OpenReadWrite, Create };

// A stream over a file on disk. The constructor throws EStreamError when the
// file cannot be opened.
class TFileStream final : public TStream {
public:
  TFileStream(const std::filesystem::path& path, TFileMode mode);
  // Takes over a file opened already (beneath a folder, see confined_open.h).
  explicit TFileStream(TFileHandle file);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override;
  void SetSize(int64_t size) override;
  // Pushes written bytes to the disk; false when that failed.
  bool Flush();

private:
  int fd_ = -1;
};

// Opens a file for reading, or nothing when it cannot be opened.
std::unique_ptr<TFileStream> OpenFileForRead(const std::filesystem::path& path);
// Opens the regular file named Windows-style beneath `root` (empty: the
// current folder) for reading, never through a link that leaves it; nothing
// when there is none.
std::unique_ptr<TFileStream> OpenFileBeneathForRead(std::string_view winPath, const std::filesystem::path& root = {});

} // namespace vel
