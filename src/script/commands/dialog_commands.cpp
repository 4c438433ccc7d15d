/*
 * Runs script commands of three kinds: the owner script's text dialog (i, t, c, p, l, e), modal
 * dialogs (o and s file choosers, colour, message or question, text input, memo list, font) and
 * the clipboard. Each Do function returns false for a code missing from its word table; otherwise
 * it evaluates argument items from 1 on, as text or as integers, and most commands run a form
 * through RunForm. Most then clear the results and write the answer into result slot 0. Memo lists
 * and the clipboard meet through FindList, JoinedLines and SplitLines, and the font dialog gets
 * the reloader that SetScriptFontReloader stored.
 */
#include "base/data_access.h"
#include "base/font_settings.h"
#include "base/message_dialog.h"
#include "base/sjis_text.h"
#include "imaging/image/argb_image.h"
#include "objects/dialogs/dialog_views.h"
#include "objects/dialogs/file_chooser.h"
#include "objects/dialogs/font_dialog.h"
#include "objects/dialogs/script_forms.h"
#include "objects/text_objects.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/native_forms.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"
#include "script/commands/game_files.h"

#include <cstdio>

namespace vel {
namespace {

// A caption argument that is empty means the application title.
std::string CaptionOr(std::string caption) {
  // An empty caption becomes "%%%app" first, so it turns wholly into the title; otherwise every
  // "%%%app" inside it is replaced in any letter case, so "Save - %%%APP" becomes "Save - " plus
  // the title.
  return ReplaceIgnoringCase(caption.empty() ? std::string_view("%%%app") : std::string_view(caption), "%%%app",
                             ApplicationTitle());
}

TVelObjectDataStringList* FindList(TVelScript& script, const std::string& name) {
  // Null both when no object has that name and when the object found is not a string list; every
  // caller then skips its list work.
  return dynamic_cast<TVelObjectDataStringList*>(script.OwnerObjects().Find(name));
}

// The lines as one text, each followed by a line break.
std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets a break too, so {"a", "b"} becomes "a\r\nb\r\n", and an empty list gives an
  // empty text.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A text split at CR, LF and CR LF; a break at the very end makes no empty line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.emplace_back(text.substr(start, end - start));
    // CR LF counts as one break: "a\r\nb" gives "a" and "b", while "a\n\nb" gives "a", "", "b". An
    // empty text gives no lines, and "a\r\nb\r\n" from JoinedLines splits back to the same two
    // lines.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

// The one-button message box of "d": the button reads exactly what the script
// gave, an empty text too.
void ShowMessageBox(std::string_view caption, std::string_view message, std::string_view button) {
  // An empty message shows nothing at all.
  if (message.empty()) return;
  TDialogForm form;
  form.caption = CaptionOr(std::string(caption));
  // Each "%%%n" in the message, in any letter case, becomes a line break.
  form.message = ReplaceIgnoringCase(message, "%%%n", "\r\n");
  form.buttons = {{std::string(button), 312, 1}};
  RunDialog(form);
}

std::function<void()>& FontReloader() {
  // The static lives for the whole program and stays empty until SetScriptFontReloader sets it;
  // the f command hands it to the font dialog model.
  static std::function<void()> reload; // main thread only
  return reload;
}

} // namespace

void SetScriptFontReloader(std::function<void()> reload) { FontReloader() = std::move(reload); }

constexpr std::string_view kDialogWords[] = {"i", "t", "c", "p", "l", "e"};

TCommandWords DialogCommandWords() { return kDialogWords; }

// The dialog belongs to the owner script, so settings made by i, t, c, p and l persist between
// commands until e runs it.
bool DoDialogCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kDialogWords, code)) return false;
  TVelTextDialog& dialog = script.OwnerScript().TextDialog();
  const auto text = [&](size_t n) { return EvalText(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("i"):
    dialog.Reset();
    return true;
  case CommandCodeOf("t"):
    dialog.SetCaption(text(1));
    return true;
  case CommandCodeOf("c"):
    dialog.SetPrompt(text(1));
    return true;
  case CommandCodeOf("p"):
    dialog.SetText(text(1));
    return true;
  case CommandCodeOf("l"):
    dialog.SetMaxLength(EvalInt(script, ArgumentItem(arguments, 1)));
    return true;
  case CommandCodeOf("e"): {
    // The typed text goes to result string 0 only on confirmation; on cancel it is empty, and
    // result int 0 is 0. PauseLines stops the script's lines after the modal dialog.
    const bool confirmed = dialog.Execute();
    ClearResults(script);
    SetResultInt(script, 0, confirmed ? 1 : 0);
    SetResultStr(script, 0, confirmed ? dialog.Text() : std::string());
    script.PauseLines();
    return true;
  }
  default:
    return false;
  }
}

