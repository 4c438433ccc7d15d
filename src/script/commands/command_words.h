#pragma once
#include "objects/object_kinds.h"

#include <string_view>
#include <vector>

namespace vel {

// Every command word the dispatcher knows, as a script writes it, read from
// the handlers' own tables: the words that need no object in scope (flow,
// jumps, variables, waits, texts), and the words an object of a kind takes
// (an image's words are also a message window's and a button's). The network
// kind and plug-in objects take any word: their lists are empty.
std::vector<std::string_view> GeneralCommandWords();
std::vector<std::string_view> ObjectCommandWords(ObjectKind kind);

} // namespace vel
