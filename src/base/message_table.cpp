/*
 * Holds the global message table and answers its texts by case-blind name lookup.
 */
#include "base/message_table.h"

namespace vel {

TNameValueList MessageTable;

void LoadMessageTable(TNameValueList& list, TStream* stream) { list.LoadFromStream(stream); }

std::string MessageText(std::string_view name) { return MessageTable.Value(name); }

} // namespace vel
