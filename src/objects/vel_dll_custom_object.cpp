/*
 * Loads the configured plug-in libraries at start and creates class instances from them by name.
 * The constructor resolves each non-empty slot through PlugInFile, wraps it in a TScriptObjectDLL
 * and turns any failure reason into one readable report line. Create matches a lower-cased keyword
 * against the class names in load order.
 */
#include "objects/vel_dll_custom_object.h"

#include "base/sjis_text.h"
#include "platform/sjis.h"

namespace vel {

namespace {

// UTF-8 for the terminal, on one line: control characters (the load error's
// line break) are dropped.
std::string Readable(std::string_view sjis) {
  std::string text = SjisToUtf8(sjis).value_or(std::string(sjis));
  // Bytes below 0x20 are removed so each report stays on one line; text SjisToUtf8 cannot convert
  // is kept as raw bytes.
  std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  return text;
}

} // namespace

TVelDLLCustomObject::TVelDLLCustomObject(const TSystemData& config, const std::filesystem::path& gameFolder, bool allowed,
                         TReport report) {
  for (size_t slot = 0; slot < config.DLLObjectName.size(); ++slot) {
    const std::string& configured = config.DLLObjectName[slot];
    if (configured.empty()) continue;
    std::string reason;
    std::optional<TLibraryFile> file = PlugInFile(configured, gameFolder, allowed, reason);
    if (file) {
      try {
        libraries_.push_back(std::make_unique<TScriptObjectDLL>(*file, config.DLLObjectClass[slot]));
        continue;
      } catch (const EPlugInError& e) {
        reason = Readable(e.what());
      }
    }
    // No file and no reason means the file is absent, which is skipped without a report.
    if (reason.empty()) continue;
    if (report)
      report("plug-in DLLObject[" + std::to_string(slot) + "] " + Readable(configured) + " (class " +
             Readable(config.DLLObjectClass[slot]) + ") skipped: " + reason);
  }
}

TVelDLLCustomObject::~TVelDLLCustomObject() {
  // Libraries are released explicitly front to back, in the order they were loaded.
  for (std::unique_ptr<TScriptObjectDLL>& library : libraries_) library.reset();
}

std::unique_ptr<TScriptObjectClass> TVelDLLCustomObject::Create(std::string_view classKeyword) {
  const std::string name = SJISLowerCase(classKeyword);
  for (const std::unique_ptr<TScriptObjectDLL>& library : libraries_)
    if (library->ClassName() == name) return library->Create();
  return nullptr;
}

} // namespace vel
