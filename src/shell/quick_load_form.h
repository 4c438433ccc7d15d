#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

// The quick load list: every quick slot as a row, newest save first, from the
// templates of "System\QuickSaveLoad\Layout.dat". Only a row whose slot reads
// can be chosen. All of the form's rules; the GTK view only shows them.
class TQuickLoadForm {
public:
  static constexpr int kOk = 1;
  static constexpr int kCancel = 0;

  // Reads the layout and the slots' headers. Without the layout file the list is empty.
  TQuickLoadForm();

  const std::string& Caption() const { return caption_; }
  const std::string& OkCaption() const { return okCaption_; }
  const std::string& CancelCaption() const { return cancelCaption_; }
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  const std::string& RowText(int32_t row) const { return rows_[static_cast<size_t>(row)].Text; }
  // The bare save file name of a row; empty for an empty or unreadable slot.
  const std::string& RowFile(int32_t row) const { return rows_[static_cast<size_t>(row)].File; }

  // The player selected a row; a row outside the list (-1: a press outside
  // every row) clears the selection.
  void SelectRow(int32_t row);
  int32_t SelectedRow() const { return selected_; }
  // Exactly when the selected row has a file.
  bool OkEnabled() const;
  // OK or a double click: true when the selected row's file became the
  // chosen name (the form closes).
  bool Ok();
  const std::string& ChosenName() const { return chosen_; }

private:
  struct TRow {
    std::string File;
    std::string Text;
    double Date = 0;
  };

  std::string caption_;
  std::string okCaption_;
  std::string cancelCaption_;
  std::vector<TRow> rows_;
  int32_t selected_ = -1;
  std::string chosen_;
};

// Shows the quick load list modally (the GTK view, or the scripted stand-in of
// TQuickLoadForm) and answers the chosen save file name; empty when none.
std::string RunQuickLoadForm();

// The GTK view: a list with OK and Cancel, a double click is OK. kOk or kCancel.
int ShowQuickLoadView(TQuickLoadForm& form);

} // namespace vel
