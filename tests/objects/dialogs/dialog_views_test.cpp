/*
 * Drives each dialog view on a real GTK display. The fixture arms a 50 ms timer before RunForm
 * opens the view. The timer waits until a modal window has been drawn, saves a picture of it and
 * hands it to the test's action, which types, ticks or clicks widgets found by name. After RunForm
 * returns, each test checks its result (1 when confirmed, 0 when closed here), the model's values
 * and how often the after-close hook fired. Tests are skipped without a display, and a ten-second
 * watcher can close a window that a simulated key left open.
 */
#include "objects/dialogs/dialog_views.h"

#include "objects/dialogs/file_chooser.h"
#include "objects/dialogs/font_dialog.h"
#include "objects/dialogs/script_forms.h"
#include "objects/dialogs/text_dialog.h"
#include "objects/fake_text_slots.h"
#include "platform/gtk_form.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"
#include "support/gtk_keys.h"
#include "support/gtk_shown.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vel {
namespace {

namespace fs = std::filesystem;

// Depth-first search for the widget with the given name, checking the root itself first; answers
// null when nothing in the tree matches. gtk_container_forall also visits a container's internal
// children, so widgets a container builds for itself are searched too.
GtkWidget* FindNamed(GtkWidget* root, const char* name) {
  if (g_strcmp0(gtk_widget_get_name(root), name) == 0) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  // Carries the wanted name in and the first match out through the callback's data pointer, since
  // a captureless lambda is what converts to the plain function pointer forall needs.
  struct TSearch {
    const char* name;
    GtkWidget* found;
  } search{name, nullptr};
  gtk_container_forall(
      GTK_CONTAINER(root),
      [](GtkWidget* child, gpointer data) {
        auto* s = static_cast<TSearch*>(data);
        // Once a match is found, forall still visits later siblings but they are no longer
        // searched.
        if (!s->found) s->found = FindNamed(child, s->name);
      },
      &search);
  return search.found;
}

// The views under a display: each window is opened by the shared runner, a
// picture of it is kept in the build folder (dialog_screens), and then the
// test acts on it as a player would; the runner's after-close hook runs once.
class DialogViews : public testing::Test {
protected:
  void SetUp() override {
    if (!NativeFormsShown()) GTEST_SKIP() << "no display";
    // The after-close hook counts into closed_, so a test can check the runner closed its window
    // exactly once.
    SetFormHooks(nullptr, [this] { ++closed_; });
  }
  // Clears both hooks so no hook outlives this fixture, whose closed_ the lambda refers to.
  void TearDown() override { SetFormHooks(nullptr, nullptr); }

  // Once a modal window is shown and drawn, saves its picture as `shot` and
  // calls `act` with it.
  void WhenShown(std::string shot, std::function<void(GtkWindow*)> act) {
    // Kept on the fixture because Poll is a static timer callback that reaches them only through
    // the this pointer.
    shot_ = std::move(shot);
    act_ = std::move(act);
    // The timer is armed before RunForm and fires only while a GLib main loop iterates, so Poll
    // reaches the window during RunForm.
    g_timeout_add(50, &DialogViews::Poll, this);
  }

  static gboolean Poll(gpointer data) {
    auto* self = static_cast<DialogViews*>(data);
    GtkWidget* drawn = test::DrawnModalWindow();
    // Keeps polling every 50 ms until a modal window has been drawn, so the picture is taken of a
    // painted window.
    if (!drawn) return G_SOURCE_CONTINUE;
    GtkWindow* shown = GTK_WINDOW(drawn);
    self->Shoot(shown);
    self->act_(shown);
    // Removing the source makes each WhenShown act at most once.
    return G_SOURCE_REMOVE;
  }

