#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vel::test {

// An Ogg Vorbis file made at test time with libvorbisenc.
struct TOggSpec {
  uint32_t rate = 44100;
  int channels = 2;
  uint32_t frames = 44100;
  std::vector<std::string> comments; // "NAME=value", UTF-8
  // Sample of `channel` at `frame`, -1 .. 1; default: a tone rising in pitch.
  std::function<float(uint32_t frame, int channel)> sample;
};
std::string MakeOgg(const TOggSpec& spec);
// A chained file: the links one after the other, each with its own serial number.
std::string MakeChainedOgg(const std::vector<TOggSpec>& links);
// A chain of `copies` links made from a one-link file: its pages again and
// again, each copy under its own serial number, the checksums made right.
std::string RepeatLink(const std::string& link, size_t copies);

// The file with the granule position of its last page set to `granule` and
// that page's checksum made right: a length the file declares but does not hold.
std::string WithLastGranule(std::string file, int64_t granule);

// Bytes in memory as a data source of libvorbisfile (seekable, not closed).
struct TOggMemorySource {
  const std::string& bytes;
  size_t position = 0;
};
ov_callbacks OggMemoryCallbacks();

// The file's PCM as libvorbisfile decodes it: interleaved 16-bit samples.
std::vector<int16_t> DecodeOggReference(const std::string& ogg);

// The samples of a 16-bit stereo WAV file written by the headless sound device.
std::vector<int16_t> ReadWavSamples(const std::filesystem::path& path);

} // namespace vel::test
