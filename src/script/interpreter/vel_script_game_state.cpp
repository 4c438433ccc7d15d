#include "script/interpreter/vel_script.h"

#include "base/budget.h"
#include "base/error_log.h"
#include "base/little_endian.h"
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/sjis_text.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "devices/input_state.h"
#include "objects/vel_graphic.h"
#include "platform/terminal_text.h"
#include "script/saves/save_data.h"
#include "script/saves/system_data_file.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>

namespace vel {

namespace {

// Offsets of the raw state record.
constexpr size_t kLockWordAt = 0;
constexpr size_t kCustomLockAt = 4;
constexpr size_t kCustomCheckAt = 8;
constexpr size_t kInputModeAt = 12;
constexpr size_t kLineBudgetAt = 13;
constexpr size_t kInputMaskAt = 17;
constexpr size_t kDrawPassMaskAt = 21;
constexpr size_t kCursorVisibleAt = 25;
constexpr size_t kCursorHideTimeAt = 26;
constexpr size_t kWeightAlongAt = 30;
constexpr size_t kWeightAcrossAt = 34;
constexpr size_t kSaveTextsAt = 38;
constexpr size_t kSaveTextField = TScriptStateRecord::kSaveTextMax + 1;
constexpr size_t kStateTextsAt = kSaveTextsAt + TScriptStateRecord::kSaveTextCount * kSaveTextField;
constexpr size_t kStateTextField = TScriptStateRecord::kStateTextMax + 1;
constexpr size_t kSceneReturnSetAt = kStateTextsAt + TScriptStateRecord::kStateTextCount * kStateTextField;
static_assert(kSceneReturnSetAt + 1 <= TScriptStateRecord::kSize);

using TRecordBytes = std::array<uint8_t, TScriptStateRecord::kSize>;

// At most `max` bytes of the text, never half a two-byte character.
std::string_view CutText(std::string_view text, size_t max) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + SJISCharSize(text, end);
    if (next > max) break;
    end = next;
  }
  return text.substr(0, end);
}

void PutShortString(TRecordBytes& bytes, size_t at, size_t max, std::string_view text) {
  const std::string_view cut = CutText(text, max);
  bytes[at] = static_cast<uint8_t>(cut.size());
  std::copy(cut.begin(), cut.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 1);
}

std::string GetShortString(const TRecordBytes& bytes, size_t at, size_t max) {
  const size_t length = std::min<size_t>(bytes[at], max);
  return std::string(reinterpret_cast<const char*>(bytes.data()) + at + 1, length);
}

// The whole screen area of the original display, marked for redrawing after a load.
constexpr int32_t kRedrawWidth = 1024;
constexpr int32_t kRedrawHeight = 768;

void ShowReadSaveFileError() { ShowMessageDialog("", MessageText("ReadSaveFileError"), MessageText("OK")); }

// Why a save or a load failed, when its answer alone would not tell (a
// budget, memory that ran out).
void SayFailure(std::string_view name, const char* outcome, const std::exception& failure) {
  std::fprintf(stderr, "vel: SaveData/%s %s: %s\n", TerminalText(name).c_str(), outcome,
               TerminalText(failure.what()).c_str());
}

// Answers whether positions exist in the scripts as they are now, reading each
// file once and reporting nothing.
class TPositionCheck {
public:
  bool Exists(const std::string& fileName, std::string_view label, int32_t lineOffset) {
    const std::string key = SJISLowerCase(fileName);
    auto it = readers_.find(key);
    if (it == readers_.end()) {
      auto reader = std::make_unique<TVelReader>();
      if (!reader->LoadScriptSilently(fileName)) reader.reset();
      it = readers_.emplace(key, std::move(reader)).first;
    }
    return it->second && it->second->HasLine(label, lineOffset);
  }

private:
  std::map<std::string, std::unique_ptr<TVelReader>> readers_;  // by lower-cased file name; null: unreadable
};

} // namespace

