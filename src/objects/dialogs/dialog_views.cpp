/*
 * Builds the GTK windows for the program's modal dialogs, each driven by a model. A view places
 * fixed-size widgets at absolute positions in a GtkLayout and fills them from the model. Its
 * handlers copy the widgets' contents back into the model, ask the model to confirm, and end the
 * run with EndModal: 1 on acceptance, 0 otherwise. Each view returns what RunModal gives back. A
 * non-empty refusal from the model is shown in a message dialog and leaves the window open.
 * Colours and files use GTK's own chooser dialogs, whose response callbacks read the answer before
 * the run ends.
 */
#include "objects/dialogs/dialog_views.h"

#include "base/message_dialog.h"
#include "imaging/image/argb_image.h"
#include "objects/dialogs/file_chooser.h"
#include "objects/dialogs/font_dialog.h"
#include "objects/dialogs/script_forms.h"
#include "objects/dialogs/text_dialog.h"
#include "platform/gtk_form.h"
#include "platform/sjis.h"

#include <functional>
#include <memory>
#include <string>

namespace vel {
namespace {

// A handler that lives as long as its widget.
using THandler = std::function<void()>;

// data is the heap THandler made by Connect.
void OnHandler(GtkWidget*, gpointer data) { (*static_cast<THandler*>(data))(); }

void Connect(GtkWidget* widget, const char* signal, THandler handler) {
  // The handler is moved to the heap and handed to GLib with a destroy notify. The notify deletes
  // it when the connection goes, so the captured values live exactly as long as the connection.
  auto* owned = new THandler(std::move(handler));
  g_signal_connect_data(widget, signal, G_CALLBACK(OnHandler), owned,
                        [](gpointer data, GClosure*) { delete static_cast<THandler*>(data); }, GConnectFlags{});
}

// area is an out-parameter: the layout that takes every widget, whose size request fixes the
// client size.
GtkWidget* NewWindow(std::string_view caption, int width, int height, GtkWidget*& area) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Captions come in the program's text encoding and pass through ToUtf8 for GTK.
  gtk_window_set_title(GTK_WINDOW(window), ToUtf8(caption).c_str());
  SetStyle(window, "ＭＳ Ｐゴシック", 12);
  area = gtk_layout_new(nullptr, nullptr);
  gtk_widget_set_size_request(area, width, height);
  gtk_container_add(GTK_CONTAINER(window), area);
  return window;
}

// Returns the widget, so it can be created, placed and kept in one expression. A null name keeps
// GTK's default name.
GtkWidget* Put(GtkWidget* area, GtkWidget* widget, const char* name, int x, int y, int w, int h) {
  if (name) gtk_widget_set_name(widget, name);
  gtk_widget_set_size_request(widget, w, h);
  gtk_layout_put(GTK_LAYOUT(area), widget, x, y);
  return widget;
}

GtkWidget* NewButton(std::string_view sjis) {
  GtkWidget* button = gtk_button_new_with_label(ToUtf8(sjis).c_str());
  // The extra rules remove the minimum height and vertical padding, so labels fit the 25–27 pixel
  // buttons.
  SetStyle(button, "ＭＳ Ｐゴシック", 12, "min-height: 0; padding-top: 0; padding-bottom: 0; ");
  return button;
}

GtkWidget* NewLabel(std::string_view sjis) {
  GtkWidget* label = gtk_label_new(ToUtf8(sjis).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  // Labels are left-aligned and wrap within the width that Put gives them.
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  return label;
}

// The text belongs to the entry, so it is copied into the returned string.
std::string EntryText(GtkWidget* entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }

std::string TextViewText(GtkWidget* view) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  // The returned text is newly allocated: it is copied, then freed with g_free.
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  std::string out = text;
  g_free(text);
  return out;
}

void Refuse(std::string_view caption, const std::string& message) { ShowMessageDialog(caption, message, ""); }

void FillPreview(GtkWidget* image, const TFontDialogModel& model) {
  TARGB8888 preview;
  model.DrawPreview(preview);
  const TPixelStore* store = preview.Store();
  // Without pixels the image keeps whatever it showed before.
  if (!store) return;
  // No alpha channel and three bytes per pixel. Rows are addressed by the pixbuf's rowstride,
  // which may exceed width * 3.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, store->width, store->height);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* bytes = gdk_pixbuf_get_pixels(pixbuf);
  for (int32_t y = 0; y < store->height; ++y)
    for (int32_t x = 0; x < store->width; ++x) {
      const uint32_t argb = store->Row(y)[x];
      guchar* p = bytes + size_t(y) * size_t(stride) + size_t(x) * 3;
      // The alpha byte is dropped. Example: 0xFF336699 becomes red 0x33, green 0x66 and blue 0x99.
      p[0] = guchar(argb >> 16);
      p[1] = guchar(argb >> 8);
      p[2] = guchar(argb);
    }
  gtk_image_set_from_pixbuf(GTK_IMAGE(image), pixbuf);
  g_object_unref(pixbuf);
}

GdkRGBA RgbaOf(uint32_t bbggrr) {
  // Colours are held as 0x00BBGGRR with red in the low byte: 0x0000FF becomes red 1.0, green 0 and
  // blue 0.
  return GdkRGBA{(bbggrr & 0xFF) / 255.0, ((bbggrr >> 8) & 0xFF) / 255.0, ((bbggrr >> 16) & 0xFF) / 255.0, 1.0};
}

uint32_t BbggrrOf(const GdkRGBA& rgba) {
  // Rounds to the nearest step: 0.5 gives 127.5 + 0.5, stored as 128.
  const auto channel = [](double v) { return uint32_t(v * 255.0 + 0.5) & 0xFF; };
  return channel(rgba.blue) << 16 | channel(rgba.green) << 8 | channel(rgba.red);
}

// What a colour chooser answered, read before RunModal destroys it.
struct TColourAnswer {
  // Lives in ChooseColour's frame, which lasts through the modal run, so the response callback can
  // write into it.
  GdkRGBA rgba{};
};

void OnColourResponse(GtkDialog* dialog, gint response, gpointer data) {
  // Only OK copies the chosen colour. Every other response, including closing the window, ends the
  // run with 0.
  if (response == GTK_RESPONSE_OK)
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &static_cast<TColourAnswer*>(data)->rgba);
  EndModal(GTK_WINDOW(dialog), response == GTK_RESPONSE_OK ? 1 : 0);
}

