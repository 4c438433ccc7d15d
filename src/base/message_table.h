#pragma once
#include "base/name_value_list.h"

#include <string>
#include <string_view>

namespace vel {

class TStream;

// Every user-visible dialog text, as name=value lines of "Message.Dat".
extern TNameValueList MessageTable;

// Replaces the list's lines with the stream's; nothing when the stream is absent.
void LoadMessageTable(TNameValueList& list, TStream* stream);

// The text of MessageTable named `name` (any case); empty when there is none.
std::string MessageText(std::string_view name);

} // namespace vel