void TScriptStateRecord::SaveToStream(TStream& stream) const {
  TRecordBytes bytes{};
  StoreLE<int32_t>(&bytes[kLockWordAt], LockWord);
  StoreLE<int32_t>(&bytes[kCustomLockAt], CustomLockMask);
  StoreLE<int32_t>(&bytes[kCustomCheckAt], CustomCheckMask);
  bytes[kInputModeAt] = static_cast<uint8_t>(InputMode);
  StoreLE<int32_t>(&bytes[kLineBudgetAt], LineBudget);
  StoreLE<int32_t>(&bytes[kInputMaskAt], InputMask);
  StoreLE<int32_t>(&bytes[kDrawPassMaskAt], DrawPassMask);
  bytes[kCursorVisibleAt] = CursorVisible;
  StoreLE<int32_t>(&bytes[kCursorHideTimeAt], CursorHideTime);
  StoreLE<int32_t>(&bytes[kWeightAlongAt], CursorWeightAlong);
  StoreLE<int32_t>(&bytes[kWeightAcrossAt], CursorWeightAcross);
  for (size_t i = 0; i < kSaveTextCount; ++i) {
    PutShortString(bytes, kSaveTextsAt + i * kSaveTextField, kSaveTextMax, SaveTexts[i]);
  }
  for (size_t i = 0; i < kStateTextCount; ++i) {
    PutShortString(bytes, kStateTextsAt + i * kStateTextField, kStateTextMax, StateTexts[i]);
  }
  bytes[kSceneReturnSetAt] = SceneReturnSet;
  stream.WriteBuffer(bytes.data(), bytes.size());
}

bool TScriptStateRecord::LoadFromStream(TStream& stream) {
  TRecordBytes bytes{};
  if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
  if (bytes[kInputModeAt] > kMaxScriptInputMode) return false;
  LockWord = LoadLE<int32_t>(&bytes[kLockWordAt]);
  CustomLockMask = LoadLE<int32_t>(&bytes[kCustomLockAt]);
  CustomCheckMask = LoadLE<int32_t>(&bytes[kCustomCheckAt]);
  InputMode = static_cast<ScriptInputMode>(bytes[kInputModeAt]);
  LineBudget = LoadLE<int32_t>(&bytes[kLineBudgetAt]);
  InputMask = LoadLE<int32_t>(&bytes[kInputMaskAt]);
  DrawPassMask = LoadLE<int32_t>(&bytes[kDrawPassMaskAt]);
  CursorVisible = bytes[kCursorVisibleAt];
  CursorHideTime = LoadLE<int32_t>(&bytes[kCursorHideTimeAt]);
  CursorWeightAlong = LoadLE<int32_t>(&bytes[kWeightAlongAt]);
  CursorWeightAcross = LoadLE<int32_t>(&bytes[kWeightAcrossAt]);
  for (size_t i = 0; i < kSaveTextCount; ++i) {
    SaveTexts[i] = GetShortString(bytes, kSaveTextsAt + i * kSaveTextField, kSaveTextMax);
  }
  for (size_t i = 0; i < kStateTextCount; ++i) {
    StateTexts[i] = GetShortString(bytes, kStateTextsAt + i * kStateTextField, kStateTextMax);
  }
  SceneReturnSet = bytes[kSceneReturnSetAt];
  return true;
}

bool TVelScript::SaveFileExists(std::string_view name) const { return vel::SaveFileExists(name); }

bool TVelScript::DeleteSaveFile(std::string_view name) const { return vel::DeleteSaveFile(name); }

bool TVelScript::SystemDataAllowed() const { return host_ == nullptr; }

bool TVelScript::SaveSystemData(std::string_view fileName) {
  if (!initialized_) return true;
  if (!SystemDataAllowed()) return false;
  TValue& systemSpace = calculation_->GetSystemSpace();
  return SaveSystemDataFile(
      fileName, SystemConfig.CodeKey, [&systemSpace](TStream& stream) { return systemSpace.SaveToStream(stream); },
      *readFileLog_, *readLineLog_);
}

bool TVelScript::LoadSystemData(std::string_view fileName) {
  if (!SystemDataAllowed()) return false;
  TValue& systemSpace = calculation_->GetSystemSpace();
  return LoadSystemDataFile(
      fileName, SystemConfig.CodeKey, [&systemSpace](TStream& stream) { return systemSpace.LoadFromStream(stream); },
      *readFileLog_, *readLineLog_);
}