constexpr std::string_view kDialogsWords[] = {"o", "s", "c", "d", "t", "sl", "f"};

TCommandWords DialogsCommandWords() { return kDialogsWords; }

bool DoDialogsCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kDialogsWords, code)) return false;
  const auto text = [&](size_t n) { return EvalText(script, ArgumentItem(arguments, n)); };
  const auto integer = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("o"):
  case CommandCodeOf("s"): {
    TFileChooserModel model;
    model.save = code == CommandCodeOf("s");
    // Items: 1 file name, 2 title, 3 folder, 4 default extension, 5 filter text that
    // ParseFileFilter splits.
    model.file = text(1);
    model.title = text(2);
    model.folder = text(3);
    model.defaultExtension = text(4);
    model.filters = ParseFileFilter(text(5));
    const int result = RunForm(model, model.save ? "save file chooser" : "open file chooser", 0, ShowFileChooserView);
    // Only a confirmed open, and only while the script has a chosen-files record, remembers the
    // file; result string 0 gets whatever file the model holds, on cancel too.
    if (result == 1 && !model.save && script.ChosenFiles()) script.ChosenFiles()->Remember(model.file);
    ClearResults(script);
    SetResultInt(script, 0, result == 1 ? 1 : 0);
    SetResultStr(script, 0, model.file);
    return true;
  }
  case CommandCodeOf("c"): {
    // Only the low 24 bits of item 1 are kept. Result int 1 and string 0 hold the colour the model
    // ends with even on cancel, the string as "$" and six lowercase hex digits, so 0x00FF80 reads
    // "$00ff80".
    TColourModel model{static_cast<uint32_t>(integer(1)) & 0xFFFFFF};
    const int result = RunForm(model, "colour chooser", 0, ShowColourView);
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%.6x", static_cast<unsigned>(model.colour));
    ClearResults(script);
    SetResultInt(script, 0, result == 1 ? 1 : 0);
    SetResultInt(script, 1, static_cast<int32_t>(model.colour));
    SetResultStr(script, 0, hex);
    return true;
  }
  case CommandCodeOf("d"): {
    // Items: 1 message, 2 caption, 3 first button, 4 second button. A non-empty item 4 asks a
    // two-button question and answers AskYesNo's value; without it a one-button box shows and the
    // answer is always 1.
    const std::string button2 = text(4);
    int32_t answer = 1;
    if (!button2.empty())
      answer = AskYesNo(CaptionOr(text(2)), text(1), text(3), button2);
    else
      ShowMessageBox(text(2), text(1), text(3));
    AnswerInts(script, {answer});
    return true;
  }
  case CommandCodeOf("t"): {
    TSimpleInputModel model;
    // Item 1 is the starting text, converted from Shift JIS; text that does not convert starts the
    // field empty.
    model.typedUtf8 = SjisToUtf8(text(1)).value_or(std::string());
    model.caption = CaptionOr(text(2));
    if (const std::string label = text(3); !label.empty()) model.label = label;
    const std::string button2 = text(5);
    // With item 5 both buttons show (item 4 OK, item 5 cancel); without it only one button shows,
    // carrying item 4's text, and result int 0 is then 1 whatever the user does.
    if (!button2.empty()) {
      model.okText = text(4);
      model.cancelText = button2;
    } else {
      model.okShown = false;
      model.cancelText = text(4);
    }
    RunForm(model, "text input form", 0, ShowSimpleInputView);
    ClearResults(script);
    SetResultInt(script, 0, button2.empty() || model.Confirmed() ? 1 : 0);
    SetResultStr(script, 0, model.Text());
    return true;
  }
  case CommandCodeOf("sl"): {
    // Item 1 names a string list; with no such list the memo starts empty and nothing is written
    // back.
    TVelObjectDataStringList* list = FindList(script, text(1));
    TMemoModel model;
    if (list) model.SetLines(list->Lines());
    model.caption = CaptionOr(text(2));
    if (const std::string label = text(3); !label.empty()) model.label = label;
    model.okText = text(4);
    model.copyText = text(5);
    model.cancelText = text(6);
    // An empty text in items 4 to 6 hides that button; item 7 must be exactly 1 for editing, and
    // items 8 and 9 go to RequestSize.
    model.okShown = !model.okText.empty();
    model.copyShown = !model.copyText.empty();
    model.cancelShown = !model.cancelText.empty();
    model.editable = integer(7) == 1;
    model.RequestSize(integer(8), integer(9));
    const int result = RunForm(model, "memo window", 0, ShowMemoView);
    const bool confirmed = result == 1 && model.Confirmed();
    // Lines go back into the list only when the form returned 1, the model confirms, it was
    // editable and the list exists.
    if (confirmed && model.editable && list) model.Lines(list->Lines());
    AnswerInts(script, {confirmed ? 1 : 0});
    return true;
  }
  case CommandCodeOf("f"): {
    TFontDialogModel model(SystemConfig, FontReloader());
    model.Setup(integer(1), text(5), integer(6), integer(7));
    model.caption = CaptionOr(text(2));
    if (const std::string label = text(3); !label.empty()) model.nameLabel = label;
    if (const std::string label = text(4); !label.empty()) model.qualityLabel = label;
    const int result = RunForm(model, "font dialog", 0, ShowFontView);
    // Any result but 1 calls Cancel on the model before answering 0.
    if (result != 1) model.Cancel();
    AnswerInts(script, {result == 1 ? 1 : 0});
    return true;
  }
  default:
    return false;
  }
}

