#pragma once
#include "base/saturate.h"
#include "objects/dialogs/text_dialog.h"
#include "objects/object_manager.h"
#include "script/expression/expression.h"
#include "script/interpreter/label_log.h"
#include "script/expression/return_value.h"
#include "script/saves/save_folder.h"
#include "script/reader/script_reader.h"
#include "script/interpreter/script_records.h"
#include "script/interpreter/script_services.h"
#include "script/interpreter/search_path.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TChosenFiles;
class TInput;
class TStream;
class TVelScript;

// A command line cut at its commas: item 0 is the command itself, items 1 ...
// its arguments; at least kMinArguments items, missing ones empty.
using TArgumentList = std::vector<std::string>;
constexpr int kMinArguments = 9;

// A command word packed little-endian into an integer, as GetCommandCode makes
// it; handlers compare codes, never texts.
constexpr int32_t CommandCodeOf(std::string_view word) {
  if (word.empty() || word.size() > 4) return word.empty() ? 0 : -1;
  uint32_t code = 0;
  for (size_t i = 0; i < word.size(); ++i) code |= static_cast<uint32_t>(static_cast<uint8_t>(word[i])) << (8 * i);
  return static_cast<int32_t>(code);
}

// The words one command handler takes, as a script writes them (lower case).
// A handler refuses every word outside its table, so the table is the list of
// its commands.
using TCommandWords = std::span<const std::string_view>;

constexpr bool KnowsCommand(TCommandWords words, int32_t code) {
  for (std::string_view word : words)
    if (CommandCodeOf(word) == code) return true;
  return false;
}

// Script times may be as large as an int32 holds, so their sums and
// differences saturate instead of overflowing.
constexpr int32_t SaturatingAdd(int32_t a, int32_t b) { return SaturateToInt32(int64_t{a} + b); }
constexpr int32_t SaturatingSub(int32_t a, int32_t b) { return SaturateToInt32(int64_t{a} - b); }

// The action of a click, a hot key, a system button or a menu entry.
enum class SystemAction : uint8_t {
  None = 0,
  Click = 1,
  KeyClick = 2,
  SkipClick = 3,
  Menu = 4,
  Log = 5,
  Screen = 6,
  Reset = 7,
  Exit = 8,
  Load = 9,
  Save = 10,
  View = 11,
  Config = 12,
  Minimize = 13,
  Auto = 14,
  Skip = 15,
  LogSkip = 16,
  SceneSkipLoad = 17,
  SceneSkipNoLoad = 18,
  QuickSave = 19,
  QuickLoad = 20,
  SelectLoad = 21,
  SceneReturn = 24,
  SelectLeft = 25,
  SelectRight = 26,
  SelectUp = 27,
  SelectDown = 28,
  Custom = 29,
};

// The action named by a word (lower-cased first, exact match); None for any other word.
SystemAction SystemActionFromWord(std::string_view word);
// Every word SystemActionFromWord knows, lower case.
std::vector<std::string_view> SystemActionWords();

// How the player steers the script.
enum class ScriptInputMode : uint8_t {
  Normal = 0,
  View = 1,      // windows hidden, no script lines run
  Auto = 2,      // click waits end by themselves
  Skip = 3,      // waits end at once
  ReadSkip = 4,  // skip that stops at the first unread line
};
constexpr uint8_t kMaxScriptInputMode = 4;

// What the engine object is asked to do after a frame.
enum class ScriptRequest : uint8_t {
  None = 0,
  Quit = 1,
  Exit = 2,
  Menu = 3,
  Backlog = 4,
  ScreenMode = 5,
  ApplyConfig = 6,
  Reset = 7,
  ResetNow = 8,
  SaveScreen = 9,
  LoadScreen = 10,
  Config = 11,
  QuickSave = 12,
  QuickLoad = 13,
  SelectLoad = 14,
  ConfigVolume = 15,
  ConfigVoice = 16,
  SceneReturn = 17,
  Custom = 18,
  GameScript = 19,
  Minimize = 20,
  Stop = 21,
};

