#pragma once
#include "script/interpreter/script_services.h"

#include <string_view>

namespace vel {

class TFontSlotTarget;
class TVelDLLCustomObject;

// What the engine object needs from the main window it runs in. The main
// window implements it; its colour (TScriptMainForm) is what the scripts'
// background colour also sets.
class TEngineWindow : public TScriptMainForm {
public:
  // The window has the input focus.
  virtual bool IsActiveWindow() const = 0;
  // Sets the window title (Shift-JIS).
  virtual void SetCaption(std::string_view caption) = 0;
  // Minimises the application.
  virtual void MinimizeWindow() = 0;
  // Ends the program after a fatal error whose message has been shown.
  virtual void Terminate() = 0;
  // The text font slots the settings set up; null when there are none.
  virtual TFontSlotTarget* FontSlots() { return nullptr; }
  // The plug-in libraries loaded at start; null when there are none.
  virtual TVelDLLCustomObject* PlugIns() { return nullptr; }
};

} // namespace vel
