/*
 * Extracts the PCM samples of a RIFF WAVE stream by walking its chunks from the start. The RIFF
 * header must name the WAVE form, a fmt chunk must describe 44.1 kHz 16-bit stereo PCM, and a fact
 * chunk is skipped. The first data chunk ends the walk, and its bytes are copied into a new memory
 * stream. Chunk ids compare without regard to case, and chunks are taken in whatever order they
 * come.
 */
#include "imaging/image/caches.h"

#include "base/stream.h"

#include <strings.h>

namespace vel {

namespace {

bool SameId(const char (&id)[4], const char* want) { return strncasecmp(id, want, 4) == 0; }

// Reads a "fmt " chunk body and checks it holds 44.1 kHz 16-bit stereo PCM.
bool ReadFormat(TStream& stream) {
  uint32_t size = 0;
  if (!stream.TryReadU32(size)) return false;
  // end is fixed before the fields are read, so bytes after the 16 standard ones are skipped by
  // the final SetPosition.
  const int64_t end = stream.Position() + int64_t(size);
  uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0, byteRate = 0;
  if (!stream.TryReadU16(tag) || !stream.TryReadU16(channels) || !stream.TryReadU32(rate) ||
      !stream.TryReadU32(byteRate) || !stream.TryReadU16(blockAlign) || !stream.TryReadU16(bits))
    return false;
  if (tag != 1 || channels != 2 || rate != 44100 || bits != 16) return false;
  // A size below 16 means the fields just read ran past the chunk; an end beyond Size means the
  // chunk is cut short.
  if (size < 16 || end > stream.Size()) return false;
  stream.SetPosition(end);
  return true;
}

} // namespace

std::unique_ptr<TMemoryStream> ParseRiffWave(TStream* stream) {
  if (!stream) return nullptr;
  stream->SetPosition(0);
  for (;;) {
    char id[4];
    // Running out of chunks before any data chunk gives an empty memory stream rather than null.
    if (stream->Read(id, 4) < 4) return std::make_unique<TMemoryStream>();
    if (SameId(id, "RIFF")) {
      uint32_t size = 0;
      char form[4];
      // The RIFF size is read but not used; the walk goes on with the chunk after the form id.
      if (!stream->TryReadU32(size) || stream->Read(form, 4) < 4 || !SameId(form, "WAVE")) return nullptr;
    } else if (SameId(id, "fmt ")) {
      if (!ReadFormat(*stream)) return nullptr;
    } else if (SameId(id, "fact")) {
      uint32_t size = 0;
      // The size is checked against the bytes left before the skip, so the position stays inside
      // the stream.
      if (!stream->TryReadU32(size) || int64_t(size) > stream->Remaining()) return nullptr;
      stream->Seek(size, TSeekOrigin::Current);
    } else if (SameId(id, "data")) {
      uint32_t size = 0;
      if (!stream->TryReadU32(size) || int64_t(size) > stream->Remaining()) return nullptr;
      auto pcm = std::make_unique<TMemoryStream>();
      pcm->SetSize(size);
      if (size > 0) stream->ReadBuffer(pcm->Memory(), size);
      pcm->SetPosition(0);
      return pcm;
    } else {
      // Any other chunk id, a LIST chunk for example, refuses the whole file.
      return nullptr;
    }
  }
}

} // namespace vel
