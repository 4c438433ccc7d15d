/*
 * Tests RunPadMenuForm, which loads the gamepad settings file into a TPadMenu, shows it as a form,
 * and writes the file back only when the form ends with 1. The first tests play the form through
 * TScriptedForm, whose queued callbacks each act as one opening and return its result. The GTK
 * tests let the real window come up instead. TFormDriver then finds it from a GLib timeout and
 * works its widgets while RunPadMenuForm is still running.
 */
#include "shell/pad_menu_form.h"

#include "platform/dialogs.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"
#include "shell/pad_menu.h"
#include "support/folder_guards.h"
#include "support/gtk_shot.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

namespace vel {
namespace {

// The path as the form is given it, with backslashes; what the form saves lands at kPath, the same
// file as the folder helpers write and read it.
constexpr const char* kFile = "GameData\\System\\config_pad.txt";
constexpr const char* kPath = "GameData/System/config_pad.txt";

class PadMenuForm : public ::testing::Test {
protected:
  test::TTempDir dir_;
  test::TInFolder in_{dir_.Path()};
};

TEST_F(PadMenuForm, SavesWhatThePlayerChoseOnlyWhenTheyConfirm) {
  dir_.Write(kPath, "Button1=-1\r\nButton9=65\r\n");
  TScriptedForm<TPadMenu> player;
  // The first opening changes box 1 and then cancels, so the call returns 0 and the file keeps its
  // bytes.
  player.Add([](TPadMenu& menu) {
    menu.SetBox(1, 1);
    return 0;
  });
  // The second call reads the file afresh, so box 0 shows 1 again from Button1=-1; button 1 moved
  // to box 1 and speed position 7 then save as Button1=-2 and Speed=700, with Button9=65 carried
  // over.
  player.Add([](TPadMenu& menu) {
    EXPECT_EQ(menu.Box(0), 1) << "a cancelled form leaves nothing behind";
    menu.SetBox(1, 1);
    menu.SetSpeedPosition(7);
    return 1;
  });
  EXPECT_EQ(RunPadMenuForm(kFile), 0);
  EXPECT_EQ(dir_.Read(kPath), "Button1=-1\r\nButton9=65\r\n");
  EXPECT_EQ(RunPadMenuForm(kFile), 1);
  const std::string saved = dir_.Read(kPath);
  EXPECT_NE(saved.find("Button1=-2\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Button9=65\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Speed=700\r\n"), std::string::npos) << saved;
  EXPECT_EQ(player.Opened(), 2);
}

TEST_F(PadMenuForm, AFailedSaveShowsTheErrorAndTheFormAgainAsLeft) {
  // A file where the folder should be: the settings cannot be written.
  dir_.Write("GameData/System", "");
  TScriptedDialogs dialogs;
  TScriptedForm<TPadMenu> player;
  // Confirmed with box 0 at 4, the save fails, one dialog naming the file appears, and the form
  // opens again still holding 4; that opening cancels, so the call returns 0.
  player.Add([](TPadMenu& menu) {
    menu.SetBox(0, 4);
    return 1;
  });
  player.Add([](TPadMenu& menu) {
    EXPECT_EQ(menu.Box(0), 4);
    return 0;
  });
  EXPECT_EQ(RunPadMenuForm(kFile), 0);
  EXPECT_EQ(player.Opened(), 2);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_NE(dialogs.Shown()[0].message.find("config_pad.txt"), std::string::npos);
}

TEST_F(PadMenuForm, WithoutAnyoneToShowItTheFormIsCancelled) {
  SetFormsHeadless(true);
  EXPECT_EQ(RunPadMenuForm(kFile), 0);
  SetFormsHeadless(false);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / kPath));
}

TEST_F(PadMenuForm, ResetAsksAndNoKeepsTheButtons) {
  // Answer 0 keeps box 0 at 5 and answer 1 puts it back to 1; in both cases the speed slider
  // returns to position 4.
  for (const int answer : {0, 1}) {
    TScriptedDialogs dialogs({answer});
    TPadMenu menu;
    menu.SetBox(0, 5);
    menu.SetSpeedPosition(9);
    ResetPadMouse(menu);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].message, Sjis("マウスのキー設定を初期設定に戻します。宜しいですか？"));
    EXPECT_EQ(menu.Box(0), answer == 1 ? 1 : 5);
    EXPECT_EQ(menu.SpeedPosition(), 4);
  }
}

// The widgets of the shown form.
struct TFormWidgets {
  GtkWindow* window = nullptr;
  std::vector<GtkComboBox*> boxes; // top to bottom
  std::vector<GtkRange*> sliders;  // top to bottom
  std::vector<GtkButton*> buttons;
  std::vector<GtkLabel*> labels;

  GtkButton* Button(const std::string& text) const {
    for (GtkButton* button : buttons)
      if (text == gtk_button_get_label(button)) return button;
    return nullptr;
  }
  bool HasLabel(const std::string& text) const {
    return std::any_of(labels.begin(), labels.end(), [&](GtkLabel* l) { return text == gtk_label_get_text(l); });
  }
};