void TVelScript::LoadSystemDataAtStart() {
  if (LoadSystemData(kSystemDataFileName)) return;
  const bool fileThere = SaveFileExists(kSystemDataFileName);
  if (LoadSystemData(kSystemDataBackupName)) {
    if (fileThere)
      std::fprintf(stderr, "vel: SaveData/%s cannot be read; using SaveData/%s\n", kSystemDataFileName.data(),
                   kSystemDataBackupName.data());
    return;
  }
  if (fileThere || SaveFileExists(kSystemDataBackupName))
    std::fprintf(stderr, "vel: SaveData/%s and its copy cannot be read; the system data starts empty\n",
                 kSystemDataFileName.data());
}

void TVelScript::Reset() { ResetScript(true); }

void TVelScript::ResetScript(bool resetInput) {
  if (ownerHooks_.Reset) ownerHooks_.Reset();

  SelectSaveExists(true);
  if (resetInput && input_) input_->Reset();
  if (commands_.InitSystemVariables) commands_.InitSystemVariables(*this);

  reader_.Reset();
  reader_.ClearReplaceRules();
  path_.Clear();
  graphic_->Reset();
  backlog_->Clear();
  camera_->Reset();
  cursorImage_->Reset();
  sysCursorImage_->Reset();
  systemKeys_->Clear();

  thread_.Clear();
  thread_.AddNew()->AddNew()->Kind = ScriptBlockKind::RoutineEntry;
  calculation_->GetLocalSpace().DeleteDeeperThan(0);
  ClearInputMode();

  state_.Reset();
  lineRecordingSuspended_ = false;
  fileRecorder_.Reset();
  pauseLinesCountdown_ = 0;
  skipFrameTimeCountdown_ = 0;
  extraTime_ = 0;
  AutoAdvanceTimer() = 0;
  useHost_ = 0;
  runTo_ = TRunToPosition{};

  graphic_->MarkRedraw(0, 0, kRedrawWidth, kRedrawHeight);
  DrawScene(0, true, 0xFFFF);
}

TVelScript::TFrameFields TVelScript::TakeFrameFields() const {
  return TFrameFields{pauseLinesCountdown_, skipFrameTimeCountdown_, extraTime_, AutoAdvanceTimer(), useHost_, runTo_,
                      SystemConfig.SkipInProgress, graphic_->BackgroundColor()};
}

void TVelScript::PutFrameFields(const TFrameFields& fields) {
  pauseLinesCountdown_ = fields.pauseLines;
  skipFrameTimeCountdown_ = fields.skipFrameTime;
  extraTime_ = fields.extraTime;
  AutoAdvanceTimer() = fields.autoAdvance;
  useHost_ = fields.useHost;
  runTo_ = fields.runTo;
  SystemConfig.SkipInProgress = fields.skipInProgress;
  graphic_->SetBackgroundColor(fields.backgroundColour);
}

bool TVelScript::WriteGameState(TStream& stream, bool whole) {
  bool ok = thread_.SaveToStream(&stream);
  reader_.SaveToStream(stream);
  ok = path_.SaveToStream(&stream) && ok;
  ok = backlog_->SaveToStream(stream) && ok;
  if (whole) ok = sound_->SaveToStream(stream) && ok;
  ok = cursorImage_->SaveToStream(stream) && ok;
  ok = sysCursorImage_->SaveToStream(stream) && ok;
  ok = graphic_->SaveToStream(stream) && ok;
  ok = systemKeys_->SaveToStream(stream) && ok;
  ok = camera_->SaveToStream(stream) && ok;
  if (whole) ok = movie_->SaveToStream(stream) && ok;
  ok = textDialog_->SaveToStream(stream) && ok;
  ok = calculation_->GetGameSpace().SaveToStream(stream) && ok;
  ok = calculation_->GetLocalSpace().SaveToStream(stream) && ok;
  if (ownerHooks_.SaveState) ok = ownerHooks_.SaveState(stream) && ok;
  state_.SaveToStream(stream);
  stream.WriteU8(lineRecordingSuspended_ ? 1 : 0);
  fileRecorder_.SaveToStream(stream);
  return ok;
}

