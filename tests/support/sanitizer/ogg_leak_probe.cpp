// Leaks through the Ogg decoder on purpose, for the test that the leak
// checker of sanitizer builds still reports such leaks past its list of
// third-party ones. "callback": the engine's read callback gets its bytes from
// a stream that loses 1,000 bytes on each of its first three reads.
// "unclosed": a file is opened and never cleared. Run from the build folder;
// the leak checker's report and status follow at exit.
#include "devices/ogg_data.h"
#include "devices/vorbis_file_dll.h"
#include "support/ogg_fixture.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

class TLeakyStream final : public vel::TStream {
public:
  explicit TLeakyStream(const std::string& bytes) : bytes_(bytes.data(), bytes.size()) {}
  size_t Read(void* buffer, size_t count) override {
    if (reads_++ < 3) {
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
  static const std::string file = vel::test::MakeOgg({});
  const std::string mode = argv[1];
  if (mode == "callback") {
    vel::TOggData data(8192);
    if (!data.Open(std::make_unique<TLeakyStream>(file))) return 2;
    data.Close();
    return 0;
  }
  if (mode == "unclosed") return OpenAndForget(file) ? 0 : 2;
  return 2;
}