// Bits of the lock word: a set bit blocks its actions.
constexpr int32_t kLockScreen = 1;
constexpr int32_t kLockSave = 2;
constexpr int32_t kLockLoad = 4;
constexpr int32_t kLockConfig = 8;
constexpr int32_t kLockLog = 16;
constexpr int32_t kLockView = 32;
constexpr int32_t kLockAuto = 64;
constexpr int32_t kLockSkip = 128;
constexpr int32_t kLockJump = 256;
constexpr int32_t kLockMenu = 512;
constexpr int32_t kLockReset = 1024;
constexpr int32_t kLockMinimize = 2048;
constexpr int32_t kLockAll = 0x0FFFFFFF;

// The state texts of the raw state record.
enum class ScriptStateText : uint8_t {
  LoadLayout = 0,    // layout file of the load screen
  SaveLayout = 1,    // layout file of the save screen
  MenuLayout = 2,    // layout file of the system menu
  BacklogLayout = 3, // layout file of the backlog screen
  ConfigInfo = 4,    // the information text of the configuration dialog
  SceneReturn = 5,   // the label a scene return goes back to
};

// The interpreter's raw state, saved whole with every game as a block of
// kSize bytes (little-endian, texts as short strings: a length byte and a
// fixed field).
struct TScriptStateRecord {
  static constexpr size_t kSize = 1199;
  static constexpr size_t kSaveTextCount = 4;
  static constexpr size_t kSaveTextMax = 63;
  static constexpr size_t kStateTextCount = 6;
  static constexpr size_t kStateTextMax = 127;

  int32_t LockWord = kLockAll;
  int32_t CustomLockMask = kLockAll;  // blocks "custom" actions sharing a bit with their parameter
  int32_t CustomCheckMask = 0;        // shows "custom" system buttons sharing a bit switched on
  ScriptInputMode InputMode = ScriptInputMode::Normal;
  int32_t LineBudget = 2048;          // lines run per frame
  int32_t InputMask = kLockAll;       // handed with every object update, hit test and mouse broadcast
  int32_t DrawPassMask = kLockAll;    // handed with every draw
  uint8_t CursorVisible = 1;
  int32_t CursorHideTime = 10000;     // ms
  int32_t CursorWeightAlong = 0;      // below 1: the object manager's default
  int32_t CursorWeightAcross = 0;
  std::array<std::string, kSaveTextCount> SaveTexts;   // header texts of save files
  std::array<std::string, kStateTextCount> StateTexts; // by ScriptStateText
  uint8_t SceneReturnSet = 0;         // a scene-return point is set

  // Zero, then the defaults of a reset.
  void Reset() { *this = TScriptStateRecord{}; }
  std::string& Text(ScriptStateText which) { return StateTexts[static_cast<size_t>(which)]; }
  const std::string& Text(ScriptStateText which) const { return StateTexts[static_cast<size_t>(which)]; }

  void SaveToStream(TStream& stream) const;
  // False, with nothing changed, at a short read or an input mode out of range.
  bool LoadFromStream(TStream& stream);
};

// A run of the script at full speed up to a position (the file, the label and
// the line within it), drawing only the scene-skip image.
struct TRunToPosition {
  bool Active = false;
  bool Refresh = false;  // sounds and motions are held back until the run ends
  std::string FileName;
  std::string Label;
  int32_t LineOffset = 0;
};

// A handler of the commands that need no object in scope.
using TGeneralCommandHandler = std::function<bool(TVelScript& script, int32_t code, TArgumentList& arguments)>;
// The handler of one object kind: (script, command code, arguments, object) -> handled.
using TObjectCommandHandler =
    std::function<bool(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object)>;

// The command handlers and the set-up that the command files provide.
struct TScriptCommandSet {
  static constexpr size_t kKindSlots = 36;  // object kinds 1 .. 35