bool TVelScript::ReadGameState(TStream& stream, TScriptSound::TRestore* sound,
                               const TScriptMovie::TPutBack* putBackMovie) {
  if (!thread_.LoadFromStream(&stream) || thread_.Count() < 1) return false;
  for (int i = 0; i < thread_.Count(); ++i) {
    const TScriptBlock* entry = thread_.Routine(i)->Block(0);
    if (!entry || entry->Kind != ScriptBlockKind::RoutineEntry) return false;
  }
  if (!reader_.LoadFromStream(stream) || !path_.LoadFromStream(&stream) || !backlog_->LoadFromStream(stream)) {
    return false;
  }
  if (sound && !(*sound = sound_->ReadState(stream))) return false;
  if (!cursorImage_->LoadFromStream(stream) || !sysCursorImage_->LoadFromStream(stream) ||
      !graphic_->LoadFromStream(stream) || !systemKeys_->LoadFromStream(stream) || !camera_->LoadFromStream(stream)) {
    return false;
  }
  if (putBackMovie) {
    (*putBackMovie)();
  } else if (!movie_->LoadFromStream(stream)) {
    return false;
  }
  if (!textDialog_->LoadFromStream(stream) || !calculation_->GetGameSpace().LoadFromStream(stream) ||
      !calculation_->GetLocalSpace().LoadFromStream(stream)) {
    return false;
  }
  if (ownerHooks_.LoadState && !ownerHooks_.LoadState(stream)) return false;
  uint8_t suspended = 0;
  if (!state_.LoadFromStream(stream) || !stream.TryReadU8(suspended) || !fileRecorder_.LoadFromStream(stream)) {
    return false;
  }
  lineRecordingSuspended_ = suspended != 0;
  return true;
}

bool TVelScript::SavedPositionsExist(TStream& state) {
  TScriptThread thread;
  TVelReader::TSavedPosition position;
  if (!thread.LoadFromStream(&state) || !TVelReader::ReadSavedPosition(state, position)) return false;
  TPositionCheck check;
  if (!check.Exists(position.fileName, position.label, position.lineOffset)) return false;
  // Routine 0 never returns; the others go back to their entry block's position.
  for (int i = 1; i < thread.Count(); ++i) {
    const TScriptBlock* entry = thread.Routine(i)->Block(0);
    if (entry && !entry->Label.empty() && !check.Exists(entry->FileName, entry->Label, entry->LineOffset)) {
      return false;
    }
  }
  return true;
}

TThumbnailBitmap TVelScript::MakeThumbnail(int32_t width, int32_t height) {
  DrawScene(0, false, 0xFFFF);
  return graphic_->MakeThumbnail(width, height);
}

bool TVelScript::SaveGame(std::string_view name, bool compress) {
  if (!SaveNameAllowed(name)) return false;
  SaveSystemData(kSystemDataFileName);
  SaveSystemData(kSystemDataBackupName);
  // A save that is refused leaves the running game as it was.
  std::function<void()> unsettle;
  try {
    if (WriteSave(name, compress, unsettle)) return true;
  } catch (const std::exception& failure) {
    SayFailure(name, "is not written", failure);
  }
  if (unsettle) unsettle();
  return false;
}