// Runs a GTK colour chooser modally over the game window; nothing when cancelled.
std::optional<uint32_t> ChooseColour(GtkWindow* parent, uint32_t bbggrr) {
  // parent may be null, as in ShowColourView.
  GtkWidget* chooser = gtk_color_chooser_dialog_new(nullptr, parent);
  // Alpha is turned off because the answer keeps only three colour bytes.
  gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(chooser), FALSE);
  TColourAnswer answer{RgbaOf(bbggrr)};
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &answer.rgba);
  g_signal_connect(chooser, "response", G_CALLBACK(OnColourResponse), &answer);
  if (RunModal(GTK_WINDOW(chooser), 0) != 1) return std::nullopt;
  return BbggrrOf(answer.rgba);
}

void OnFileResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* model = static_cast<TFileChooserModel*>(data);
  if (response != GTK_RESPONSE_ACCEPT) {
    EndModal(GTK_WINDOW(dialog), 0);
    return;
  }
  gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
  // A missing filename reaches Choose as empty text. A refusal leaves the chooser open so another
  // file can be picked.
  const std::string refusal = model->Choose(name ? name : "");
  g_free(name);
  if (refusal.empty())
    EndModal(GTK_WINDOW(dialog), 1);
  else
    Refuse(model->title, refusal);
}

gboolean OnTextInputDelete(GtkWidget* window, GdkEvent*, gpointer edit) {
  // The model pointer was attached to the window by ShowTextInputView. edit arrives as the
  // signal's user data.
  auto* model = static_cast<TTextInputModel*>(g_object_get_data(G_OBJECT(window), "vel-model"));
  model->Type(EntryText(static_cast<GtkWidget*>(edit)));
  return FALSE; // the modal run closes the window
}

} // namespace

