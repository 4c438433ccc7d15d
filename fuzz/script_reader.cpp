// Arbitrary script text through loading (every name it includes is served the
// same text), replace rules made from its first line, command scanning, jumps
// to its labels and a save/load round trip: no crash, no hang.
#include "base/data_access.h"
#include "base/error_log.h"
#include "base/stream.h"
#include "script/reader/regex_binding.h"
#include "script/reader/script_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string text; // the current input, served for every name

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  vel::KeepErrorLogInMemory();
  vel::LoadBregExpDLL("DLL\\BREGEXP.dll");
  vel::SetExistsHook([](const std::string&) { return true; });
  vel::SetOpenHook([](const std::string&) { return std::make_unique<vel::TMemoryStream>(text.data(), text.size()); });
}

void Drain(vel::TVelReader& reader, size_t count) {
  for (size_t i = 0; i < count; ++i) reader.GetNextCommand();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  vel::ResetErrorLog();
  text.assign(reinterpret_cast<const char*>(data), size);

  vel::TVelReader reader;
  const size_t firstBreak = text.find('\n');
  if (size > 0 && firstBreak != std::string::npos) {
    const std::string pattern = text.substr(1, firstBreak - 1);
    reader.AddReplaceRule(pattern, "<r>", data[0] % 6);
    reader.AddReplaceRule("a", "\\", 0);
    reader.SetTextLinePrefix("\\mes ");
    reader.SetEmptyLinePrefix("e");
  }
  reader.LoadScript("main.s", true);
  const size_t budget = reader.Lines().size() * 4 + 16;
  Drain(reader, budget);

  for (size_t i = 0; i < reader.Labels().size() && i < 8; ++i) {
    reader.JumpTo("self", reader.Labels()[i].name);
    Drain(reader, 4);
    reader.GetPositionText();
  }

  vel::TMemoryStream stream;
  reader.SaveToStream(stream);
  stream.SetPosition(0);
  vel::TVelReader fresh;
  fresh.LoadFromStream(stream);
  Drain(fresh, 8);
  return 0;
}