  TGeneralCommandHandler General;
  std::array<TObjectCommandHandler, kKindSlots> Kinds;
  // Declares the system variables every script starts with.
  std::function<void(TVelScript& script)> InitSystemVariables;
  // A new object of the kind a keyword (or a plug-in class name) names; null for any other word.
  std::function<std::unique_ptr<TVelObjectDataCustom>(TVelScript& script, std::string_view kindWord,
                                                      std::string_view name)>
      CreateObjectByKind;
};

// What an interpreter is given and does not own.
struct TScriptEnvironment {
  TScriptMainForm* MainForm = nullptr;
  TScriptSound* Sound = nullptr;
  // The game script, for the system script; its system variables, read logs
  // and (with the use-host flag) objects are shared.
  TVelScript* Host = nullptr;
  TScriptMovie* Movie = nullptr;
  // The read logs; null takes the host's, else the script's own.
  TLabelLog* ReadFileLog = nullptr;
  TLabelLog* ReadLineLog = nullptr;
  TInput* Input = nullptr;
  // Where the open file chooser's answers are kept for the run; null keeps none.
  TChosenFiles* ChosenFiles = nullptr;
};

// Hooks an outside component may set on the interpreter.
struct TScriptOwnerHooks {
  // Runs first in every reset; the script's "ext" object also calls it.
  std::function<void()> Reset;
  // The script's "ext" object hands the owner the interpreter, whose request
  // label it has just set.
  std::function<void(TVelScript& script)> Extension;
  // Write and read the owner's data in the game state (both or neither set).
  std::function<bool(TStream& stream)> SaveState;
  std::function<bool(TStream& stream)> LoadState;
  // Supplies the thumbnail of a save; false leaves it to the interpreter.
  std::function<bool(TThumbnailBitmap& thumbnail)> Thumbnail;
};

// Slots the engine object consults every script frame; the interpreter itself
// never calls them.
struct TScriptTakeOverHooks {
  std::function<bool()> Test;
  std::function<void()> TakeOver;
  std::function<void()> AfterFrame;
};

// The script interpreter. It owns its routine stack, reader, search paths,
// calculation with the variable spaces, object manager and the presentation
// parts of a script, runs script lines frame by frame until a wait state, a
// request or the line budget stops it, offers each command to flow control,
// jumps, labels, the general commands and the objects in scope, and saves and
// loads the game state and the system data file. Main thread only.
class TVelScript {
public:
  static constexpr int32_t kDefaultLineBudget = 2048;
  static constexpr int32_t kFastForwardLineBudget = 10240;
  static constexpr int32_t kTotalClockCap = 0x0FFFFFFF;
  // The most routines the stack holds: a \sub beyond them is refused and
  // reported, so that runaway recursion stops instead of growing without end.
  static constexpr int kMaxRoutines = 10000;
  // A click without a position.
  static constexpr int32_t kNoPosition = static_cast<int32_t>(0xFFFF0000u);

  TVelScript();
  // Saves the system data file.
  ~TVelScript();
  TVelScript(const TVelScript&) = delete;
  TVelScript& operator=(const TVelScript&) = delete;

  // Needs the folder "SaveData\" (made when missing; a message box and false
  // when it cannot be). Loads the system data file or its copy (not for a
  // script with a host), declares the system variables and resets.
  bool Initialize(const TScriptEnvironment& environment);
  bool Initialized() const { return initialized_; }

  // The command handlers; fill before Initialize.
  TScriptCommandSet& Commands() { return commands_; }