int ShowTextInputView(TTextInputModel& model) {
  GtkWidget* area = nullptr;
  // This caption is a placeholder: it is replaced by the model's caption below, once the widgets
  // exist.
  GtkWidget* window = NewWindow(Sjis("テキスト入力"), 553, 243, area);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* box = gtk_frame_new(ToUtf8(Sjis("文字を入力してください")).c_str());
  Put(area, box, "box", 8, 8, 537, 190);
  Put(area, NewLabel(model.Prompt()), "prompt", 24, 32, 505, 20);
  GtkWidget* edit = Put(area, gtk_entry_new(), "edit", 24, 58, 505, 24);
  gtk_entry_set_text(GTK_ENTRY(edit), model.Typed().c_str());
  Put(area, NewLabel(model.LimitLabel()), "limit", 24, 90, 505, 20);
  Put(area, NewLabel(Sjis("[注意] 外字、制御文字、以下の文字は使用できません。")), "notice", 24, 126, 505, 20);
  Put(area, NewLabel(TTextInputModel::ForbiddenList()), "forbidden", 40, 150, 489, 20);
  GtkWidget* ok = Put(area, NewButton("OK"), "ok", 352, 206, 89, 27);
  GtkWidget* cancel = Put(area, NewButton("Cancel"), "cancel", 456, 206, 89, 27);
  const std::string caption = model.Caption();
  // The caption is copied into the closure. model is held by reference.
  Connect(ok, "clicked", [&model, edit, window, caption] {
    // The typed text reaches the model before Confirm, so it is kept even when the input is
    // refused.
    model.Type(EntryText(edit));
    const std::string refusal = model.Confirm();
    if (refusal.empty())
      EndModal(GTK_WINDOW(window), 1);
    else
      Refuse(caption, refusal);
  });
  Connect(cancel, "clicked", [&model, edit, window] {
    // Cancel also stores what was typed before ending with 0.
    model.Type(EntryText(edit));
    EndModal(GTK_WINDOW(window), 0);
  });
  // Enter in the edit field is OK, so a name is typed and confirmed from the keyboard.
  Connect(edit, "activate", [ok] { gtk_button_clicked(GTK_BUTTON(ok)); });
  gtk_window_set_title(GTK_WINDOW(window), ToUtf8(model.Caption()).c_str());
  gtk_frame_set_label(GTK_FRAME(box), ToUtf8(model.Caption()).c_str());
  gtk_widget_show_all(area);
  gtk_widget_grab_focus(edit);
  // Closing by the close box keeps what was typed, as Cancel does.
  g_object_set_data(G_OBJECT(window), "vel-model", &model);
  g_signal_connect(window, "delete-event", G_CALLBACK(OnTextInputDelete), edit);
  return RunModal(GTK_WINDOW(window), 0);
}

int ShowSimpleInputView(TSimpleInputModel& model) {
  GtkWidget* area = nullptr;
  GtkWidget* window = NewWindow(model.caption, 400, 120, area);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  Put(area, gtk_frame_new(ToUtf8(model.label).c_str()), "box", 8, 8, 384, 64);
  GtkWidget* edit = Put(area, gtk_entry_new(), "edit", 20, 32, 360, 24);
  gtk_entry_set_text(GTK_ENTRY(edit), model.typedUtf8.c_str());
  GtkWidget* ok = Put(area, NewButton(model.okText), "ok", 208, 84, 89, 27);
  GtkWidget* cancel = Put(area, NewButton(model.cancelText), "cancel", 303, 84, 89, 27);
  // OK and Cancel share one path through Press. A button that passes also ends with 1 or 0 by
  // Confirmed, not by which button was pressed.
  const auto press = [&model, edit, window](bool okButton) {
    model.typedUtf8 = EntryText(edit);
    const std::string refusal = model.Press(okButton);
    if (refusal.empty())
      EndModal(GTK_WINDOW(window), model.Confirmed() ? 1 : 0);
    else
      Refuse(model.caption, refusal);
  };
  Connect(ok, "clicked", [press] { press(true); });
  Connect(cancel, "clicked", [press] { press(false); });
  // Enter in the edit field is OK (with one button, the button that is shown).
  Connect(edit, "activate", [press, &model] { press(model.okShown); });
  gtk_widget_show_all(area);
  // Hiding comes after gtk_widget_show_all, which would otherwise show the button again.
  if (!model.okShown) gtk_widget_hide(ok);
  gtk_widget_grab_focus(edit);
  return RunModal(GTK_WINDOW(window), 0);
}

