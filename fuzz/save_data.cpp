// Loads arbitrary bytes as a save file and as a system data file: as stored,
// as a payload under a right checksum, and with the magic and check block put
// in place so that the sizes, blocks, picture and compressed data behind them
// are reached.
#include "base/checked_stream.h"
#include "script/saves/save_data.h"
#include "script/saves/system_data_file.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kKey = 46203;

vel::TMemoryStream Wrapped(const std::vector<uint8_t>& payload) {
  vel::TMemoryStream plain(payload.data(), payload.size());
  vel::TMemoryStream wrapped;
  vel::WriteCheckedStream(&plain, &wrapped);
  wrapped.SetPosition(0);
  return wrapped;
}

std::vector<uint8_t> WithHeader(const uint8_t* data, size_t size, std::string_view magic, size_t checkAt,
                                size_t headerSize) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() < headerSize) bytes.resize(headerSize);
  std::memset(bytes.data(), 0, 16);
  std::memcpy(bytes.data(), magic.data(), magic.size());
  vel::WriteCheckBlock(bytes.data() + checkAt, kKey);
  return bytes;
}

void LoadSave(vel::TMemoryStream stream) {
  for (const bool want : {false, true}) {
    stream.SetPosition(0);
    vel::TVelSaveData save(kKey);
    save.LoadFromStream(stream, want, want);
  }
}

void LoadSystemData(vel::TMemoryStream stream) {
  vel::TLabelLog files, lines;
  vel::ReadSystemData(
      stream, kKey, [](vel::TStream& space) { return space.Size() >= 0; }, files, lines);
  files.GetMaxLine("bgm\\title.ogg");
  lines.GetMaxLine("start.s@@top");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  LoadSave(vel::TMemoryStream(data, size));
  LoadSave(Wrapped(bytes));
  LoadSave(Wrapped(WithHeader(data, size, "VELSAVE110", 666, 1024)));
  LoadSystemData(vel::TMemoryStream(data, size));
  LoadSystemData(Wrapped(bytes));
  LoadSystemData(Wrapped(WithHeader(data, size, "VELSYSDATA12", 16, 304)));
  vel::ReadBmp555(data, size);
  return 0;
}
