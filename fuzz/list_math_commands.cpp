// Runs arbitrary lines as commands of a list object and of the math object on
// the headless host: a line whose first byte is odd goes to the math object,
// any other to the list. Out-of-range indexes, huge counts and extreme
// numbers must neither crash nor hang; the list must still save and load.
#include "base/stream.h"
#include "game_folder.h"
#include "objects/text_objects.h"
#include "platform/sjis.h"
#include "script_host.h"
#include "stand_in_objects.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kMaxLines = 64;
  const vel::fuzz::TInGameFolder inGameFolder;
  vel::fuzz::ServedScript() = vel::Sjis(vel::fuzz::kStateGameScript);
  vel::fuzz::TFuzzHost host(vel::fuzz::StandInFactories());
  vel::TVelScript& script = host.Script();
  script.Reader().LoadScript("main.s", true);
  host.Run(1, 0);
  auto* list = dynamic_cast<vel::TVelObjectDataStringList*>(script.Objects().Find(script.Evaluate("names").text));
  if (!list) std::abort();

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (size_t lines = 0; start < input.size() && lines < kMaxLines; ++lines) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    script.ExecuteCommand((static_cast<uint8_t>(line[0]) & 1) ? "\\scp,math" : "\\scp,names");
    script.ExecuteCommand("\\" + std::string(line.substr(1)));
    vel::ErrorRaised = false;
  }

  vel::TMemoryStream record;
  if (!list->SaveToStream(record)) std::abort();
  record.SetPosition(0);
  vel::TVelObjectDataStringList copy("copy");
  if (!copy.LoadFromStream(record) || copy.Lines() != list->Lines()) std::abort();
  return 0;
}
