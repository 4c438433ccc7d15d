#pragma once
#include "objects/drawable_objects.h"
#include "objects/object_kinds.h"
#include "objects/sound_objects.h"
#include "objects/text_objects.h"
#include "script/interpreter/vel_script.h"

#include <functional>
#include <memory>
#include <string_view>

namespace vel {

// What the creation of script objects needs from the subsystems that supply
// their payloads. A kind whose supplier is missing (or supplies nothing) is
// not created.
struct TObjectFactories {
  // The channel sets the sound objects report on (may stay null).
  TSoundChannels* StreamChannels = nullptr;
  TSoundChannels* EffectChannels = nullptr;
  // The presentation object of a drawable kind: image, message window,
  // button, scroll bar, system image or system button. Images left without
  // one get an image object of their own.
  std::function<std::unique_ptr<TPresentationObject>(TVelScript& script, ObjectKind kind)> Presentation;
  // The name=value file of a "file" object.
  std::function<std::unique_ptr<TNameValueFile>(TVelScript& script)> NameValueFile;
  // An instance of the plug-in class of that name; null when no plug-in offers it.
  std::function<std::unique_ptr<TScriptObjectClass>(TVelScript& script, std::string_view className)> PlugIn;
};

// Fills the command set with the general commands, the handlers of the
// system, game data, system data, backlog, path, replace and read-log kinds,
// the system variables and the creation of objects by kind word.
void InstallStandardCommands(TScriptCommandSet& commands, TObjectFactories factories = {});

// A new object of the kind a word names (any case), or of the plug-in class it
// names; null for any other word and for a kind whose payload is not supplied.
std::unique_ptr<TVelObjectDataCustom> CreateObjectByKind(TVelScript& script, const TObjectFactories& factories,
                                                         std::string_view kindWord, std::string_view name);

// What the font dialog of "dlgs" "f" calls after each change of a font slot
// in the live settings, so that the fonts reload. Main thread only.
void SetScriptFontReloader(std::function<void()> reload);

// Declares the result variables, the system object variables with their
// objects, NULL and NIL, the save-file names and the constants. Names already
// declared are left as they are, so it may run again at every reset.
void InitSystemVariables(TVelScript& script);

} // namespace vel
