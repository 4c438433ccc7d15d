#include "script/interpreter/vel_script.h"

#include "base/data_access.h"
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "devices/input_state.h"
#include "script/interpreter/camera.h"
#include "script/saves/system_data_file.h"

namespace vel {

namespace {

// Null parts become a fresh TNull, so accessors that dereference the slot never meet null; for the
// camera slot, SetCamera(nullptr) installs a new TCamera.
template <class T, class TNull>
void Replace(std::unique_ptr<T>& slot, std::unique_ptr<T> part) {
  slot = part ? std::move(part) : std::make_unique<TNull>();
}

} // namespace

TVelScript::TVelScript()
    : systemKeys_(std::make_unique<TNullScriptSystemKeys>()), graphic_(std::make_unique<TNullScriptGraphic>()),
      backlog_(std::make_unique<TNullScriptBacklog>()), sceneSkipImage_(std::make_unique<TNullScriptImage>()),
      cursorImage_(std::make_unique<TNullScriptImage>()), sysCursorImage_(std::make_unique<TNullScriptImage>()),
      camera_(std::make_unique<TCamera>()), textDialog_(std::make_unique<TVelTextDialog>()),
      widgets_(std::make_unique<TNullScriptWidgets>()), mainForm_(&nullMainForm_), sound_(&nullSound_),
      movie_(&nullMovie_) {
  // Each line the reader reports reaches OnLineRead, which records it in the line log.
  reader_.OnLine = [this](const std::string& key, int32_t lineOffset) { OnLineRead(key, lineOffset); };
  // A name counts as present when ResolveDataPath yields a non-empty path.
  path_.SetExistsCallback([this](const std::string& name) { return PackFileExists(name); });
  path_.SetFoundCallback([this](const std::string& name) { OnFileRead(name); });

  // Only the names each handler needs are kept: create and load use the class and object names,
  // delete and save only the object name.
  TObjectCallbacks callbacks;
  callbacks.CreateObject = [this](std::string_view className, std::string_view, std::string_view objectName) {
    return OnCreateObject(className, objectName);
  };
  callbacks.DeleteObject = [this](std::string_view, std::string_view, std::string_view objectName) {
    return OnDeleteObject(objectName);
  };
  callbacks.SaveObject = [this](TStream& stream, std::string_view, std::string_view objectName, std::string_view) {
    return OnSaveObject(stream, objectName);
  };
  callbacks.LoadObject = [this](TStream& stream, std::string_view className, std::string_view objectName,
                                std::string_view) { return OnLoadObject(stream, className, objectName); };
  // Built after the callbacks, which capture this and so must outlive nothing but the interpreter.
  calculation_ = std::make_unique<TVelCalculation>(callbacks);

  // One routine with its entry block from the start, as after a reset.
  thread_.AddNew()->AddNew()->Kind = ScriptBlockKind::RoutineEntry;
}

TVelScript::~TVelScript() { SaveSystemData(kSystemDataFileName); }

bool TVelScript::Initialize(const TScriptEnvironment& environment) {
  if (!SaveDirectoryReady(kSaveFolder)) {
    ShowMessageDialog("", MessageText("SaveDirectoryERROR"), MessageText("OK"));
    return false;
  }
  mainForm_ = environment.MainForm ? environment.MainForm : &nullMainForm_;
  sound_ = environment.Sound ? environment.Sound : &nullSound_;
  movie_ = environment.Movie ? environment.Movie : &nullMovie_;
  input_ = environment.Input;
  chosenFiles_ = environment.ChosenFiles;
  host_ = environment.Host;
  // Order of choice: the environment's log, then the host's, then the script's own; a system
  // script given a host but no logs shares the host's.
  readFileLog_ = environment.ReadFileLog ? environment.ReadFileLog
                 : host_                 ? host_->readFileLog_
                                         : &ownReadFileLog_;
  readLineLog_ = environment.ReadLineLog ? environment.ReadLineLog
                 : host_                 ? host_->readLineLog_
                                         : &ownReadLineLog_;

  if (!host_) LoadSystemDataAtStart();
  if (commands_.InitSystemVariables) commands_.InitSystemVariables(*this);
  // Runs after the system variables are declared, so the reset sees them.
  Reset();
  if (host_) calculation_->SetSpaceOverrides(&host_->Calculation().GetSystemSpace(), nullptr, nullptr);
  initialized_ = true;
  return true;
}

void TVelScript::SetGraphic(std::unique_ptr<TScriptGraphic> part) {
  Replace<TScriptGraphic, TNullScriptGraphic>(graphic_, std::move(part));
}
void TVelScript::SetBacklog(std::unique_ptr<TScriptBacklog> part) {
  Replace<TScriptBacklog, TNullScriptBacklog>(backlog_, std::move(part));
}
void TVelScript::SetCamera(std::unique_ptr<TScriptCamera> part) {
  Replace<TScriptCamera, TCamera>(camera_, std::move(part));
}
void TVelScript::SetSystemKeys(std::unique_ptr<TScriptSystemKeys> part) {
  Replace<TScriptSystemKeys, TNullScriptSystemKeys>(systemKeys_, std::move(part));
}
void TVelScript::SetCursorImages(std::unique_ptr<TScriptImage> cursor, std::unique_ptr<TScriptImage> sysCursor) {
  Replace<TScriptImage, TNullScriptImage>(cursorImage_, std::move(cursor));
  Replace<TScriptImage, TNullScriptImage>(sysCursorImage_, std::move(sysCursor));
}
void TVelScript::SetSceneSkipImage(std::unique_ptr<TScriptImage> part) {
  Replace<TScriptImage, TNullScriptImage>(sceneSkipImage_, std::move(part));
}
void TVelScript::SetWidgets(std::unique_ptr<TScriptWidgets> part) {
  Replace<TScriptWidgets, TNullScriptWidgets>(widgets_, std::move(part));
}

void TVelScript::SetSystemRequest(ScriptRequest request, std::string label) {
  systemRequest_ = request;
  requestLabel_ = std::move(label);
}

// A function-local static, shared by every TVelScript instance.
int32_t& TVelScript::AutoAdvanceTimer() {
  static int32_t timer = 0;
  return timer;
}

bool TVelScript::OnCreateObject(std::string_view className, std::string_view objectName) {
  // Without CreateObjectByKind no object can be made, so creation reports failure.
  if (!commands_.CreateObjectByKind) return false;
  return objects_.Add(commands_.CreateObjectByKind(*this, className, objectName));
}

bool TVelScript::OnDeleteObject(std::string_view objectName) { return objects_.Delete(objectName); }

bool TVelScript::OnSaveObject(TStream& stream, std::string_view objectName) {
  TVelObjectDataCustom* object = objects_.Find(objectName);
  // False for a name the manager does not know.
  return object && object->SaveToStream(stream);
}

bool TVelScript::OnLoadObject(TStream& stream, std::string_view className, std::string_view objectName) {
  if (!commands_.CreateObjectByKind) return false;
  std::unique_ptr<TVelObjectDataCustom> object = commands_.CreateObjectByKind(*this, className, objectName);
  // The object joins the manager only after it has read its data; on failure it is discarded.
  if (!object || !object->LoadFromStream(stream)) return false;
  return objects_.Add(std::move(object));
}

bool TVelScript::PackFileExists(const std::string& name) const { return !ResolveDataPath(name).empty(); }

void TVelScript::OnLineRead(const std::string& key, int32_t lineOffset) {
  if (!readLineLog_) return;
  // A true result while in read-skip clears the input mode, so read-skip stops there; other modes
  // are untouched.
  if (RecordReadLine(*readLineLog_, key, lineOffset, lineRecordingSuspended_) &&
      state_.InputMode == ScriptInputMode::ReadSkip) {
    ClearInputMode();
  }
}

void TVelScript::OnFileRead(const std::string& fileName) {
  // Nothing is recorded when no file log is set.
  if (readFileLog_) fileRecorder_.Record(*readFileLog_, fileName);
}

} // namespace vel