  // Parts.
  TScriptThread& Thread() { return thread_; }
  TVelReader& Reader() { return reader_; }
  TVelPath& Path() { return path_; }
  TVelCalculation& Calculation() { return *calculation_; }
  TVelObjectManager& Objects() { return objects_; }
  // The objects that scoped commands go to: the host's while the use-host flag is on.
  TVelObjectManager& OwnerObjects() { return OwnerScript().objects_; }
  TVelScript* Host() const { return host_; }
  // The host when there is one, else this script.
  TVelScript& GetHost() { return host_ ? *host_ : *this; }
  // The host while the use-host flag is on, else this script.
  TVelScript& OwnerScript() { return useHost_ != 0 && host_ ? *host_ : *this; }
  TInput* Input() const { return input_; }
  TChosenFiles* ChosenFiles() const { return chosenFiles_; }
  TScriptSound& Sound() const { return *sound_; }
  TScriptMovie& Movie() const { return *movie_; }
  TScriptMainForm& MainForm() const { return *mainForm_; }
  TScriptGraphic& Graphic() const { return *graphic_; }
  TScriptBacklog& Backlog() const { return *backlog_; }
  TScriptCamera& Camera() const { return *camera_; }
  TScriptSystemKeys& SystemKeys() const { return *systemKeys_; }
  TVelTextDialog& TextDialog() const { return *textDialog_; }
  TScriptImage& CursorImage() const { return *cursorImage_; }
  TScriptImage& SysCursorImage() const { return *sysCursorImage_; }
  TScriptImage& SceneSkipImage() const { return *sceneSkipImage_; }
  TScriptWidgets& Widgets() const { return *widgets_; }
  // Replace a stand-in with the real part (null keeps the stand-in).
  void SetGraphic(std::unique_ptr<TScriptGraphic> part);
  void SetBacklog(std::unique_ptr<TScriptBacklog> part);
  void SetCamera(std::unique_ptr<TScriptCamera> part);
  void SetSystemKeys(std::unique_ptr<TScriptSystemKeys> part);
  void SetCursorImages(std::unique_ptr<TScriptImage> cursor, std::unique_ptr<TScriptImage> sysCursor);
  void SetSceneSkipImage(std::unique_ptr<TScriptImage> part);
  void SetWidgets(std::unique_ptr<TScriptWidgets> part);

  TLabelLog* ReadLineLog() const { return readLineLog_; }
  TLabelLog* ReadFileLog() const { return readFileLog_; }
  TFileRecorder& FileRecorder() { return fileRecorder_; }
  bool LineRecordingSuspended() const { return lineRecordingSuspended_; }
  void SetLineRecordingSuspended(bool suspended) { lineRecordingSuspended_ = suspended; }

  TScriptOwnerHooks& OwnerHooks() { return ownerHooks_; }
  TScriptTakeOverHooks& TakeOverHooks() { return takeOverHooks_; }
  // The engine's own reset, set by the engine object.
  std::function<void()> OnEngineReset;

  // --- Commands ---

  // Lower-cased, backslashes and bytes up to 32 dropped, the 1 to 4 bytes left
  // packed little-endian; 0 for nothing, -1 for 5 bytes or more.
  static int32_t GetCommandCode(std::string_view word);
  // Runs one command line.
  void ExecuteCommand(std::string_view line);
  // Runs each command of a text of several ("\cmd,a\cmd2"); what stands before
  // the first backslash is dropped. Backslashes in quotes or braces, and the
  // second byte of a two-byte character, do not split.
  void ExecuteCommandString(std::string_view text);
  bool DoFlowCommand(int32_t code, TArgumentList& arguments);
  bool DoJumpCommand(int32_t code, TArgumentList& arguments);
  // The words of the flow commands (\if ... \fi, \for ... \next, \case ...
  // \end) and of the jumps (\go, \sub, \ret ...).
  static TCommandWords FlowCommandWords();
  static TCommandWords JumpCommandWords();
  bool CheckLabelLine(const std::string& item0);
  // The general commands, through the registered handler.
  bool DoGeneralCommand(int32_t code, TArgumentList& arguments);

