// Leaks through the Ogg decoder on purpose, for the test that the leak
// checker of sanitizer builds still reports such leaks past its list of
// third-party ones. "callback": the engine's read callback gets its bytes from
// a stream that, once the file is open, loses 1,000 bytes on each of the
// first three reads libvorbisfile makes while decoding.
// "unclosed": a file is opened and never cleared. Run from the build folder.
// The leak check runs before the decoder library is unloaded, so the stacks
// name the libraries they pass through, as the leak checker's list sees them.
#include "devices/ogg_data.h"
#include "devices/vorbis_file_dll.h"
#include "support/ogg_fixture.h"

#include <sanitizer/lsan_interface.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class TLeakyStream final : public vel::TStream {
public:
  TLeakyStream(const std::string& bytes, const bool& leaking) : bytes_(bytes.data(), bytes.size()), leaking_(leaking) {}
  size_t Read(void* buffer, size_t count) override {
    if (leaking_ && reads_++ < 3) {
      char* lost = new char[1000];
      std::memset(lost, reads_, 1000);
    }
    return bytes_.Read(buffer, count);
  }
  size_t Write(const void* buffer, size_t count) override { return bytes_.Write(buffer, count); }
  int64_t Seek(int64_t offset, vel::TSeekOrigin origin) override { return bytes_.Seek(offset, origin); }
  int64_t Size() const override { return bytes_.Size(); }
  void SetSize(int64_t size) override { bytes_.SetSize(size); }

private:
  vel::TMemoryStream bytes_;
  const bool& leaking_;
  int reads_ = 0;
};

// Opens `file` and lets go of the decoder without clearing it.
bool OpenAndForget(const std::string& file) {
  static vel::test::TOggMemorySource source{file};
  OggVorbis_File vf{};
  return vel::VorbisFileDLL()->open_callbacks(&source, &vf, nullptr, 0, vel::test::OggMemoryCallbacks()) == 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !vel::LoadVorbisFileDLL("DLL\\wuvorbis.dll")) {
    std::fputs("usage: ogg_leak_probe callback|unclosed (from the build folder)\n", stderr);
    return 2;
  }
  vel::test::TOggSpec spec;
  spec.frames = 44100 * 10;
  static const std::string file = vel::test::MakeOgg(spec);
  const std::string mode = argv[1];
  bool opened = false;
  if (mode == "callback") {
    bool leaking = false;
    vel::TOggData data(8192);
    opened = data.Open(std::make_unique<TLeakyStream>(file, leaking));
    leaking = true;
    data.Play(false);
    std::vector<uint8_t> pcm(44100 * 4 * 5);
    data.Fill(pcm.data(), static_cast<uint32_t>(pcm.size()));
    data.Close();
  } else if (mode == "unclosed") {
    opened = OpenAndForget(file);
  }
  if (!opened) return 2;
  __lsan_do_leak_check();
  return 0;
}