  // Copies the window's pixels at its current size into a pixbuf and writes
  // dialog_screens/<shot>.png under the build folder, creating the folder on first use. A failed
  // ASSERT returns from Shoot, not from the test, and shotTaken_ then stays false for the test to
  // catch.
  void Shoot(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    const int width = gdk_window_get_width(gdk);
    const int height = gdk_window_get_height(gdk);
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(gdk, 0, 0, width, height);
    ASSERT_NE(picture, nullptr);
    const fs::path folder = fs::path(VEL_BINARY_DIR) / "dialog_screens";
    fs::create_directories(folder);
    EXPECT_TRUE(gdk_pixbuf_save(picture, (folder / (shot_ + ".png")).c_str(), "png", nullptr, nullptr));
    // The pixbuf is owned here and released once it is saved.
    g_object_unref(picture);
    shotTaken_ = true;
  }

  // Emits the button's clicked signal directly; a missing name fails with that name in the
  // message.
  static void Click(GtkWindow* window, const char* name) {
    GtkWidget* button = FindNamed(GTK_WIDGET(window), name);
    ASSERT_NE(button, nullptr) << name;
    gtk_button_clicked(GTK_BUTTON(button));
  }

  std::string shot_;
  std::function<void(GtkWindow*)> act_;
  // How many times the runner's after-close hook has fired during this test.
  int closed_ = 0;
  // A window still open ten seconds later is closed by its close box, so a
  // test whose key was ignored fails instead of hanging.
  void WatchForAWindowLeftOpen() { watch_ = g_timeout_add_seconds(10, &DialogViews::CloseLeftOpen, this); }
  // Cancels the watcher if it is still pending; watch_ is reset to zero when it fires, so
  // g_source_remove is never handed a source GLib has already removed.
  void StopWatching() {
    if (watch_) g_source_remove(watch_);
    watch_ = 0;
  }
  // Closes every modal toplevel that is still mapped and records that Escape was ignored. watch_
  // is cleared first because returning G_SOURCE_REMOVE destroys the source.
  static gboolean CloseLeftOpen(gpointer data) {
    auto* self = static_cast<DialogViews*>(data);
    self->watch_ = 0;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
      if (gtk_window_get_modal(GTK_WINDOW(item->data)) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
        self->escapeIgnored_ = true;
        gtk_window_close(GTK_WINDOW(item->data));
      }
    // Frees only the list; gtk_window_list_toplevels does not reference the windows in it.
    g_list_free(windows);
    return G_SOURCE_REMOVE;
  }

  // Set by Shoot once the picture has been written.
  bool shotTaken_ = false;
  // Set only by the ten-second watcher, when a modal window outlived the simulated Escape.
  bool escapeIgnored_ = false;
  // GLib source id of the pending watcher, zero when none is pending.
  guint watch_ = 0;
};

TEST_F(DialogViews, TextInputTakesTheTypedNameOnOk) {
  // The model takes Shift-JIS while the entry shows UTF-8, so the entry is compared with a UTF-8
  // literal. The limit 8 appears in the label together with its half, 4, for two-byte characters.
  TTextInputModel model(Sjis("名前"), Sjis("ヒロインの名前を入力してください。"), Sjis("ユキ"), 8);
  WhenShown("text_input", [](GtkWindow* window) {
    GtkWidget* edit = FindNamed(GTK_WIDGET(window), "edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(edit)), "ユキ");
    GtkWidget* limit = FindNamed(GTK_WIDGET(window), "limit");
    ASSERT_NE(limit, nullptr);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(limit)), "最大8文字(２バイト文字は4文字)までです。");
    gtk_entry_set_text(GTK_ENTRY(edit), "ミナ");
    Click(window, "ok");
  });
  // RunForm answers 1 because OK confirmed; TypedSjis converts the entry's UTF-8 text back to
  // Shift-JIS.
  EXPECT_EQ(RunForm(model, "text input dialog", 0, ShowTextInputView), 1);
  EXPECT_TRUE(shotTaken_);
  EXPECT_TRUE(model.Confirmed());
  EXPECT_EQ(model.TypedSjis(), Sjis("ミナ"));
  EXPECT_EQ(closed_, 1);
}