  // Evaluates with the current routine's locals visible.
  TReturnValue Evaluate(std::string_view expression);
  // Set element `index` of a game-space variable; nothing when it does not exist.
  void SetIntVariable(std::string_view name, int32_t index, int32_t value);
  void SetStrVariable(std::string_view name, int32_t index, std::string value);
  void SetObjVariable(std::string_view name, int32_t index, std::string value);
  // An argument of more than 2 characters beginning "@@" is a label as it
  // stands; anything else is evaluated and its text taken.
  std::string ArgumentLabel(std::string_view argument);
  // An argument beginning "{" is a brace literal; anything else is evaluated
  // and its text taken.
  std::string ArgumentText(std::string_view argument);
  // What stands between the first opening delimiter ({, ", [ or ") and its
  // matching closer, blanks outside quotes and braces dropped.
  static std::string ParseBraceLiteral(std::string_view text);
  // Calls the label as a \sub and hands the note to the new routine; false
  // when the label does not exist.
  bool CallEventSub(std::string_view label, std::string_view note);

  TScriptRoutine& CurrentRoutine() const { return *thread_.LastRoutine(); }
  // The number of routines less one: the depth whose locals are visible.
  int RoutineDepth() const { return thread_.Count() - 1; }
  // The current routine skips while any of its blocks does.
  bool CurrentRoutineSkipping() const;

  // --- Game state and system data ---

  // Writes the system data file and its copy, then the save file "SaveData\" + name.
  // A save that is refused (a state too large, a part that cannot write
  // itself, a file that cannot be written) leaves the running game as it was.
  bool SaveGame(std::string_view name, bool compress);
  // Writes the system data file, reads the save file, resets and restores the
  // game state. A file that cannot be read, one whose place in the scripts is
  // gone (the file, label or line it resumes at, or a routine returns to), and
  // one whose game state does not read back whole or cannot be made (past a
  // budget) show a message and leave the running game as it was.
  bool LoadGame(std::string_view name);
  bool SaveSystemData(std::string_view fileName);
  bool LoadSystemData(std::string_view fileName);
  void Reset();
  bool SaveFileExists(std::string_view name) const;
  bool DeleteSaveFile(std::string_view name) const;
  bool SelectSaveExists(bool force) { return selectSave_.SelectSaveExists(force); }
  TThumbnailBitmap MakeThumbnail(int32_t width, int32_t height);
  // The reader's line callback and the search paths' callbacks.
  void OnLineRead(const std::string& key, int32_t lineOffset);
  void OnFileRead(const std::string& fileName);
  bool PackFileExists(const std::string& name) const;

  // --- Step loop ---

  // One frame: clocks and counters, the hot key, the click logic of the
  // current wait state, the objects, then script lines until a wait state, a
  // request, a pause or the line budget stops them.
  void Update(int32_t elapsedMs, bool runLines);
  void DrawScene(int32_t frameArgument, bool drawCursors, int32_t frameParameter);
  // The next frame counts no time.
  void SkipFrameTime() { skipFrameTimeCountdown_ = 2; }
  // No line runs in the next frame, and the current frame's lines stop.
  void PauseLines();
  // Ends this frame's line loop; the next frame runs lines again.
  void EndLinesThisFrame();
  void EndFastForward();
  void EndRunToPosition();
  // Starts a run at full speed up to the position.
  void BeginRunToPosition(std::string_view fileName, std::string_view label, int32_t lineOffset, bool refresh);
  const TRunToPosition& RunToPosition() const { return runTo_; }

  bool CounterWaitDone();
  bool TimeWaitDone();
  bool SoundWaitDone();
  bool WaveWaitDone();
  bool ButtonWaitDone();
  // MessagePageWait when a message window waits for a page turn, else
  // MessageWait when one is busy, else Run.
  ScriptWaitState CheckMessageWait();
  bool StopWaitStep();
  void StopEnded();
  bool AnyMarkedChannelPlaying() const;
  // A click at (x, y) (kNoPosition for none); `fromMode` when an input mode or
  // a run to position made it.
  void HandleClick(int32_t x, int32_t y, bool fromMode);

  // The first button among the objects clicked in the last update (or the
  // first scroll bar whose value changed): "ResultObj" gets its name,
  // "ResultInt" and "ResultStr" elements 0 to 3 its user integers and texts;
  // only cleared results without one.
  void StoreClickedButton();
  void StoreChangedBar();

