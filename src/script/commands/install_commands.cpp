/*
 * Fills a TScriptCommandSet with the standard handlers: one general handler and one handler per
 * object kind, plus system-variable setup and creation of objects by kind word. The general
 * handler tries the variable, wait, text, format, regexp and script-link handlers in that order.
 * It stops at the first that returns true and returns false when none does.
 */
#include "script/commands/install_commands.h"

#include "script/commands/command_handlers.h"

namespace vel {

namespace {

bool DoGeneralCommand(TVelScript& script, int32_t code, TArgumentList& arguments) {
  // The short-circuit order means that if two handlers knew the same code, the earlier one would
  // win.
  return DoVariableCommand(script, code, arguments) || DoWaitCommand(script, code, arguments) ||
         DoTextCommand(script, code, arguments) || DoFormatCommand(script, code, arguments) ||
         DoRegExpCommand(script, code, arguments) || DoScriptLinkCommand(script, code, arguments);
}

void SetKind(TScriptCommandSet& commands, ObjectKind kind, TObjectCommandHandler handler) {
  // The kind's enum value is the index into Kinds. Setting a kind again replaces its handler.
  commands.Kinds[static_cast<size_t>(kind)] = std::move(handler);
}

} // namespace

void InstallStandardCommands(TScriptCommandSet& commands, TObjectFactories factories) {
  commands.General = DoGeneralCommand;
  SetKind(commands, ObjectKind::System, DoSystemCommand);
  SetKind(commands, ObjectKind::GameData, DoGameDataCommand);
  SetKind(commands, ObjectKind::SystemData, DoSystemDataCommand);
  SetKind(commands, ObjectKind::Log, DoLogCommand);
  SetKind(commands, ObjectKind::Replace, DoReplaceCommand);
  SetKind(commands, ObjectKind::Path, DoPathCommand);
  SetKind(commands, ObjectKind::SkipLog, DoSkipLogCommand);
  SetKind(commands, ObjectKind::FileLog, DoFileLogCommand);
  SetKind(commands, ObjectKind::Effect, DoEffectCommand);
  SetKind(commands, ObjectKind::SystemKey, DoSystemKeyCommand);
  SetKind(commands, ObjectKind::Camera, DoCameraCommand);
  SetKind(commands, ObjectKind::DirectShow, DoMovieCommand);
  SetKind(commands, ObjectKind::Math, DoMathCommand);
  SetKind(commands, ObjectKind::Misc, DoMiscCommand);
  SetKind(commands, ObjectKind::StringList, DoStringListCommand);
  SetKind(commands, ObjectKind::File, DoFileCommand);
  SetKind(commands, ObjectKind::Config, DoConfigCommand);
  SetKind(commands, ObjectKind::Input, DoInputCommand);
  SetKind(commands, ObjectKind::Extend, DoExtendCommand);
  SetKind(commands, ObjectKind::TCP, DoTcpCommand);
  SetKind(commands, ObjectKind::DLLObject, DoPluginCommand);
  SetKind(commands, ObjectKind::Dialog, DoDialogCommand);
  SetKind(commands, ObjectKind::Dialogs, DoDialogsCommand);
  SetKind(commands, ObjectKind::Clipboard, DoClipboardCommand);
  // Image and SysImage share DoImgCommand, which finds the image through the object. The cursor
  // kinds use handlers that read the script's own cursor images.
  SetKind(commands, ObjectKind::Image, DoImgCommand);
  SetKind(commands, ObjectKind::SysImage, DoImgCommand);
  SetKind(commands, ObjectKind::Message, DoMsgCommand);
  SetKind(commands, ObjectKind::Cursor, DoCsrCommand);
  SetKind(commands, ObjectKind::SysCursor, DoScsrCommand);
  SetKind(commands, ObjectKind::ScrollBar, DoBarCommand);
  SetKind(commands, ObjectKind::Button, DoBtnCommand);
  SetKind(commands, ObjectKind::SysButton, DoSbtnCommand);
  commands.InitSystemVariables = InitSystemVariables;
  // The factories are moved into the lambda, so the command set keeps them for every later
  // creation call.
  commands.CreateObjectByKind = [factories = std::move(factories)](TVelScript& script, std::string_view kindWord,
                                                                     std::string_view name) {
    return CreateObjectByKind(script, factories, kindWord, name);
  };
}

} // namespace vel
