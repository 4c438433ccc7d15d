#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TStream;

// What a flow block on a routine's block stack is doing.
enum class ScriptBlockKind : uint8_t {
  NoBranch = 0,          // an \if whose condition failed to evaluate
  IfInSkipped = 1,       // \if inside a skipped region
  IfRunning = 2,         // \if branch being run
  IfSkipping = 3,        // \if branch being skipped
  ForInSkipped = 4,      // \for inside a skipped region
  ForRunning = 5,        // \for body running
  ForBroken = 6,         // \for left by \brk or a false entry condition
  ForContinuing = 7,     // \cnt: rest of the body skipped
  CaseInSkipped = 8,     // \case inside a skipped region
  CaseRunning = 9,       // an \ans (or \else) branch being run
  CaseSeeking = 10,      // looking for a matching \ans
  RoutineEntry = 11,     // block 0 of every routine: the return position
};
constexpr uint8_t kMaxScriptBlockKind = 11;

// Whether a block of this kind makes the lines of its routine be skipped.
bool IsSkippingKind(ScriptBlockKind kind);

// What a routine waits for.
enum class ScriptWaitState : uint8_t {
  Run = 0,
  StopEnding = 1,
  Stop = 2,
  Wait = 3,
  ClickWait = 4,
  TimeWait = 5,
  SoundPositionWait = 6,
  MessageWait = 7,
  MessagePageWait = 8,
  ButtonWait = 9,
  WaveWait = 10,
};
constexpr uint8_t kMaxScriptWaitState = 10;

// Every record of the interpreter's control state writes itself to a stream
// and reads itself back. Both report false for an absent stream; a load also
// fails at a short read or a field outside its range.
class TScriptDataInterface {
public:
  virtual ~TScriptDataInterface() = default;
  virtual bool SaveToStream(TStream* stream) const = 0;
  virtual bool LoadFromStream(TStream* stream) = 0;
};

// A script position.
class TScriptBlockBase : public TScriptDataInterface {
public:
  bool SaveToStream(TStream* stream) const override;
  bool LoadFromStream(TStream* stream) override;
  virtual void Clear();

  std::string FileName;
  ScriptBlockKind Kind = ScriptBlockKind::NoBranch;
  std::string Label;
  int32_t LineOffset = 0;  // line within the label
  int32_t Column = 0;
};

// A flow block: its position and the values the flow commands keep in it.
class TScriptBlock : public TScriptBlockBase {
public:
  bool SaveToStream(TStream* stream) const override;
  bool LoadFromStream(TStream* stream) override;
  void Clear() override;

  std::string Value1;
  std::string Value2;
  std::array<std::string, 6> Reserved;  // carried and saved, not used
  // Not saved: a block beneath this one in its routine is skipping. The
  // routine keeps it, so that the skipping test looks at the top block only.
  bool SkippingBeneath = false;
};

// An owned list of records.
class TScriptDataListInterface : public TScriptDataInterface {
public:
  TScriptDataListInterface() = default;
  TScriptDataListInterface(const TScriptDataListInterface&) = delete;
  TScriptDataListInterface& operator=(const TScriptDataListInterface&) = delete;

  bool SaveToStream(TStream* stream) const override;
  bool LoadFromStream(TStream* stream) override;
  virtual void Clear();
  // Appends one new empty item and returns it.
  virtual TScriptDataInterface* AddNew() = 0;

  int Count() const { return static_cast<int>(items_.size()); }
  // Null outside 0 .. Count - 1.
  TScriptDataInterface* Item(int index) const;
  // The current item; null when the list is empty.
  TScriptDataInterface* Last() const;
  bool Delete(int index);
  void DeleteLast();

protected:
  void Append(std::unique_ptr<TScriptDataInterface> item) { items_.push_back(std::move(item)); }
  // A record deleted earlier, kept so that call frames and flow blocks pushed
  // and popped line after line need no allocation; null when none is kept.
  // The caller clears it before use.
  std::unique_ptr<TScriptDataInterface> TakeSpare();
  // Deletes from the end until `index` is the last item; false, deleting
  // nothing, when the list is empty or the index is outside the list.
  bool TruncateItemsTo(int index);
  // The fewest bytes one item takes in a stream (bounds a count read back).
  virtual int64_t MinItemStreamSize() const = 0;

private:
  static constexpr size_t kMaxSpares = 8;
  void PopLast();

  std::vector<std::unique_ptr<TScriptDataInterface>> items_;
  std::vector<std::unique_ptr<TScriptDataInterface>> spares_;
};

// The block stack of one routine.
class TScriptRoutineBase : public TScriptDataListInterface {
public:
  TScriptBlock* AddNew() override;
  TScriptBlock* Block(int index) const { return static_cast<TScriptBlock*>(Item(index)); }
  TScriptBlock* LastBlock() const { return static_cast<TScriptBlock*>(Last()); }
  bool TruncateTo(int index) { return TruncateItemsTo(index); }
  // Index of the last block of that kind, -1 when none.
  int FindBlockByKind(ScriptBlockKind kind) const;
  // True when any block is skipping, so the routine's lines are skipped.
  bool Skipping() const;
  // Changes the kind of a block below the top, and what the blocks above it
  // know of it.
  void SetBlockKind(int index, ScriptBlockKind kind);

protected:
  // Brings SkippingBeneath of the blocks above `index` up to date.
  void RefreshSkippingAbove(int index);
  int64_t MinItemStreamSize() const override;
};

// One \sub call frame: its blocks and what it waits for.
class TScriptRoutine : public TScriptRoutineBase {
public:
  static constexpr int kScopeCount = 16;

  bool SaveToStream(TStream* stream) const override;
  bool LoadFromStream(TStream* stream) override;
  void Clear() override;
  void ClearScope();

  std::array<std::string, kScopeCount> Scope;  // object names set by \scp
  ScriptWaitState WaitState = ScriptWaitState::Run;
  int32_t Counter = 0;  // ms; a negative value never counts down
  int32_t Counter2 = 0;
  std::string ClickLabel;  // jumped to by a click during a time or sound-position wait
  int32_t SoundChannel = 0;  // watched by \sndt and \wav
  std::string EventLabel;  // run as \sub while a \stop lasts
  std::string EventNote;  // handed to each event routine started from here
};

// The routine stack.
class TScriptThreadBase : public TScriptDataListInterface {
public:
  TScriptRoutine* AddNew() override;
  TScriptRoutine* Routine(int index) const { return static_cast<TScriptRoutine*>(Item(index)); }
  TScriptRoutine* LastRoutine() const { return static_cast<TScriptRoutine*>(Last()); }
  bool TruncateTo(int index) { return TruncateItemsTo(index); }
  // Index of the topmost routine whose entry block has that label (any case);
  // routines without blocks are passed over; -1 when none.
  int FindRoutineByLabel(std::string_view label) const;

protected:
  int64_t MinItemStreamSize() const override;
};

class TScriptThread : public TScriptThreadBase {};

} // namespace vel