  // --- Input modes, system actions, locks and read marks ---

  // The action of the hot key pressed this frame, its parameter and (into the
  // request label) its label text; None without one.
  SystemAction GetKeyAction(int32_t& parameter);
  // Carries out a key action (4 .. 29) unless its lock bit is set.
  void DoKeyAction(SystemAction action, int32_t parameter);
  void ClearInputMode();
  bool DoSystemButtonAction(int32_t x, int32_t y);
  void UpdateSystemButtonLocks();
  void BroadcastMouseMove(int32_t x, int32_t y);
  void BroadcastMouseButton(int32_t x, int32_t y);
  void MoveCursorLeft() { MoveCursor(-1, 0); }
  void MoveCursorRight() { MoveCursor(1, 0); }
  void MoveCursorUp() { MoveCursor(0, -1); }
  void MoveCursorDown() { MoveCursor(0, 1); }
  void SetWaitCursorMotion();
  bool CanAuto() const;
  bool CanSkip() const;
  bool CanView() const;
  bool CanReadSkip();
  bool CanJump() const;
  bool CanSceneReturn() const;
  bool SceneReturn();
  // "SelfFileName" and "SelfFilePath" from the file of the current label.
  void SetSelfFile();
  bool IsAlreadyRead();

  // --- Fields ---

  ScriptRequest SystemRequest() const { return systemRequest_; }
  const std::string& RequestLabel() const { return requestLabel_; }
  void SetSystemRequest(ScriptRequest request, std::string label = {});
  void SetRequestLabel(std::string label) { requestLabel_ = std::move(label); }

  TScriptStateRecord& State() { return state_; }
  const TScriptStateRecord& State() const { return state_; }
  ScriptInputMode InputMode() const { return state_.InputMode; }
  void SetInputMode(ScriptInputMode mode) { state_.InputMode = mode; }
  int32_t LockWord() const { return state_.LockWord; }

  int32_t UseHost() const { return useHost_; }
  void SetUseHost(int32_t flag) { useHost_ = flag; }
  int32_t TotalClock() const { return totalClock_; }
  int32_t ExtraTime() const { return extraTime_; }
  void AddExtraTime(int32_t ms) { extraTime_ = SaturatingAdd(extraTime_, ms); }
  ScriptWaitState PreviousWaitState() const { return previousWaitState_; }
  bool ClickHandled() const { return clickHandled_; }
  // Lines run by the last Update.
  int32_t LinesRun() const { return linesRun_; }

  // The auto-advance timer (ms), one for every script.
  static int32_t& AutoAdvanceTimer();

private:
  bool OnCreateObject(std::string_view className, std::string_view objectName);
  bool OnDeleteObject(std::string_view objectName);
  bool OnSaveObject(TStream& stream, std::string_view objectName);
  bool OnLoadObject(TStream& stream, std::string_view className, std::string_view objectName);

  void DispatchToScope(int32_t code, TArgumentList& arguments, std::string_view line);
  bool CloseBlock();
  bool CaseMatches(const std::string& caseValue, std::string_view item);
  void RecordPosition(TScriptBlock& block) const;
  void PushRoutine(const TScriptBlock& returnPosition);
  void TrimLocals(int routineCountBefore);

