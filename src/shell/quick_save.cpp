/*
 * Handles quick-save slot files: naming them, reading a slot's header, choosing the slot the next
 * quick save overwrites, and swapping two save files' contents on disk. Swap failures show
 * message-table texts in dialogs and return false.
 */
#include "shell/quick_save.h"

#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/system_data.h"
#include "base/whole_file.h"
#include "script/saves/save_data.h"
#include "script/saves/save_folder.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vel {

namespace {

constexpr std::string_view kSwapCopySuffix = ".swap";

void ShowFileError(std::string_view key) { ShowMessageDialog("%%%app", MessageText(key), MessageText("OK")); }

// Shows the specific error first, then the general swap failure; returning false lets each caller
// end with return FailSwap(...).
bool FailSwap(std::string_view key) {
  ShowFileError(key);
  ShowFileError("SwapSaveFileError");
  return false;
}

TSaveSlotHeader HeaderOf(const TVelSaveData& save) {
  TSaveSlotHeader header;
  const double date = save.SaveTime();
  // A NaN or infinite save time becomes 0 before DecodeSaveTime sees it, so the shown date and the
  // sort key agree.
  header.Date = std::isfinite(date) ? date : 0;
  const TSaveTime time = DecodeSaveTime(header.Date);
  header.Year = time.Year;
  header.Month = time.Month;
  header.Day = time.Day;
  header.Hour = time.Hour;
  header.Minute = time.Minute;
  header.Second = time.Second;
  // Names[0] takes save text 1, Names[1] takes text 2, and so on across the header's Names size.
  for (size_t i = 0; i < header.Names.size(); ++i) header.Names[i] = save.Text(i + 1);
  header.Text = save.Preview();
  return header;
}

} // namespace

std::string QuickSlotFileName(int32_t slot) { return "QuickSaveData" + std::to_string(slot) + ".svd"; }

std::optional<TSaveSlotHeader> ReadSaveSlotHeader(std::string_view name) {
  if (!SaveFileExists(name)) return std::nullopt;
  TVelSaveData save(SystemConfig.CodeKey);
  if (!save.LoadFromFile(SaveFilePath(name), false, false)) return std::nullopt;
  return HeaderOf(save);
}

std::string GetQuickSaveFileName() {
  std::string candidate;
  double candidateDate = 0;
  const int32_t count = std::clamp(SystemConfig.QuickSaveCount, 0, kMaxQuickSaveCount);
  for (int32_t slot = 0; slot < count; ++slot) {
    const std::string name = QuickSlotFileName(slot);
    // A missing slot wins at once: with slots 0 and 1 present and slot 2 missing, slot 2's name is
    // returned without reading any later slot.
    if (!SaveFileExists(name)) return name;
    const auto header = ReadSaveSlotHeader(name);
    if (!header) continue;
    // Strict < keeps the lower slot on equal dates; for example, dates 5, 3, 3 pick slot 1.
    if (candidate.empty() || header->Date < candidateDate) {
      candidate = name;
      candidateDate = header->Date;
    }
  }
  return candidate;
}

bool SwapSaveFiles(std::string_view first, std::string_view second, const TSaveFileWriter& writer) {
  if (first == second) return true;
  const TSaveFileWriter write =
      writer ? writer : [](std::string_view path, const TMemoryStream& content) { return ReplaceFileContents(path, content); };
  const bool firstExists = SaveFileExists(first);
  const bool secondExists = SaveFileExists(second);
  // Two missing files are already swapped, so nothing is written.
  if (!firstExists && !secondExists) return true;
  std::unique_ptr<TMemoryStream> firstBytes;
  std::unique_ptr<TMemoryStream> secondBytes;
  // Both contents are read before any write, so a read failure leaves both files untouched.
  if (firstExists && !(firstBytes = ReadWholeFileBeneath(SaveFilePath(first), TWholeFileKind::Save))) return FailSwap("ReadSaveFileError");
  if (secondExists && !(secondBytes = ReadWholeFileBeneath(SaveFilePath(second), TWholeFileKind::Save))) return FailSwap("ReadSaveFileError");

  if (!firstExists || !secondExists) {
    // One file moves to the other name; the old name goes only once the new one is written.
    const std::string_view from = firstExists ? first : second;
    const std::string_view to = firstExists ? second : first;
    if (!write(SaveFilePath(to), firstExists ? *firstBytes : *secondBytes)) return FailSwap("WriteSaveFileError");
    // If this delete fails, both names hold the same content.
    if (!DeleteSaveFile(from)) return FailSwap("DeleteSaveFileError");
    return true;
  }

  // Both exist: the first is copied beside itself, so that every content is on
  // the disk under some name at every step.
  const std::string copy = std::string(first) + std::string(kSwapCopySuffix);
  if (!write(SaveFilePath(copy), *firstBytes)) return FailSwap("WriteSaveFileError");
  if (!write(SaveFilePath(first), *secondBytes)) {
    // The second file is untouched and the copy only duplicates the first's bytes, so the copy is
    // removed.
    DeleteSaveFile(copy);
    return FailSwap("WriteSaveFileError");
  }
  if (!write(SaveFilePath(second), *firstBytes)) {
    // Put the first back; the copy stays when even that fails.
    if (write(SaveFilePath(first), *firstBytes)) DeleteSaveFile(copy);
    return FailSwap("WriteSaveFileError");
  }
  // Reached only after both writes succeeded, when the second name holds the first's content.
  DeleteSaveFile(copy);
  return true;
}

} // namespace vel