TEST_F(DialogViews, TextInputConfirmsWithEnter) {
  // Empty prompt and initial text with a limit of 4: "yumi" is exactly four single bytes, so Enter
  // is accepted.
  TTextInputModel model(Sjis("名前"), "", "", 4);
  WhenShown("text_input_enter", [](GtkWindow* window) {
    GtkWidget* edit = FindNamed(GTK_WIDGET(window), "edit");
    ASSERT_NE(edit, nullptr);
    gtk_entry_set_text(GTK_ENTRY(edit), "yumi");
    // Activating the entry emits its activate signal, as pressing Enter in it does.
    gtk_widget_activate(edit);
  });
  EXPECT_EQ(RunForm(model, "text input dialog", 0, ShowTextInputView), 1);
  EXPECT_TRUE(model.Confirmed());
  EXPECT_EQ(model.TypedSjis(), "yumi");
}

TEST_F(DialogViews, TextInputClosedByItsCloseBoxKeepsTheTypedText) {
  // A limit of -1 means no length limit, as the refusal cases in text_dialog_test show.
  TTextInputModel model(Sjis("名前"), "", "", -1);
  WhenShown("text_input_closed", [](GtkWindow* window) {
    GtkWidget* edit = FindNamed(GTK_WIDGET(window), "edit");
    ASSERT_NE(edit, nullptr);
    gtk_entry_set_text(GTK_ENTRY(edit), "アヤ");
    gtk_window_close(window);
  });
  // The close box answers 0 without confirming, yet Typed still holds the entry's UTF-8 text.
  EXPECT_EQ(RunForm(model, "text input dialog", 0, ShowTextInputView), 0);
  EXPECT_FALSE(model.Confirmed());
  EXPECT_EQ(model.Typed(), "アヤ");
  EXPECT_EQ(closed_, 1);
}

TEST_F(DialogViews, EscapeClosesTheTextInputAsItsCloseBoxDoes) {
  TTextInputModel model(Sjis("名前"), "", "", -1);
  WhenShown("text_input_escape", [this](GtkWindow* window) {
    GtkWidget* edit = FindNamed(GTK_WIDGET(window), "edit");
    ASSERT_NE(edit, nullptr);
    gtk_entry_set_text(GTK_ENTRY(edit), "アヤ");
    test::PressKey(GTK_WIDGET(window), GDK_KEY_Escape);
    // Armed after the key, so a window that Escape did not close is shut ten seconds later and
    // RunForm returns instead of waiting forever.
    WatchForAWindowLeftOpen();
  });
  EXPECT_EQ(RunForm(model, "text input dialog", 0, ShowTextInputView), 0);
  // Removed before the fixture can be destroyed, since the watcher's callback dereferences this.
  StopWatching();
  EXPECT_FALSE(escapeIgnored_) << "Escape left the window open";
  EXPECT_FALSE(model.Confirmed());
  EXPECT_EQ(model.Typed(), "アヤ");
}

TEST_F(DialogViews, SimpleInputConfirmsWithEnter) {
  // Only the caption is set; every other field keeps its default.
  TSimpleInputModel model;
  model.caption = Sjis("入力");
  WhenShown("simple_input", [](GtkWindow* window) {
    GtkWidget* edit = FindNamed(GTK_WIDGET(window), "edit");
    ASSERT_NE(edit, nullptr);
    gtk_entry_set_text(GTK_ENTRY(edit), "abc");
    gtk_widget_activate(edit);
  });
  EXPECT_EQ(RunForm(model, "text input form", 0, ShowSimpleInputView), 1);
  // Text answers in Shift-JIS; "abc" has the same bytes in both encodings.
  EXPECT_EQ(model.Text(), "abc");
  EXPECT_EQ(closed_, 1);
}

