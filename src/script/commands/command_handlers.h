#pragma once
#include "script/vel_script.h"

#include <cstdint>

namespace vel {

class TVelObjectDataCustom;

// The groups of general commands; each reports whether it took the command.
bool DoVariableCommand(TVelScript& script, int32_t code, TArgumentList& arguments);
bool DoScriptLinkCommand(TVelScript& script, int32_t code, TArgumentList& arguments);
bool DoWaitCommand(TVelScript& script, int32_t code, TArgumentList& arguments);
bool DoTextCommand(TVelScript& script, int32_t code, TArgumentList& arguments);
bool DoFormatCommand(TVelScript& script, int32_t code, TArgumentList& arguments);
bool DoRegExpCommand(TVelScript& script, int32_t code, TArgumentList& arguments);

// The handlers of the object kinds that work on the interpreter's own parts.
bool DoSystemCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoGameDataCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoSystemDataCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoLogCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoPathCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoReplaceCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoFileLogCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoEffectCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoSkipLogCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);

} // namespace vel
