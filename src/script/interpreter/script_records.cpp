/*
 * Saves, loads and manages the interpreter's control stacks: a thread holds routines (call
 * frames), and each routine holds a stack of flow blocks. Each record writes its fields in a fixed
 * order and reads them back in that order, failing at a short read or an out-of-range kind or wait
 * state. The list base keeps up to eight popped items as spares, and AddNew clears and reuses them
 * before it allocates. Each block carries SkippingBeneath, so a routine's skipping test reads only
 * its top block; AddNew, SetBlockKind and a routine's load keep that flag current.
 */
#include "script/interpreter/script_records.h"

#include "base/sjis_text.h"
#include "base/stream.h"
#include "base/stream_string.h"

namespace vel {

namespace {

// Smallest stream forms: an empty string is its 2-byte length.
constexpr int64_t kBlockBaseMinSize = 2 + 1 + 2 + 4 + 4;
// Adds Value1, Value2 and the six Reserved strings, each at least its 2-byte length, to the 13
// position bytes: 13 + 16 = 29.
constexpr int64_t kBlockMinSize = kBlockBaseMinSize + 8 * 2;
// An empty routine: its block count (4), sixteen empty scope strings (32), the wait byte, Counter,
// Counter2, ClickLabel, SoundChannel, EventLabel and EventNote: 4 + 32 + 1 + 4 + 4 + 2 + 4 + 2 + 2
// = 55.
constexpr int64_t kRoutineMinSize = 4 + TScriptRoutine::kScopeCount * 2 + 1 + 4 + 4 + 2 + 4 + 2 + 2;

} // namespace

// The running kinds, NoBranch and RoutineEntry let lines run; every kind nested in a skipped
// region, a failed if branch, a left or continuing for, and a case still seeking make them skip.
bool IsSkippingKind(ScriptBlockKind kind) {
  switch (kind) {
  case ScriptBlockKind::IfInSkipped:
  case ScriptBlockKind::IfSkipping:
  case ScriptBlockKind::ForInSkipped:
  case ScriptBlockKind::ForBroken:
  case ScriptBlockKind::ForContinuing:
  case ScriptBlockKind::CaseInSkipped:
  case ScriptBlockKind::CaseSeeking:
    return true;
  default:
    return false;
  }
}

// --- TScriptBlockBase ---

bool TScriptBlockBase::SaveToStream(TStream* stream) const {
  if (!stream) return false;
  WriteStreamString(stream, FileName);
  stream->WriteU8(static_cast<uint8_t>(Kind));
  WriteStreamString(stream, Label);
  stream->WriteI32(LineOffset);
  stream->WriteI32(Column);
  return true;
}

bool TScriptBlockBase::LoadFromStream(TStream* stream) {
  // Qualified, so only the position fields are reset here; TScriptBlock::LoadFromStream clears its
  // own fields before it calls this.
  TScriptBlockBase::Clear();
  if (!stream) return false;
  uint8_t kind = 0;
  // The kind is range-checked before the cast, so Kind never holds a value outside the enum;
  // fields read before a failure keep what was read.
  if (!ReadStreamString(stream, FileName) || !stream->TryReadU8(kind) || kind > kMaxScriptBlockKind ||
      !ReadStreamString(stream, Label) || !stream->TryReadI32(LineOffset) || !stream->TryReadI32(Column))
    return false;
  Kind = static_cast<ScriptBlockKind>(kind);
  return true;
}

void TScriptBlockBase::Clear() {
  FileName.clear();
  Kind = ScriptBlockKind::NoBranch;
  Label.clear();
  LineOffset = 0;
  Column = 0;
}

// --- TScriptBlock ---

bool TScriptBlock::SaveToStream(TStream* stream) const {
  // The position comes first; the block's own strings follow in the order LoadFromStream reads
  // them.
  if (!TScriptBlockBase::SaveToStream(stream)) return false;
  WriteStreamString(stream, Value1);
  WriteStreamString(stream, Value2);
  for (const std::string& s : Reserved) WriteStreamString(stream, s);
  return true;
}

bool TScriptBlock::LoadFromStream(TStream* stream) {
  Clear();
  if (!TScriptBlockBase::LoadFromStream(stream)) return false;
  if (!ReadStreamString(stream, Value1) || !ReadStreamString(stream, Value2)) return false;
  for (std::string& s : Reserved)
    if (!ReadStreamString(stream, s)) return false;
  return true;
}

void TScriptBlock::Clear() {
  TScriptBlockBase::Clear();
  Value1.clear();
  Value2.clear();
  for (std::string& s : Reserved) s.clear();
}

// --- TScriptDataListInterface ---

bool TScriptDataListInterface::SaveToStream(TStream* stream) const {
  if (!stream) return false;
  stream->WriteI32(Count());
  for (const auto& item : items_)
    if (!item->SaveToStream(stream)) return false;
  return true;
}

bool TScriptDataListInterface::LoadFromStream(TStream* stream) {
  Clear();
  if (!stream) return false;
  int32_t count = 0;
  // Bounding the count by the bytes left keeps a broken count from creating items the stream
  // cannot hold: with 290 bytes left and 29-byte blocks, at most 10.
  if (!stream->TryReadI32(count) || count < 0 || count > stream->Remaining() / MinItemStreamSize())
    return false;
  // All items are created first, reusing spares, then each is read in place; after a failure the
  // list keeps that count with some items only partly read.
  for (int32_t i = 0; i < count; ++i) AddNew();
  for (const auto& item : items_)
    if (!item->LoadFromStream(stream)) return false;
  return true;
}

// Popping through PopLast lets up to eight cleared items become spares.
void TScriptDataListInterface::Clear() {
  while (!items_.empty()) PopLast();
}

void TScriptDataListInterface::PopLast() {
  // Beyond kMaxSpares (8) a popped item is destroyed instead of kept.
  if (spares_.size() < kMaxSpares) spares_.push_back(std::move(items_.back()));
  items_.pop_back();
}

std::unique_ptr<TScriptDataInterface> TScriptDataListInterface::TakeSpare() {
  if (spares_.empty()) return nullptr;
  std::unique_ptr<TScriptDataInterface> item = std::move(spares_.back());
  spares_.pop_back();
  return item;
}

TScriptDataInterface* TScriptDataListInterface::Item(int index) const {
  return index >= 0 && index < Count() ? items_[index].get() : nullptr;
}

TScriptDataInterface* TScriptDataListInterface::Last() const {
  return items_.empty() ? nullptr : items_.back().get();
}

bool TScriptDataListInterface::Delete(int index) {
  if (index < 0 || index >= Count()) return false;
  // Unlike DeleteLast, this keeps no spare.
  items_.erase(items_.begin() + index);
  return true;
}

void TScriptDataListInterface::DeleteLast() {
  if (!items_.empty()) PopLast();
}

bool TScriptDataListInterface::TruncateItemsTo(int index) {
  if (index < 0 || index >= Count()) return false;
  while (Count() > index + 1) PopLast();
  return true;
}

// --- TScriptRoutineBase ---

TScriptBlock* TScriptRoutineBase::AddNew() {
  // Spares come only from this routine's own items, which AddNew always creates as TScriptBlock,
  // so the cast holds.
  std::unique_ptr<TScriptDataInterface> block = TakeSpare();
  if (block) static_cast<TScriptBlock*>(block.get())->Clear();
  else block = std::make_unique<TScriptBlock>();
  auto* result = static_cast<TScriptBlock*>(block.get());
  // Set before the append, from the current top, so the new block knows whether any block under it
  // skips.
  result->SkippingBeneath = Skipping();
  Append(std::move(block));
  return result;
}

bool TScriptRoutineBase::Skipping() const {
  const TScriptBlock* top = LastBlock();
  // The top block alone decides, because its SkippingBeneath already carries the state of every
  // block under it.
  return top && (top->SkippingBeneath || IsSkippingKind(top->Kind));
}

void TScriptRoutineBase::SetBlockKind(int index, ScriptBlockKind kind) {
  if (index < 0 || index >= Count()) return;
  Block(index)->Kind = kind;
  RefreshSkippingAbove(index);
}

void TScriptRoutineBase::RefreshSkippingAbove(int index) {
  for (int i = index + 1; i < Count(); ++i) {
    const TScriptBlock& below = *Block(i - 1);
    // Walking upward carries a change up the stack: with blocks 0 to 3 and block 1 set to
    // ForBroken, block 2 gets true from block 1's kind, and block 3 gets true from block 2's flag.
    Block(i)->SkippingBeneath = below.SkippingBeneath || IsSkippingKind(below.Kind);
  }
}

int TScriptRoutineBase::FindBlockByKind(ScriptBlockKind kind) const {
  // Searching from the top finds the innermost block of that kind.
  for (int i = Count() - 1; i >= 0; --i)
    if (Block(i)->Kind == kind) return i;
  return -1;
}

int64_t TScriptRoutineBase::MinItemStreamSize() const { return kBlockMinSize; }

// --- TScriptRoutine ---

bool TScriptRoutine::SaveToStream(TStream* stream) const {
  if (!TScriptRoutineBase::SaveToStream(stream)) return false;
  for (const std::string& name : Scope) WriteStreamString(stream, name);
  stream->WriteU8(static_cast<uint8_t>(WaitState));
  stream->WriteI32(Counter);
  stream->WriteI32(Counter2);
  WriteStreamString(stream, ClickLabel);
  stream->WriteI32(SoundChannel);
  WriteStreamString(stream, EventLabel);
  WriteStreamString(stream, EventNote);
  return true;
}

bool TScriptRoutine::LoadFromStream(TStream* stream) {
  if (!TScriptRoutineBase::LoadFromStream(stream)) return false;
  // SkippingBeneath is not saved, so after a load block 0 starts from false and every block above
  // it is recomputed.
  if (Count() > 0) Block(0)->SkippingBeneath = false;
  RefreshSkippingAbove(0);
  for (std::string& name : Scope)
    if (!ReadStreamString(stream, name)) return false;
  uint8_t state = 0;
  // The wait state is range-checked before the cast, as the block kind is.
  if (!stream->TryReadU8(state) || state > kMaxScriptWaitState) return false;
  WaitState = static_cast<ScriptWaitState>(state);
  return stream->TryReadI32(Counter) && stream->TryReadI32(Counter2) && ReadStreamString(stream, ClickLabel) &&
         stream->TryReadI32(SoundChannel) && ReadStreamString(stream, EventLabel) &&
         ReadStreamString(stream, EventNote);
}

void TScriptRoutine::Clear() {
  TScriptRoutineBase::Clear();
  ClearScope();
  WaitState = ScriptWaitState::Run;
  Counter = 0;
  Counter2 = 0;
  ClickLabel.clear();
  SoundChannel = 0;
  EventLabel.clear();
  EventNote.clear();
}

void TScriptRoutine::ClearScope() {
  for (std::string& name : Scope) name.clear();
}

// --- TScriptThreadBase ---

TScriptRoutine* TScriptThreadBase::AddNew() {
  std::unique_ptr<TScriptDataInterface> routine = TakeSpare();
  if (routine) static_cast<TScriptRoutine*>(routine.get())->Clear();
  else routine = std::make_unique<TScriptRoutine>();
  auto* result = static_cast<TScriptRoutine*>(routine.get());
  Append(std::move(routine));
  return result;
}

int TScriptThreadBase::FindRoutineByLabel(std::string_view label) const {
  for (int i = Count() - 1; i >= 0; --i) {
    // Block(0) is null for a routine without blocks, so such routines are passed over; searching
    // from the top finds the innermost matching call.
    const TScriptBlock* entry = Routine(i)->Block(0);
    if (entry && SJISSameText(entry->Label, label)) return i;
  }
  return -1;
}

int64_t TScriptThreadBase::MinItemStreamSize() const { return kRoutineMinSize; }

} // namespace vel
