/*
 * Builds the quick load list's model. The constructor reads the captions and row templates from
 * the layout file, makes one row per quick slot, sorts the rows newest first and numbers them.
 * SelectRow, OkEnabled and Ok then keep the selection and the chosen file, which RunQuickLoadForm
 * returns after the view closes.
 */
#include "shell/quick_load_form.h"

#include "base/data_access.h"
#include "base/message_dialog.h"
#include "base/name_value_list.h"
#include "base/system_data.h"
#include "platform/native_forms.h"
#include "shell/quick_save.h"

#include <algorithm>
#include <utility>

namespace vel {

namespace {

constexpr std::string_view kLayoutFile = "System\\QuickSaveLoad\\Layout.dat";

} // namespace

TQuickLoadForm::TQuickLoadForm() {
  auto stream = OpenDataStreamLogged(kLayoutFile, TDataUse::Data, TWholeFileKind::Settings);
  if (!stream) return;
  TNameValueList layout;
  layout.LoadFromStream(stream.get());
  caption_ = layout.Value("FormCaption");
  okCaption_ = layout.Value("OkButton");
  cancelCaption_ = layout.Value("CancelButton");
  const std::string existsText = layout.Value("FileExistsText");
  const std::string emptyText = layout.Value("FileEmptyText");
  // A negative QuickSaveCount gives no rows, and no more than kMaxQuickSaveCount slots are ever
  // read.
  const int32_t count = std::clamp(SystemConfig.QuickSaveCount, 0, kMaxQuickSaveCount);
  for (int32_t slot = 0; slot < count; ++slot) {
    TRow row;
    // A missing or unreadable slot keeps the empty text, Date 0 and an empty File, so OK stays
    // disabled on it.
    row.Text = emptyText;
    const std::string name = QuickSlotFileName(slot);
    const auto header = ReadSaveSlotHeader(name);
    if (header) {
      row.File = name;
      row.Date = header->Date;
      row.Text = FormatSaveSlotText(existsText, &*header);
    }
    rows_.push_back(std::move(row));
  }
  // Newest first: a selection sort taking the strictly largest date, the earliest row on ties.
  for (size_t i = 0; i < rows_.size(); ++i) {
    size_t newest = i;
    for (size_t j = i + 1; j < rows_.size(); ++j)
      if (rows_[j].Date > rows_[newest].Date) newest = j;
    std::swap(rows_[i], rows_[newest]);
  }
  for (size_t i = 0; i < rows_.size(); ++i)
    rows_[i].Text = ReplaceIgnoringCase(rows_[i].Text, "%%%no", std::to_string(i + 1));
}

// Any out-of-range index, such as -1 or RowCount(), becomes -1, so RowFile is only ever reached
// with a valid row.
void TQuickLoadForm::SelectRow(int32_t row) { selected_ = row >= 0 && row < RowCount() ? row : -1; }

bool TQuickLoadForm::OkEnabled() const { return selected_ >= 0 && !RowFile(selected_).empty(); }

bool TQuickLoadForm::Ok() {
  if (!OkEnabled()) return false;
  chosen_ = RowFile(selected_);
  return true;
}

std::string RunQuickLoadForm() {
  TQuickLoadForm form;
  const int result = RunForm(form, "quick load", TQuickLoadForm::kCancel, ShowQuickLoadView);
  return result == TQuickLoadForm::kOk ? form.ChosenName() : std::string();
}

} // namespace vel