int TopOf(GtkWidget* widget, GtkWidget* window) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, window, 0, 0, &x, &y);
  return y;
}

// Walks the widget tree depth first in GTK's child order. A combo box is recorded but not entered,
// so the widgets inside it never join the other lists. Other widgets may land in several lists and
// have their children visited, so a button's own label also shows up in labels.
void Collect(GtkWidget* widget, TFormWidgets& found) {
  if (GTK_IS_COMBO_BOX(widget)) {
    found.boxes.push_back(GTK_COMBO_BOX(widget));
    return;
  }
  if (GTK_IS_BUTTON(widget)) found.buttons.push_back(GTK_BUTTON(widget));
  if (GTK_IS_RANGE(widget)) found.sliders.push_back(GTK_RANGE(widget));
  if (GTK_IS_LABEL(widget)) found.labels.push_back(GTK_LABEL(widget));
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c; c = c->next) Collect(GTK_WIDGET(c->data), found);
    g_list_free(children);
  }
}

// Waits until the form's window is shown and drawn, then hands its widgets to `act`.
struct TFormDriver {
  std::function<void(TFormWidgets&)> act;
  bool drawn = false;
  bool acted = false;
  // Ticks spent waiting; at 500, about ten seconds at 20 ms apart, the driver gives up and act
  // never runs.
  int tries = 0;

  static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer data) {
    static_cast<TFormDriver*>(data)->drawn = true;
    return FALSE;
  }

  static gboolean Tick(gpointer data) {
    auto* self = static_cast<TFormDriver*>(data);
    // Of the mapped top-level windows with the form's title, the last one in the list is taken.
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* form = nullptr;
    for (GList* w = windows; w; w = w->next)
      if (gtk_widget_get_mapped(GTK_WIDGET(w->data)) &&
          std::string("ゲームパッド設定") == (gtk_window_get_title(GTK_WINDOW(w->data)) ?: ""))
        form = GTK_WIDGET(w->data);
    g_list_free(windows);
    if (!form || !self->drawn) {
      // The draw hook is connected once per window, marked by the "test-draw" data, and a redraw
      // is queued so a window that had already painted still reports drawn.
      if (form && !g_object_get_data(G_OBJECT(form), "test-draw")) {
        g_object_set_data(G_OBJECT(form), "test-draw", self);
        g_signal_connect_after(form, "draw", G_CALLBACK(OnDraw), self);
        gtk_widget_queue_draw(form);
      }
      return ++self->tries < 500 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }
    TFormWidgets found;
    found.window = GTK_WINDOW(form);
    Collect(form, found);
    // boxes[0] and sliders[0] end up uppermost; stable_sort keeps tree order among widgets at the
    // same height.
    const auto byTop = [form](auto* a, auto* b) { return TopOf(GTK_WIDGET(a), form) < TopOf(GTK_WIDGET(b), form); };
    std::stable_sort(found.boxes.begin(), found.boxes.end(), byTop);
    std::stable_sort(found.sliders.begin(), found.sliders.end(), byTop);
    // Set before act so it reads true even when a failed assertion inside act returns early.
    self->acted = true;
    self->act(found);
    return G_SOURCE_REMOVE;
  }

  // Called before RunPadMenuForm, whose loop then fires the timeout while the form is up; the
  // driver must outlive that call.
  void Start() { g_timeout_add(20, &TFormDriver::Tick, this); }
};

class GtkPadMenuForm : public PadMenuForm {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !NativeFormsShown()) GTEST_SKIP() << "no display";
  }
};