  // What a reset clears that the game state does not hold.
  struct TFrameFields {
    int32_t pauseLines = 0;
    int32_t skipFrameTime = 0;
    int32_t extraTime = 0;
    int32_t autoAdvance = 0;
    int32_t useHost = 0;
    TRunToPosition runTo;
    uint8_t skipInProgress = 0;
    uint32_t backgroundColour = 0;
  };
  TFrameFields TakeFrameFields() const;
  void PutFrameFields(const TFrameFields& fields);
  // Reset, with or without resetting the input state.
  void ResetScript(bool resetInput);
  // The game state; without `whole`, the sound manager's and the movie's
  // parts are left out: a refused load never takes them out of play.
  bool WriteGameState(TStream& stream, bool whole);
  // The save itself, after the system data: false when refused, with
  // `unsettle` holding what undoes the change it made to the running
  // transition's picture.
  bool WriteSave(std::string_view name, bool compress, std::function<void()>& unsettle);
  // Reads a game state into the parts. A whole one: the sound manager's part
  // is only read, and `sound` receives what puts it in place. One written
  // without `whole` (a null `sound`): at the movie's place in the order,
  // `putBackMovie` puts back the movie that the load set aside.
  bool ReadGameState(TStream& stream, TScriptSound::TRestore* sound, const TScriptMovie::TPutBack* putBackMovie);
  // Whether the reader position and the routines' return positions of a game
  // state exist in the scripts as they are now.
  static bool SavedPositionsExist(TStream& state);
  bool SystemDataAllowed() const;
  // The system data file at start, else its copy. A file that is there but
  // does not read back is reported on standard error; with neither the
  // system space starts empty.
  void LoadSystemDataAtStart();

  void RunLines();
  bool StepCurrentRoutine();
  void CountDownCounters(int32_t frameTime);
  void RunInputMode();
  void MoveCursor(int32_t dx, int32_t dy);
  bool Locked(int32_t bits) const { return (state_.LockWord & bits) != 0; }

  bool initialized_ = false;
  TScriptCommandSet commands_;

  TScriptThread thread_;
  TVelReader reader_;
  TVelPath path_;
  std::unique_ptr<TScriptSystemKeys> systemKeys_;
  std::unique_ptr<TScriptGraphic> graphic_;
  std::unique_ptr<TScriptBacklog> backlog_;
  std::unique_ptr<TScriptImage> sceneSkipImage_;
  std::unique_ptr<TScriptImage> cursorImage_;
  std::unique_ptr<TScriptImage> sysCursorImage_;
  std::unique_ptr<TScriptCamera> camera_;
  std::unique_ptr<TVelTextDialog> textDialog_;
  std::unique_ptr<TScriptWidgets> widgets_;
  TVelObjectManager objects_;
  std::unique_ptr<TVelCalculation> calculation_;

  // Not owned; stand-ins while none is given.
  TScriptMainForm* mainForm_;
  TScriptSound* sound_;
  TScriptMovie* movie_;
  TNullScriptMainForm nullMainForm_;
  TNullScriptSound nullSound_;
  TNullScriptMovie nullMovie_;
  TInput* input_ = nullptr;
  TChosenFiles* chosenFiles_ = nullptr;
  TVelScript* host_ = nullptr;
  TLabelLog ownReadFileLog_;
  TLabelLog ownReadLineLog_;
  TLabelLog* readFileLog_ = &ownReadFileLog_;
  TLabelLog* readLineLog_ = &ownReadLineLog_;
  TFileRecorder fileRecorder_;
  bool lineRecordingSuspended_ = false;
  TSelectSaveCache selectSave_;

  TScriptOwnerHooks ownerHooks_;
  TScriptTakeOverHooks takeOverHooks_;

  ScriptRequest systemRequest_ = ScriptRequest::None;
  std::string requestLabel_;
  int32_t useHost_ = 0;
  TRunToPosition runTo_;
  int32_t extraTime_ = 0;
  int32_t pauseLinesCountdown_ = 0;
  int32_t skipFrameTimeCountdown_ = 0;
  ScriptWaitState previousWaitState_ = ScriptWaitState::Run;
  bool clickHandled_ = false;
  int32_t linesRun_ = 0;
  int32_t totalClock_ = 0;
  TScriptStateRecord state_;
};

// A decimal integer with an optional sign, 0 for any other text.
int32_t DecimalOrZero(std::string_view text);

// The index after the comma of an array-element object name ("name,3"); 0 without one.
int32_t ObjectIndexFromName(std::string_view name);

// A label whose lines are recorded as read: more than 2 characters, "@@" first,
// and a third character that is not "!".
bool IsTrackedLabel(std::string_view name);

} // namespace vel