int ShowMemoView(TMemoModel& model) {
  // The model's layout gives the window size, the frame size and the button row's positions.
  const TMemoLayout layout = model.Layout();
  GtkWidget* area = nullptr;
  GtkWidget* window = NewWindow(model.caption, layout.width, layout.height, area);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  Put(area, gtk_frame_new(ToUtf8(model.label).c_str()), "box", 8, 8, layout.boxWidth, layout.boxHeight);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  // The scroller sits 10 pixels inside the frame's left edge and 20 below its top, 20 narrower and
  // 30 shorter. With a frame at 8, 8 it starts at 18, 28.
  Put(area, scroller, nullptr, 18, 28, layout.boxWidth - 20, layout.boxHeight - 30);
  GtkWidget* memo = gtk_text_view_new();
  gtk_widget_set_name(memo, "memo");
  gtk_container_add(GTK_CONTAINER(scroller), memo);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(memo)), model.typedUtf8.c_str(), -1);
  gtk_text_view_set_editable(GTK_TEXT_VIEW(memo), model.editable);
  // Read-only memos wear the button face, editable ones the window colour.
  SetStyle(memo, "ＭＳ ゴシック", 13, model.editable ? "" : "background-color: @theme_bg_color; ");
  GtkWidget* copy = Put(area, NewButton(model.copyText), "copy", layout.copyLeft, layout.buttonTop, 136, 25);
  GtkWidget* ok = Put(area, NewButton(model.okText), "ok", layout.okLeft, layout.buttonTop, 136, 25);
  GtkWidget* cancel = Put(area, NewButton(model.cancelText), "cancel", layout.cancelLeft, layout.buttonTop, 126, 25);
  Connect(copy, "clicked", [&model, memo] {
    // The current text is read first, so Copy sees any edits.
    model.typedUtf8 = TextViewText(memo);
    model.Copy();
  });
  Connect(ok, "clicked", [&model, memo, window] {
    model.typedUtf8 = TextViewText(memo);
    const std::string refusal = model.Confirm();
    if (refusal.empty())
      EndModal(GTK_WINDOW(window), 1);
    else
      Refuse(model.caption, refusal);
  });
  // Cancel leaves model.typedUtf8 as it was, unlike Copy and OK.
  Connect(cancel, "clicked", [window] { EndModal(GTK_WINDOW(window), 0); });
  gtk_widget_show_all(area);
  if (!model.copyShown) gtk_widget_hide(copy);
  if (!model.okShown) gtk_widget_hide(ok);
  if (!model.cancelShown) gtk_widget_hide(cancel);
  return RunModal(GTK_WINDOW(window), 0);
}