bool TVelScript::WriteSave(std::string_view name, bool compress, std::function<void()>& unsettle) {
  // The old picture of a transition becomes what a load of this save shows,
  // and the scene is drawn as the state stands now (the camera and a
  // transition may have moved since the frame was drawn), so the saved screen
  // and the thumbnail are those a load of the save gives back.
  if (TVelGraphic* transitions = graphic_->Transitions()) unsettle = transitions->SettleCapture();
  DrawScene(0, false, 0xFFFF);
  TMemoryStream state;
  // A state larger than a save can take back fails the save as soon as it
  // grows past that, before it costs more; so does a part that cannot write
  // itself (a picture that does not encode).
  state.SetLimit(static_cast<size_t>(TVelSaveData::MaxDataSize(compress)));
  bool written = false;
  try {
    written = WriteGameState(state, true);
  } catch (const EStreamError&) {
    if (!state.Overflowed()) throw;
  }
  if (state.Overflowed()) {
    std::fputs("vel: the game's state is larger than a save can hold; the save is not written\n", stderr);
    return false;
  }
  if (!written) return false;

  TThumbnailBitmap thumbnail;
  if (!ownerHooks_.Thumbnail || !ownerHooks_.Thumbnail(thumbnail)) {
    thumbnail = MakeThumbnail(SystemConfig.ThumWidth, SystemConfig.ThumHeight);
  }

  TVelSaveData save(SystemConfig.CodeKey);
  save.SetHeader(state_.SaveTexts[0], state_.SaveTexts[1], state_.SaveTexts[2], state_.SaveTexts[3],
                 backlog_->EntryPlainText(0));
  save.SetData(state);
  save.SetThumbnail(thumbnail);
  return save.SaveToFile(SaveFilePath(name), true, compress);
}

bool TVelScript::LoadGame(std::string_view name) {
  if (name.empty() || !SaveFileExists(name)) return false;
  SaveSystemData(kSystemDataFileName);

  // What a failed load meets stays in the error log, but the failure is
  // answered by the dialog, not by stopping the game as a script error.
  const bool errorRaised = ErrorRaised;
  TVelSaveData save(SystemConfig.CodeKey);
  bool readable = false;
  try {
    readable = save.LoadFromFile(SaveFilePath(name), false, true) && save.Data() && SavedPositionsExist(*save.Data());
  } catch (const std::exception& failure) {
    SayFailure(name, "cannot be loaded", failure);
  }
  if (!readable) {
    ErrorRaised = errorRaised;
    ShowReadSaveFileError();
    return false;
  }
  // The running game, put back whole when the saved one does not read back.
  // The sound manager and the movie stay out of it, so a refused load leaves
  // them playing as they were: the saved sound is read first and put in place
  // only once everything else has read, and the running movie is set aside
  // while the saved one loads.
  TMemoryStream running;
  std::function<void()> putBackPictures = [] {};
  try {
    WriteGameState(running, false);
    // The pictures themselves: read back through their JPEG entries they would lose detail.
    if (TVelGraphic* transitions = graphic_->Transitions()) putBackPictures = transitions->KeepPictures();
  } catch (const std::exception& failure) {
    SayFailure(name, "cannot be loaded", failure);
    ShowReadSaveFileError();
    return false;
  }
  const TFrameFields frameFields = TakeFrameFields();

  // Until the running movie is set aside, putting it back leaves it be.
  TScriptMovie::TPutBack putBackMovie = [] {};
  TScriptSound::TRestore restoreSound;
  bool read = false;
  // A part that cannot be made (a picture or a sound past its budget, memory
  // that runs out), in the reset or in the saved game, fails the load like a
  // part that does not read back.
  // A part its own unit answered with an error when a budget refused it (a
  // picture or a sound read from the packs) fails it the same way.
  const int64_t refusals = BudgetRefusalsOnThisThread();
  try {
    ResetScript(false);
    putBackMovie = movie_->SetAside();
    save.Data()->SetPosition(0);
    read = ReadGameState(*save.Data(), &restoreSound, nullptr);
    if (read && BudgetRefusalsOnThisThread() != refusals) throw std::runtime_error(kOverBudgetText);
  } catch (const std::exception& failure) {
    SayFailure(name, "cannot be loaded", failure);
    read = false;
  }
  if (!read) {
    ResetScript(false);
    running.SetPosition(0);
    ReadGameState(running, nullptr, &putBackMovie);
    putBackPictures();
    PutFrameFields(frameFields);
    ErrorRaised = errorRaised;
    graphic_->MarkRedraw(0, 0, kRedrawWidth, kRedrawHeight);
    DrawScene(0, true, 0xFFFF);
    ShowReadSaveFileError();
    return false;
  }
  restoreSound();
  if (input_) input_->Reset();
  graphic_->MarkRedraw(0, 0, kRedrawWidth, kRedrawHeight);
  ClearInputMode();
  DrawScene(0, true, 0xFFFF);
  return true;
}

} // namespace vel
