// Reads arbitrary bytes as the texts scripts hand to the dialogs: a file
// chooser's filter (every pattern made case-insensitive), a text the input
// dialog checks under a limit taken from the first byte, and the dialog's
// saved record, which must write back the bytes it read.
#include "base/stream.h"
#include "objects/dialogs/file_chooser.h"
#include "objects/dialogs/text_dialog.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const vel::TFileFilter& filter : vel::ParseFileFilter(text))
    for (const std::string& pattern : filter.patterns) vel::CaseInsensitivePattern(pattern);
  const int32_t limit = size > 0 ? static_cast<int8_t>(data[0]) : -1;
  vel::TextInputRefusal(text.substr(size > 0 ? 1 : 0), limit);

  vel::TMemoryStream record(data, size);
  vel::TVelTextDialog dialog;
  if (!dialog.LoadFromStream(record)) return 0;
  const int64_t used = record.Position();
  vel::TMemoryStream written;
  dialog.SaveToStream(written);
  if (written.Size() != used) std::abort();
  for (int64_t i = 0; i < used; ++i)
    if (written.Bytes()[size_t(i)] != data[i]) std::abort();
  return 0;
}
