/*
 * Builds the script object for a kind word. The word is lower-cased and looked up. Each known
 * marker kind gets a TVelMarkerObject built from only its name, while the sound, file and
 * string-list kinds get their own data objects. Every remaining known kind goes to Drawable, which
 * needs a presentation. An unknown word is offered to the plug-in factory. Each host factory is
 * optional, and a missing factory or a null result makes creation return nullptr.
 */
#include "base/sjis_text.h"
#include "devices/input_state.h"
#include "objects/image_lib.h"
#include "objects/object_data.h"
#include "script/commands/install_commands.h"

namespace vel {

namespace {

// There is one template instance per kind, so the kind is fixed at compile time and only the name
// is passed at run time.
template <ObjectKind K>
std::unique_ptr<TVelObjectDataCustom> Marker(std::string_view name) {
  return std::make_unique<TVelMarkerObject<K>>(std::string(name));
}

std::unique_ptr<TVelObjectDataCustom> Drawable(TVelScript& script, const TObjectFactories& factories,
                                               ObjectKind kind, std::string_view name) {
  // The host's presentation factory is asked first, so it can also replace the built-in image
  // presentation.
  std::unique_ptr<TPresentationObject> presentation =
      factories.Presentation ? factories.Presentation(script, kind) : nullptr;
  // Images need nothing from the host beyond what their own object supplies.
  if (!presentation && (kind == ObjectKind::Image || kind == ObjectKind::SysImage))
    presentation = std::make_unique<TImageLib>();
  // Message, button and scroll-bar kinds have no fallback: without a host presentation they are
  // not created.
  if (!presentation) return nullptr;
  std::string objectName(name);
  switch (kind) {
  case ObjectKind::Image:
    return std::make_unique<TVelObjectDataImage>(std::move(objectName), std::move(presentation));
  case ObjectKind::SysImage:
    return std::make_unique<TVelObjectDataSysImage>(std::move(objectName), std::move(presentation));
  case ObjectKind::Message:
    return std::make_unique<TVelObjectDataMessage>(std::move(objectName), std::move(presentation));
  case ObjectKind::Button:
    return std::make_unique<TVelObjectDataButton>(std::move(objectName), std::move(presentation));
  case ObjectKind::SysButton:
    return std::make_unique<TVelObjectDataSysButton>(std::move(objectName), std::move(presentation));
  case ObjectKind::ScrollBar: {
    TInput* input = script.Input();
    // The query captures the input pointer as it is now and answers false whenever that pointer is
    // null. A scroll bar made without input therefore reports no key as pressed.
    TInputQuery query = [input](int32_t code) { return input && input->IsInput(code); };
    return std::make_unique<TVelObjectDataScrollBar>(std::move(objectName), std::move(query), std::move(presentation));
  }
  default:
    // A kind that reaches here with no drawable class gives nullptr, and the presentation already
    // built is dropped.
    return nullptr;
  }
}

} // namespace

std::unique_ptr<TVelObjectDataCustom> CreateObjectByKind(TVelScript& script, const TObjectFactories& factories,
                                                         std::string_view kindWord, std::string_view name) {
  // Only the lookup uses the lower-cased word; the plug-in factory receives the word as written.
  const std::optional<ObjectKind> kind = FindObjectKind(SJISLowerCase(kindWord));
  if (!kind) {
    // A plug-in instance is wrapped in TVelObjectDataDLLObject. Both a missing plug-in factory and
    // a refused word give nullptr.
    std::unique_ptr<TScriptObjectClass> instance = factories.PlugIn ? factories.PlugIn(script, kindWord) : nullptr;
    if (!instance) return nullptr;
    return std::make_unique<TVelObjectDataDLLObject>(std::string(name), std::move(instance));
  }
  switch (*kind) {
  case ObjectKind::System: return Marker<ObjectKind::System>(name);
  case ObjectKind::GameData: return Marker<ObjectKind::GameData>(name);
  case ObjectKind::SystemData: return Marker<ObjectKind::SystemData>(name);
  case ObjectKind::Effect: return Marker<ObjectKind::Effect>(name);
  case ObjectKind::SysCursor: return Marker<ObjectKind::SysCursor>(name);
  case ObjectKind::Cursor: return Marker<ObjectKind::Cursor>(name);
  case ObjectKind::Log: return Marker<ObjectKind::Log>(name);
  case ObjectKind::Camera: return Marker<ObjectKind::Camera>(name);
  case ObjectKind::Replace: return Marker<ObjectKind::Replace>(name);
  case ObjectKind::Path: return Marker<ObjectKind::Path>(name);
  case ObjectKind::DirectShow: return Marker<ObjectKind::DirectShow>(name);
  case ObjectKind::TCP: return Marker<ObjectKind::TCP>(name);
  case ObjectKind::Dialog: return Marker<ObjectKind::Dialog>(name);
  case ObjectKind::SkipLog: return Marker<ObjectKind::SkipLog>(name);
  case ObjectKind::FileLog: return Marker<ObjectKind::FileLog>(name);
  case ObjectKind::Math: return Marker<ObjectKind::Math>(name);
  case ObjectKind::Config: return Marker<ObjectKind::Config>(name);
  case ObjectKind::Misc: return Marker<ObjectKind::Misc>(name);
  case ObjectKind::Input: return Marker<ObjectKind::Input>(name);
  case ObjectKind::SystemKey: return Marker<ObjectKind::SystemKey>(name);
  case ObjectKind::Clipboard: return Marker<ObjectKind::Clipboard>(name);
  case ObjectKind::Dialogs: return Marker<ObjectKind::Dialogs>(name);
  case ObjectKind::Extend: return Marker<ObjectKind::Extend>(name);
  case ObjectKind::Sound:
    // Each sound kind takes its channel setting from the factories record.
    return std::make_unique<TVelObjectDataSound>(std::string(name), factories.StreamChannels);
  case ObjectKind::DirectSound:
    return std::make_unique<TVelObjectDataDirectSound>(std::string(name), factories.EffectChannels);
  case ObjectKind::StringList:
    return std::make_unique<TVelObjectDataStringList>(std::string(name));
  case ObjectKind::File: {
    // A file object needs a name-value file from the host; without one the object is not made.
    std::unique_ptr<TNameValueFile> file = factories.NameValueFile ? factories.NameValueFile(script) : nullptr;
    if (!file) return nullptr;
    return std::make_unique<TVelObjectDataFile>(std::string(name), std::move(file));
  }
  default:
    // Every other kind is settled in Drawable, which returns nullptr for kinds it does not build.
    return Drawable(script, factories, *kind, name);
  }
}

} // namespace vel