TEST_F(DialogViews, MemoHandsBackTheEditedTextOnOk) {
  TMemoModel model;
  // SetLines takes Shift-JIS lines, and editable lets the edited text be taken on OK.
  // RequestSize(100, 100) is raised to the minimum layout of 440 by 160, as the MemoLayout test
  // shows.
  model.SetLines({Sjis("一行目"), Sjis("二行目")});
  model.editable = true;
  model.RequestSize(100, 100);
  WhenShown("memo", [](GtkWindow* window) {
    GtkWidget* memo = FindNamed(GTK_WIDGET(window), "memo");
    ASSERT_NE(memo, nullptr);
    // Replacing the whole buffer with one line makes Lines answer exactly one Shift-JIS line.
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(memo)), "三行目", -1);
    Click(window, "ok");
  });
  EXPECT_EQ(RunForm(model, "memo window", 0, ShowMemoView), 1);
  std::vector<std::string> lines;
  ASSERT_TRUE(model.Lines(lines));
  EXPECT_EQ(lines, std::vector<std::string>{Sjis("三行目")});
}

TEST_F(DialogViews, FontDialogWritesTheSlotAsTheBoxIsTicked) {
  TSystemData config;
  // Slot 1 offers two font names and starts on the first.
  config.FontChoices[1] = {{Sjis("ＭＳ ゴシック"), false}, {Sjis("ＭＳ 明朝"), false}};
  config.Font[1].Name = Sjis("ＭＳ ゴシック");
  int reloads = 0;
  // Constructing the box slots installs them, so the preview drawn by the open view is recorded in
  // slots.calls.
  test::TBoxTextSlots slots;
  // The callback counts reloads; each change the dialog writes into config calls it once.
  TFontDialogModel model(config, [&reloads] { ++reloads; });
  model.Setup(1, Sjis("あいうえお"), 32, 32);
  WhenShown("font", [](GtkWindow* window) {
    GtkWidget* bold = FindNamed(GTK_WIDGET(window), "bold");
    ASSERT_NE(bold, nullptr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(bold), TRUE);
    Click(window, "ok");
  });
  EXPECT_EQ(RunForm(model, "font dialog", 0, ShowFontView), 1);
  // Ticking bold alone set Style to 1, with exactly one reload.
  EXPECT_EQ(config.Font[1].Style, 1);
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(slots.calls.empty()) << "the preview was drawn";
}

TEST_F(DialogViews, SaveChooserAnswersTheChosenPathWithItsExtension) {
  // A temporary folder gives the chooser a real place to save into.
  test::TTempDir dir;
  TFileChooserModel model;
  model.save = true;
  model.title = Sjis("保存");
  model.defaultExtension = "txt";
  // Two name and pattern pairs, so the chooser is expected to list two filters.
  model.filters = ParseFileFilter(Sjis("テキスト|*.txt|すべて|*.*"));
  const std::string folder = dir.Path().string();
  WhenShown("file_chooser", [folder](GtkWindow* window) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(window);
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    EXPECT_EQ(g_slist_length(filters), 2u);
    g_slist_free(filters);
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_current_name(chooser, "memo");
    // Responding with ACCEPT confirms the current folder and name as a save press would.
    gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_ACCEPT);
  });
  EXPECT_EQ(RunForm(model, "save file chooser", 0, ShowFileChooserView), 1);
  // "memo" was given without an extension, so the default "txt" was appended.
  EXPECT_EQ(model.file, folder + "/memo.txt");
}

TEST_F(DialogViews, ColourChooserAnswersTheChosenColour) {
  // The model starts at 0x0000FF; the action sets green with GdkRGBA channels on a 0 to 1 scale.
  TColourModel model{0x0000FF};
  WhenShown("colour_chooser", [](GtkWindow* window) {
    const GdkRGBA green{0.0, 1.0, 0.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(window), &green);
    gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
  });
  EXPECT_EQ(RunForm(model, "colour chooser", 0, ShowColourView), 1);
  // Channel value 1.0 becomes 0xFF in the middle byte of the answered colour.
  EXPECT_EQ(model.colour, 0x00FF00u);
}

} // namespace
} // namespace vel
