/*
 * Builds the lists of command words the dispatcher knows by joining the handlers' own word tables
 * in the order given. There are two kinds of list: the general words that need no object, and, for
 * each object kind, the words its handler takes. Kinds whose handlers pass commands on list those
 * delegates' words as well, so a button lists the image, message and button words. The network and
 * plug-in kinds get empty lists, as does a value outside the enumeration.
 */
#include "script/commands/command_words.h"

#include "script/commands/command_handlers.h"
#include "script/commands/script_sound.h"

#include <initializer_list>

namespace vel {

namespace {

std::vector<std::string_view> Joined(std::initializer_list<TCommandWords> tables) {
  std::vector<std::string_view> words;
  // The views point into the handlers' tables, so those tables must stay alive for as long as the
  // vector is used.
  for (TCommandWords table : tables) words.insert(words.end(), table.begin(), table.end());
  return words;
}

} // namespace

std::vector<std::string_view> GeneralCommandWords() {
  // Duplicates between tables are kept, so a word found in two tables appears twice.
  return Joined({TVelScript::FlowCommandWords(), TVelScript::JumpCommandWords(), VariableCommandWords(),
                 WaitCommandWords(), TextCommandWords(), FormatCommandWords(), RegExpCommandWords(),
                 ScriptLinkCommandWords()});
}

std::vector<std::string_view> ObjectCommandWords(ObjectKind kind) {
  switch (kind) {
  case ObjectKind::System:
    return Joined({SystemCommandWords()});
  case ObjectKind::GameData:
    return Joined({GameDataCommandWords()});
  case ObjectKind::SystemData:
    return Joined({SystemDataCommandWords()});
  case ObjectKind::Sound:
    return Joined({SoundCommandWords()});
  case ObjectKind::DirectSound:
    return Joined({DirectSoundCommandWords()});
  case ObjectKind::Image:
  // All four image and cursor kinds share the image words, since each reaches a TImageLib.
  case ObjectKind::SysImage:
  case ObjectKind::Cursor:
  case ObjectKind::SysCursor:
    return Joined({ImageCommandWords()});
  case ObjectKind::Message:
    return Joined({ImageCommandWords(), MessageCommandWords()});
  case ObjectKind::Button:
  case ObjectKind::SysButton:
    // The button lists the image, message and button tables, in the same order as the header
    // describes its chain of image, message, then button commands.
    return Joined({ImageCommandWords(), MessageCommandWords(), ButtonCommandWords()});
  case ObjectKind::ScrollBar:
    return Joined({ScrollBarCommandWords()});
  case ObjectKind::Effect:
    return Joined({EffectCommandWords()});
  case ObjectKind::Log:
    return Joined({LogCommandWords()});
  case ObjectKind::Camera:
    return Joined({CameraCommandWords()});
  case ObjectKind::Replace:
    return Joined({ReplaceCommandWords()});
  case ObjectKind::Path:
    return Joined({PathCommandWords()});
  case ObjectKind::DirectShow:
    return Joined({MovieCommandWords()});
  case ObjectKind::File:
    return Joined({FileCommandWords()});
  case ObjectKind::Dialog:
    return Joined({DialogCommandWords()});
  case ObjectKind::SkipLog:
    return Joined({SkipLogCommandWords()});
  case ObjectKind::FileLog:
    return Joined({FileLogCommandWords()});
  case ObjectKind::Math:
    return Joined({MathCommandWords()});
  case ObjectKind::StringList:
    return Joined({StringListCommandWords()});
  case ObjectKind::Config:
    return Joined({ConfigCommandWords()});
  case ObjectKind::Misc:
    return Joined({MiscCommandWords()});
  case ObjectKind::Input:
    return Joined({InputCommandWords()});
  case ObjectKind::SystemKey:
    return Joined({SystemKeyCommandWords()});
  case ObjectKind::Clipboard:
    return Joined({ClipboardCommandWords()});
  case ObjectKind::Dialogs:
    return Joined({DialogsCommandWords()});
  case ObjectKind::Extend:
    return Joined({ExtendCommandWords()});
  case ObjectKind::TCP:
  case ObjectKind::DLLObject:
    // For these two kinds an empty list means every word is passed on to their handlers, not that
    // no word is taken.
    return {};
  }
  // This line is reached only for a value outside the named kinds, which then has no words.
  return {};
}

} // namespace vel