constexpr std::string_view kClipboardWords[] = {"ct", "pt", "gt", "cl", "pl", "cb", "ci"};

TCommandWords ClipboardCommandWords() { return kClipboardWords; }

// ct puts item 1 on the clipboard, pt answers its text (empty when none), gt answers its content
// kind as an integer, cl and pl move a string list's lines to and from it, cb puts a picture file
// on it, and ci is accepted with no effect.
bool DoClipboardCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kClipboardWords, code)) return false;
  TClipboard& clipboard = ScriptClipboard();
  const auto text = [&](size_t n) { return EvalText(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("ct"):
    clipboard.SetText(text(1));
    return true;
  case CommandCodeOf("pt"):
    ClearResults(script);
    SetResultStr(script, 0, clipboard.Text().value_or(std::string()));
    return true;
  case CommandCodeOf("gt"):
    AnswerInts(script, {static_cast<int32_t>(clipboard.Content())});
    return true;
  case CommandCodeOf("cl"):
    if (TVelObjectDataStringList* list = FindList(script, text(1))) clipboard.SetText(JoinedLines(list->Lines()));
    return true;
  case CommandCodeOf("pl"):
    if (TVelObjectDataStringList* list = FindList(script, text(1)))
      if (const std::optional<std::string> held = clipboard.Text()) list->Lines() = SplitLines(*held);
    return true;
  case CommandCodeOf("cb"): {
    const std::string name = SearchedFile(script, ArgumentItem(arguments, 1));
    // The file is opened only when its searched name stays inside the folder; a refused name, an
    // unopened stream, a failed load or an image without a pixel store all leave the clipboard
    // unchanged.
    const auto stream = StaysInsideFolder(name) ? OpenDataStreamLogged(name) : nullptr;
    TARGB8888 image;
    if (!stream || !image.LoadFromStream(stream.get(), name) || !image.Store()) return true;
    const TPixelStore& store = *image.Store();
    clipboard.SetPicture(TClipboardPicture{store.width, store.height, store.pixels});
    return true;
  }
  case CommandCodeOf("ci"):
    return true;
  default:
    return false;
  }
}

} // namespace vel