int ShowFontView(TFontDialogModel& model) {
  GtkWidget* area = nullptr;
  GtkWidget* window = NewWindow(model.caption, 416, 300, area);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  // While the controls are being filled their handlers do nothing.
  auto refreshing = std::make_shared<bool>(true);

  Put(area, NewLabel(model.nameLabel), "name-label", 8, 8, 200, 18);
  GtkWidget* names = Put(area, gtk_combo_box_text_new(), "name", 8, 28, 240, 26);
  // Stays -1, leaving no entry chosen, when the set name is not among the choices.
  int selected = -1;
  for (size_t i = 0; i < model.Choices().size(); ++i) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(names), ToUtf8(model.Choices()[i].name).c_str());
    if (model.Choices()[i].name == model.Setting().Name) selected = int(i);
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(names), selected);
  Put(area, NewLabel(model.qualityLabel), "quality-label", 264, 8, 140, 18);
  GtkWidget* quality = Put(area, gtk_combo_box_text_new(), "quality", 264, 28, 144, 26);
  for (const char* level : {"なし", "標準", "高品質"}) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(quality), level);
  // The three quality entries are indexed 0 to 2, and the setting's AA value picks one directly.
  gtk_combo_box_set_active(GTK_COMBO_BOX(quality), model.Setting().AA);

  struct TStyleBox {
    const char* name;
    const char* text;
    int32_t bit;
  };
  // Each box owns one bit of the style value: 1, 2 and 4.
  const TStyleBox styles[] = {{"bold", "太字", 1}, {"shadow", "影をつける", 2}, {"outline", "縁をつける", 4}};
  GtkWidget* preview = Put(area, gtk_image_new(), "preview", 8, 160, TFontDialogModel::kPreviewWidth,
                           TFontDialogModel::kPreviewHeight);
  const auto redraw = [preview, &model] { FillPreview(preview, model); };
  int left = 8;
  for (const TStyleBox& style : styles) {
    GtkWidget* check = Put(area, gtk_check_button_new_with_label(style.text), style.name, left, 64, 100, 24);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), (model.Setting().Style & style.bit) != 0);
    const int32_t bit = style.bit;
    Connect(check, "toggled", [check, bit, refreshing, &model, redraw] {
      if (*refreshing) return;
      model.SetStyleBit(bit, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)));
      redraw();
    });
    // Boxes are 110 pixels apart, at 8, 118 and 228.
    left += 110;
  }
  GtkWidget* colour = Put(area, NewButton(Sjis("色変更")), "colour", 338, 64, 70, 25);
  Connect(colour, "clicked", [window, &model, redraw] {
    // The chooser opens over this window and starts at the model's colour. Cancelling leaves the
    // model unchanged.
    if (const auto chosen = ChooseColour(GTK_WINDOW(window), model.ChooserColour())) {
      model.SetChooserColour(*chosen);
      redraw();
    }
  });
  Connect(names, "changed", [names, refreshing, &model, redraw] {
    const int index = gtk_combo_box_get_active(GTK_COMBO_BOX(names));
    // A negative index or one past the choices is ignored, as are changes made during setup.
    if (*refreshing || index < 0 || size_t(index) >= model.Choices().size()) return;
    model.SetName(model.Choices()[size_t(index)].name);
    redraw();
  });
  Connect(quality, "changed", [quality, refreshing, &model, redraw] {
    const int index = gtk_combo_box_get_active(GTK_COMBO_BOX(quality));
    if (*refreshing || index < 0) return;
    model.SetQuality(index);
    redraw();
  });
  Put(area, NewLabel(Sjis("プレビュー")), "preview-label", 8, 138, 200, 18);
  GtkWidget* ok = Put(area, NewButton(Sjis("設定")), "ok", 224, 236, 89, 27);
  GtkWidget* cancel = Put(area, NewButton(Sjis("キャンセル")), "cancel", 319, 236, 89, 27);
  // The handlers have already written each change into the model. OK and Cancel only choose the
  // return value.
  Connect(ok, "clicked", [window] { EndModal(GTK_WINDOW(window), 1); });
  Connect(cancel, "clicked", [window] { EndModal(GTK_WINDOW(window), 0); });
  // The preview is drawn once before the flag drops, because the setup itself drew nothing.
  redraw();
  *refreshing = false;
  gtk_widget_show_all(area);
  return RunModal(GTK_WINDOW(window), 0);
}

int ShowFileChooserView(TFileChooserModel& model) {
  const GtkFileChooserAction action = model.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
  // An empty title becomes null, so GTK supplies its default title.
  const std::string title = model.title.empty() ? std::string() : ToUtf8(model.title);
  GtkWidget* chooser = gtk_file_chooser_dialog_new(title.empty() ? nullptr : title.c_str(), nullptr, action,
                                                   "_Cancel", GTK_RESPONSE_CANCEL,
                                                   model.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  // Confirmation of overwriting applies to saving only.
  gtk_file_chooser_set_do_overwrite_confirmation(files, model.save);
  gtk_file_chooser_set_local_only(files, TRUE);
  if (!model.folder.empty()) gtk_file_chooser_set_current_folder(files, ToUtf8(model.folder).c_str());
  if (!model.file.empty()) {
    // When saving, the file is offered as the name to type over. When opening, it is selected as
    // an existing file.
    if (model.save)
      gtk_file_chooser_set_current_name(files, ToUtf8(model.file).c_str());
    else
      gtk_file_chooser_set_filename(files, ToUtf8(model.file).c_str());
  }
  for (const TFileFilter& spec : model.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, spec.name.c_str());
    for (const std::string& pattern : spec.patterns)
      gtk_file_filter_add_pattern(filter, CaseInsensitivePattern(pattern).c_str());
    gtk_file_chooser_add_filter(files, filter);
  }
  // OnFileResponse ends the run with 0 on any response but accept. On accept it ends with 1 only
  // once the model takes the file.
  g_signal_connect(chooser, "response", G_CALLBACK(OnFileResponse), &model);
  return RunModal(GTK_WINDOW(chooser), 0);
}

int ShowColourView(TColourModel& model) {
  // No parent window here. A cancelled chooser leaves model.colour unchanged and the view returns
  // 0.
  const std::optional<uint32_t> chosen = ChooseColour(nullptr, model.colour);
  if (!chosen) return 0;
  model.colour = *chosen;
  return 1;
}

} // namespace vel
