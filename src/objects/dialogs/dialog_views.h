#pragma once

namespace vel {

class TTextInputModel;
class TSimpleInputModel;
class TMemoModel;
class TFontDialogModel;
class TFileChooserModel;
struct TColourModel;

// The GTK views of the script forms: each shows its model modally and
// forwards the player's changes; the answer is 1 when confirmed, else 0.
// Their buttons and fields carry widget names ("ok", "cancel", "copy", "edit",
// "memo", "bold", "preview", ...) so that tests can find them.
int ShowTextInputView(TTextInputModel& model);
int ShowSimpleInputView(TSimpleInputModel& model);
int ShowMemoView(TMemoModel& model);
int ShowFontView(TFontDialogModel& model);
int ShowFileChooserView(TFileChooserModel& model);
int ShowColourView(TColourModel& model);

} // namespace vel
