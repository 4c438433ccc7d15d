#include "objects/text_objects.h"
#include "platform/vel_plugin.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

#include <cstring>

namespace vel {

// A command on a plug-in object: items 1 .. 8 go to the plug-in in the
// exchange record (integer and text, slot n for item n + 1), and the command
// word as the script wrote it goes as the command. The plug-in answers 0 (not
// its command), 1 (done) or 2 (done, with answers in the record); any other
// answer counts as done.
bool DoPluginCommand(TVelScript& script, int32_t, TArgumentList& arguments, TVelObjectDataCustom& object) {
  auto* plugIn = dynamic_cast<TVelObjectDataDLLObject*>(&object);
  if (!plugIn) return false;
  VelPluginExchange record = {};
  for (size_t slot = 0; slot < VEL_PLUGIN_SLOTS; ++slot) {
    const std::string& item = ArgumentItem(arguments, slot + 1);
    if (item.empty()) continue;
    const TReturnValue value = script.Evaluate(item);
    record.values[slot] = value.integer;
    const std::string text = CutToBytes(value.text, VEL_PLUGIN_TEXT_BYTES - 1);
    std::memcpy(record.texts[slot], text.data(), text.size());
  }
  const int32_t answer = plugIn->Instance().Op(ArgumentItem(arguments, 0), reinterpret_cast<intptr_t>(&record));
  if (answer == 0) return false;
  if (answer != 2) return true;
  ClearResults(script);
  for (size_t slot = 0; slot < VEL_PLUGIN_SLOTS; ++slot) {
    const int index = static_cast<int>(slot);
    if (record.values[slot] != 0) SetResultInt(script, index, record.values[slot]);
    // A slot the plug-in left without a terminator is read to its end only.
    const char* text = record.texts[slot];
    const std::string_view answerText(text, strnlen(text, VEL_PLUGIN_TEXT_BYTES));
    if (!answerText.empty()) SetResultStr(script, index, CutToBytes(answerText, VEL_PLUGIN_TEXT_BYTES - 1));
  }
  return true;
}

} // namespace vel