TEST_F(GtkPadMenuForm, ShowsTheFileAndSavesTheChangesOnSave) {
  dir_.Write(kPath, "Button1=-1\r\nButton2=-2\r\nButton7=65\r\nSpeed=400\r\nDeadZone=10\r\n");
  TScriptedDialogs noToTheReset({0});
  TFormDriver driver;
  // Button1=-1 shows as 1 in box 0 and Button2=-2 as 2 in box 1; the labels show Speed directly
  // and DeadZone as a percentage.
  driver.act = [](TFormWidgets& form) {
    ASSERT_EQ(form.boxes.size(), 5u);
    ASSERT_EQ(form.sliders.size(), 2u);
    EXPECT_EQ(gtk_combo_box_get_active(form.boxes[0]), 1);
    EXPECT_EQ(gtk_combo_box_get_active(form.boxes[1]), 2);
    EXPECT_EQ(gtk_combo_box_get_active(form.boxes[2]), 0);
    EXPECT_TRUE(form.HasLabel("(400pix/sec)"));
    EXPECT_TRUE(form.HasLabel("10 ％"));

    // Button 1 leaves box 0 because a button serves one action, so the file later saves Button1=-2
    // and Button2=0.
    gtk_combo_box_set_active(form.boxes[1], 1);
    EXPECT_EQ(gtk_combo_box_get_active(form.boxes[0]), 0) << "button 1 now serves the right click alone";
    gtk_range_set_value(form.sliders[1], 5);
    EXPECT_TRUE(form.HasLabel("50 ％"));
    ASSERT_NE(form.Button("初期設定に戻す"), nullptr);
    gtk_button_clicked(form.Button("初期設定に戻す"));
    EXPECT_EQ(gtk_combo_box_get_active(form.boxes[1]), 1) << "answered no: the buttons stay";
    EXPECT_TRUE(form.HasLabel("10 ％")) << "the sliders go back either way";
    gtk_range_set_value(form.sliders[0], 7);
    EXPECT_TRUE(form.HasLabel("(700pix/sec)"));
    ASSERT_NE(form.Button("設定完了"), nullptr);
    gtk_button_clicked(form.Button("設定完了"));
  };
  driver.Start();
  EXPECT_EQ(RunPadMenuForm(kFile), 1);
  ASSERT_TRUE(driver.acted);
  EXPECT_EQ(noToTheReset.Shown().size(), 1u);
  const std::string saved = dir_.Read(kPath);
  EXPECT_NE(saved.find("Button1=-2\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Button2=0\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Button7=65\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Speed=700\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("DeadZone=10\r\n"), std::string::npos) << saved;
}

TEST_F(GtkPadMenuForm, CancelAndTheCloseBoxLeaveTheFile) {
  dir_.Write(kPath, "Button1=-1\r\n");
  // Both ways out, after box 0 is changed to 3, return 0 and leave the file as it was.
  for (const bool closeBox : {false, true}) {
    TFormDriver driver;
    driver.act = [closeBox](TFormWidgets& form) {
      gtk_combo_box_set_active(form.boxes[0], 3);
      if (closeBox) gtk_window_close(form.window);
      else gtk_button_clicked(form.Button("キャンセル"));
    };
    driver.Start();
    EXPECT_EQ(RunPadMenuForm(kFile), 0) << closeBox;
    EXPECT_TRUE(driver.acted);
    EXPECT_EQ(dir_.Read(kPath), "Button1=-1\r\n") << closeBox;
  }
}

// What the window draws, rendered from the shown window into a picture (not
// read from the screen, where other tests' windows may lie over it).
TEST_F(GtkPadMenuForm, TheWindowIsDrawnWithItsControls) {
  // act takes the picture and both rectangles while the window is up, then cancels; the pixels are
  // checked once RunPadMenuForm returns.
  TFormDriver driver;
  GdkPixbuf* shot = nullptr;
  GdkRectangle saveButton{};
  GdkRectangle slider{};
  driver.act = [&](TFormWidgets& form) {
    GtkWidget* window = GTK_WIDGET(form.window);
    const auto place = [window](GtkWidget* widget) {
      GdkRectangle r{};
      gtk_widget_translate_coordinates(widget, window, 0, 0, &r.x, &r.y);
      r.width = gtk_widget_get_allocated_width(widget);
      r.height = gtk_widget_get_allocated_height(widget);
      return r;
    };
    shot = test::DrawnWindow(window);
    saveButton = place(GTK_WIDGET(form.Button("設定完了")));
    slider = place(GTK_WIDGET(form.sliders[0]));
    gtk_button_clicked(form.Button("キャンセル"));
  };
  driver.Start();
  EXPECT_EQ(RunPadMenuForm(kFile), 0);
  ASSERT_NE(shot, nullptr);

  const int width = gdk_pixbuf_get_width(shot);
  const int height = gdk_pixbuf_get_height(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_read_pixels(shot);
  // Packs a pixel as 0xRRGGBB from its first three bytes; a fourth, alpha byte is ignored.
  const auto at = [&](int x, int y) {
    const guchar* p = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * channels;
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  // Brightness from 0 to 255, weighted 3:6:1 over red, green and blue: white gives
  // (765+1530+255)/10 = 255, and anything under 96 counts as text.
  const auto luma = [](uint32_t c) { return ((c >> 16) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10; };
  // The colours inside a rectangle, and how many of its pixels are dark (text).
  const auto inside = [&](const GdkRectangle& r, std::set<uint32_t>& colours) {
    int dark = 0;
    // The rectangle is clipped to the picture, so only pixels that exist are read.
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, height); ++y)
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, width); ++x) {
        colours.insert(at(x, y));
        if (luma(at(x, y)) < 96) ++dark;
      }
    return dark;
  };
  std::set<uint32_t> all;
  inside({0, 0, width, height}, all);
  EXPECT_GT(all.size(), 16u) << "the window is not blank";
  std::set<uint32_t> buttonColours;
  ASSERT_GT(saveButton.width, 20);
  EXPECT_GT(inside(saveButton, buttonColours), 10) << "the save button's label is drawn";
  std::set<uint32_t> sliderColours;
  ASSERT_GT(slider.width, 100);
  inside(slider, sliderColours);
  EXPECT_GT(sliderColours.size(), 2u) << "the slider is drawn";
  g_object_unref(shot);
}

} // namespace
} // namespace vel
