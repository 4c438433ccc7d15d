/*
 * Checks the GTK quick load window from start to finish. A pack supplies the window's layout, one
 * quick save slot is written, and a timer callback finds the shown window, selects its first row
 * and presses the button captioned "Load" while ShowQuickLoadView is showing it. The test then
 * checks the returned code, the window title and the chosen file name, and restores the packs and
 * SystemConfig it changed. It is skipped when no display is available.
 */
#include "base/data_access.h"
#include "base/system_data.h"
#include "platform/gtk_form.h"
#include "platform/native_forms.h"
#include "save_slot_fixture.h"
#include "shell/quick_load_form.h"
#include "support/folder_guards.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vel {
namespace {

// Finds the shown window, selects its first row and presses its OK button.
struct TRowPicker {
  // Set only after both widgets were found and the click was sent, so a window that closes without
  // a click fails the test.
  bool pressed = false;
  // Counts ticks that found no mapped window; after 200 ticks of 20 ms each, about 4 seconds, the
  // timer stops.
  int tries = 0;
  std::string title;

  // Walks the widget tree depth first; when several widgets match, the last list box and the last
  // button captioned "Load" are kept.
  static void Find(GtkWidget* widget, GtkWidget*& list, GtkWidget*& ok) {
    if (GTK_IS_LIST_BOX(widget)) list = widget;
    if (GTK_IS_BUTTON(widget) && std::string(gtk_button_get_label(GTK_BUTTON(widget))) == "Load") ok = widget;
    if (GTK_IS_CONTAINER(widget)) {
      GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
      for (GList* c = children; c; c = c->next) Find(GTK_WIDGET(c->data), list, ok);
      g_list_free(children);
    }
  }

  // If several toplevels are mapped, the last one in GTK's list is taken.
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<TRowPicker*>(data);
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* window = nullptr;
    for (GList* w = windows; w; w = w->next)
      if (gtk_widget_get_mapped(GTK_WIDGET(w->data))) window = GTK_WIDGET(w->data);
    g_list_free(windows);
    if (!window) return ++self->tries < 200 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    self->title = gtk_window_get_title(GTK_WINDOW(window));
    GtkWidget* list = nullptr;
    GtkWidget* ok = nullptr;
    Find(window, list, ok);
    // Closing the window lets ShowQuickLoadView return instead of waiting forever, and pressed
    // stays false so the test fails.
    if (!list || !ok) {
      gtk_window_close(GTK_WINDOW(window));
      return G_SOURCE_REMOVE;
    }
    // With only slot 1 written, row 0 is its file, which the test expects as the chosen name.
    gtk_list_box_select_row(GTK_LIST_BOX(list), gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0));
    gtk_button_clicked(GTK_BUTTON(ok));
    self->pressed = true;
    return G_SOURCE_REMOVE;
  }
};

TEST(QuickLoadView, ShowsTheRowsAndOkChoosesTheSelectedSlot) {
  if (!std::getenv("DISPLAY") || !GtkReady()) GTEST_SKIP() << "no display";
  test::TTempDir folder;
  test::TInFolder in(folder.Path());
  const TSystemData saved = SystemConfig;
  // Two slots give two rows; only QuickSaveData1.svd exists.
  SystemConfig.QuickSaveCount = 2;
  test::BuildPack(folder.Path() / "GameData", 0,
                  {{"System\\QuickSaveLoad\\Layout.dat",
                    "FormCaption=Quick\r\nOkButton=Load\r\nFileExistsText=%%%no saved\r\nFileEmptyText=%%%no empty\r\n"}});
  ASSERT_TRUE(OpenPacks("GameData\\", ""));
  test::WriteSlot("QuickSaveData1.svd", 10, SystemConfig.CodeKey);
  TQuickLoadForm form;
  TRowPicker picker;
  // Registered before the show call, so it fires inside the event loop that runs while the window
  // is shown.
  g_timeout_add(20, &TRowPicker::Tick, &picker);
  EXPECT_EQ(ShowQuickLoadView(form), TQuickLoadForm::kOk);
  EXPECT_TRUE(picker.pressed);
  EXPECT_EQ(picker.title, "Quick");
  EXPECT_EQ(form.ChosenName(), "QuickSaveData1.svd");
  ClosePacks();
  SystemConfig = saved;
}

} // namespace
} // namespace vel
