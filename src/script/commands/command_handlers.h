#pragma once
#include "script/interpreter/vel_script.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vel {

class TButtonLib;
class TImageLib;
class TImageScrollBar;
class TMessageLib;
class TScriptBacklog;
struct TImageOwner;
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
bool DoSystemKeyCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
// The image commands on any image object; the "img" and "simg" kinds reach
// their object's image, "csr" and "scsr" the script's two cursor images.
bool DoImageCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TImageLib& image);
bool DoImgCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoCsrCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoScsrCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
// The scroll-bar commands; the "bar" kind reaches its object's scroll bar.
bool DoScrollBarCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TImageScrollBar& bar);
bool DoBarCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
// The message commands, after the image commands, on any message window; the
// "msg" kind reaches its object's window.
bool DoMessageCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TMessageLib& window);
bool DoMsgCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
// A message window for a script "msg" object: it follows the configured
// message speed, commits to the script's backlog and adds its auto-mode waits
// to the auto-advance timer.
std::unique_ptr<TMessageLib> MakeScriptMessageWindow(TImageOwner owner, TScriptBacklog& backlog);
// The button commands, after the image and message commands, on any button;
// the "btn" and "sbtn" kinds reach their object's button.
bool DoButtonCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TButtonLib& button);
bool DoBtnCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoSbtnCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoSkipLogCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);

// The camera, utility, configuration and input kinds.
bool DoCameraCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
// The movie kind "show", on the movie player the scripts share.
bool DoMovieCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoMathCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoMiscCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoStringListCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoFileCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoConfigCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoInputCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoExtendCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoTcpCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
// The commands of a plug-in object, answered by its plug-in.
bool DoPluginCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
// The text input dialog, the standard and script dialogs, and the clipboard.
bool DoDialogCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoDialogsCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);
bool DoClipboardCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object);

// The words each handler above takes; the handler refuses any other.
TCommandWords VariableCommandWords();
TCommandWords ScriptLinkCommandWords();
TCommandWords WaitCommandWords();
TCommandWords TextCommandWords();
TCommandWords FormatCommandWords();
TCommandWords RegExpCommandWords();
TCommandWords SystemCommandWords();
TCommandWords GameDataCommandWords();
TCommandWords SystemDataCommandWords();
TCommandWords LogCommandWords();
TCommandWords PathCommandWords();
TCommandWords ReplaceCommandWords();
TCommandWords FileLogCommandWords();
TCommandWords SkipLogCommandWords();
TCommandWords EffectCommandWords();
TCommandWords SystemKeyCommandWords();
TCommandWords ImageCommandWords();
TCommandWords ScrollBarCommandWords();
// Only the words of the message and the button commands themselves, not the
// image (and message) commands they take first.
TCommandWords MessageCommandWords();
TCommandWords ButtonCommandWords();
TCommandWords CameraCommandWords();
TCommandWords MovieCommandWords();
TCommandWords MathCommandWords();
TCommandWords MiscCommandWords();
TCommandWords StringListCommandWords();
TCommandWords FileCommandWords();
TCommandWords ConfigCommandWords();
TCommandWords InputCommandWords();
TCommandWords ExtendCommandWords();
TCommandWords DialogCommandWords();
TCommandWords DialogsCommandWords();
TCommandWords ClipboardCommandWords();

} // namespace vel
