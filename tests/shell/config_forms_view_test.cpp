/*
 * Drives the GTK configuration dialog and start-up menu, and checks both what they draw and what
 * they store. Each test builds a TFormPlayer before the blocking ShowModal or RunStartupMenu call.
 * The player's timer fires inside that modal run, finds the window by title, waits for it to be
 * painted, screenshots it, runs the test's checks and clicks the named button that ends the run.
 * The test then reads SystemConfig. The pixel helpers read the screenshot in window coordinates;
 * the finders locate rows by their captions.
 */
#include "base/data_access.h"
#include "base/font_settings.h"
#include "base/settings_files.h"
#include "base/system_data.h"
#include "imaging/text/font_slots.h"
#include "platform/gtk_form.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"
#include "shell/config_apply.h"
#include "shell/demo_run.h"
#include "shell/startup_menu_form.h"
#include "shell/vel_config_form.h"
#include "support/folder_guards.h"
#include "support/gtk_shot.h"
#include "support/settings_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <vector>

namespace vel {
namespace {

// Plays one shown form: once its window is mapped and painted, takes a
// screenshot, lets the test act on the widgets, then presses a button by name.
class TFormPlayer {
public:
  // Polls every 50 ms from the main loop; the player must exist before the form is shown, because
  // nothing else presses the closing button.
  TFormPlayer(std::string title, std::function<void(GtkWidget* window, GdkPixbuf* shot)> act, std::string button)
      : title_(std::move(title)), act_(std::move(act)), button_(std::move(button)) {
    source_ = g_timeout_add(50, Tick, this);
  }
  ~TFormPlayer() {
    // A timer still pending, as when the window never appeared, is removed so it cannot call into
    // a destroyed player. Step zeroes source_ when it ends the timer itself, so an ended source is
    // not removed twice.
    if (source_) g_source_remove(source_);
  }
  bool Played() const { return played_; }

  // Every widget under `root`, depth first, with the notebooks' tab labels.
  static void Walk(GtkWidget* root, const std::function<void(GtkWidget*)>& visit) {
    visit(root);
    // Tab labels are visited explicitly, so tab captions are found along with the page contents.
    if (GTK_IS_NOTEBOOK(root))
      for (int page = 0; page < gtk_notebook_get_n_pages(GTK_NOTEBOOK(root)); ++page)
        visit(gtk_notebook_get_tab_label(GTK_NOTEBOOK(root), gtk_notebook_get_nth_page(GTK_NOTEBOOK(root), page)));
    if (!GTK_IS_CONTAINER(root)) return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList* child = children; child; child = child->next) Walk(GTK_WIDGET(child->data), visit);
    g_list_free(children);
  }

  template <class T>
  static std::vector<GtkWidget*> All(GtkWidget* root, GType type) {
    std::vector<GtkWidget*> found;
    Walk(root, [&](GtkWidget* widget) {
      if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) found.push_back(widget);
    });
    return found;
  }

private:
  static gboolean Tick(gpointer data) { return static_cast<TFormPlayer*>(data)->Step(); }

  gboolean Step() {
    GtkWidget* window = FindWindow();
    // The short-circuit counts only ticks on which the window is found and mapped. The sixth such
    // tick, about 250 ms after mapping, is the first to go on, which gives GTK time to paint
    // before the screenshot.
    if (!window || !gtk_widget_get_mapped(window) || ++mappedTicks_ < 6) return G_SOURCE_CONTINUE;
    GdkPixbuf* shot = test::DrawnWindow(window);
    // A failed ASSERT inside act_ returns from act_ only, so the button is still clicked and the
    // modal run still ends.
    act_(window, shot);
    if (shot) g_object_unref(shot);
    Walk(window, [&](GtkWidget* widget) {
      // played_ stops a second click when several buttons carry the same name.
      if (GTK_IS_BUTTON(widget) && button_ == gtk_widget_get_name(widget) && !played_) {
        played_ = true;
        gtk_button_clicked(GTK_BUTTON(widget));
      }
    });
    source_ = 0;
    return G_SOURCE_REMOVE;
  }

  GtkWidget* FindWindow() const {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
      if (const char* title = gtk_window_get_title(GTK_WINDOW(item->data)); title && title_ == title)
        found = GTK_WIDGET(item->data);
    g_list_free(windows);
    return found;
  }

  std::string title_;
  std::function<void(GtkWidget*, GdkPixbuf*)> act_;
  std::string button_;
  guint source_ = 0;
  int mappedTicks_ = 0;
  bool played_ = false;
};

// Dark pixels of the screenshot inside the widget's area, `inset` pixels in
// from its edges: its text was drawn.
int DarkPixelsOver(GdkPixbuf* shot, GtkWidget* window, GtkWidget* widget, int inset = 0) {
  int x = 0, y = 0;
  // Maps the widget's inset corner into the window's coordinates, which are the screenshot's; a
  // widget outside that window gives 0.
  if (!gtk_widget_translate_coordinates(widget, window, inset, inset, &x, &y)) return 0;
  const int w = gtk_widget_get_allocated_width(widget) - 2 * inset;
  const int h = gtk_widget_get_allocated_height(widget) - 2 * inset;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  int dark = 0, light = 0;
  for (int row = std::max(y, 0); row < std::min(y + h, gdk_pixbuf_get_height(shot)); ++row)
    for (int col = std::max(x, 0); col < std::min(x + w, gdk_pixbuf_get_width(shot)); ++col) {
      const guchar* p = pixels + row * stride + col * channels;
      // A pixel is dark when R+G+B is below 200 and light when it is above 600. (30,30,30) sums to
      // 90 and is dark, (250,250,250) sums to 750 and is light, and mid grey (128,128,128) sums to
      // 384 and counts as neither.
      if (p[0] + p[1] + p[2] < 200) ++dark;
      if (p[0] + p[1] + p[2] > 600) ++light;
    }
  // Text is dark on a light ground: a black picture shows nothing.
  return light > dark ? dark : 0;
}

// The blank columns between a drop-down's text and its arrow: the arrow is the
// last run of drawn columns inside the frame, the text the run before it.
int GapBeforeArrow(GdkPixbuf* shot, GtkWidget* window, GtkWidget* combo) {
  int x = 0, y = 0;
  // A null combo, as when ControlOfRow finds no caption, gives 0 and so fails the callers'
  // at-least-8 check.
  if (!combo || !gtk_widget_translate_coordinates(combo, window, 0, 0, &x, &y)) return 0;
  const int w = gtk_widget_get_allocated_width(combo), h = gtk_widget_get_allocated_height(combo);
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  const int inset = 6; // inside the frame
  std::vector<bool> drawn;
  for (int col = x + inset; col < x + w - inset; ++col) {
    bool any = false;
    for (int row = y + inset; row < y + h - inset && !any; ++row) {
      const guchar* p = pixels + row * stride + col * channels;
      // A column counts as drawn when any pixel in it sums below 600, that is, anything but
      // near-white.
      any = p[0] + p[1] + p[2] < 600;
    }
    drawn.push_back(any);
  }
  // For example, drawn = T T F F F T T F: one blank column on the right is skipped, then the
  // two-column arrow, then a gap of three counted before the text at index 1. With no text column
  // before the left edge the result is 0.
  int col = static_cast<int>(drawn.size()) - 1;
  while (col >= 0 && !drawn[col]) --col; // right of the arrow
  while (col >= 0 && drawn[col]) --col;  // the arrow
  int gap = 0;
  for (; col >= 0 && !drawn[col]; --col) ++gap;
  return col >= 0 ? gap : 0;
}

GtkWidget* LabelWithText(GtkWidget* window, const std::string& utf8) {
  for (GtkWidget* label : TFormPlayer::All<GtkLabel>(window, GTK_TYPE_LABEL))
    if (utf8 == gtk_label_get_text(GTK_LABEL(label)) && gtk_widget_get_mapped(label)) return label;
  return nullptr;
}

// The control beside a row's caption in its grid.
GtkWidget* ControlOfRow(GtkWidget* window, std::string_view caption) {
  GtkWidget* label = LabelWithText(window, ToUtf8(Sjis(caption)));
  if (!label) return nullptr;
  int top = 0;
  // Reads the caption's row from the grid's child properties; the caption's parent must be a
  // GtkGrid, and the control is taken from column 1 of that row.
  gtk_container_child_get(GTK_CONTAINER(gtk_widget_get_parent(label)), label, "top-attach", &top, nullptr);
  return gtk_grid_get_child_at(GTK_GRID(gtk_widget_get_parent(label)), 1, top);
}

void SaveShot(GdkPixbuf* shot, const char* name) {
  const auto folder = std::filesystem::path(VEL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  gdk_pixbuf_save(shot, (folder / name).c_str(), "png", nullptr, nullptr);
}

class FormViews : public ::testing::Test {
protected:
  void SetUp() override {
    // Without a display every test here is skipped; otherwise the global settings start from a
    // default TSystemData.
    if (!GtkReady()) GTEST_SKIP() << "no display";
    SystemConfig = TSystemData{};
  }

  test::TSettingsGuard settings_;
  test::TTempDir dir_;
  // Built from dir_'s path, so it must be declared after dir_: members are built in declaration
  // order and destroyed in reverse.
  test::TInFolder in_{dir_.Path()};
};

// The dialog shows its volume tab with the read-outs; a slider moved in the
// window reaches the settings, OK keeps it and cancel puts it back.
TEST_F(FormViews, TheConfigurationDialogShowsAndItsButtonsReachTheSettings) {
  TConfigApply apply;
  TVelConfigForm form(apply);
  const std::string title = ToUtf8(Sjis("コンフィグ設定"));
  {
    TFormPlayer player(title, [](GtkWidget* window, GdkPixbuf* shot) {
      ASSERT_NE(shot, nullptr);
      SaveShot(shot, "config_dialog.png");
      GtkWidget* label = LabelWithText(window, ToUtf8(Sjis("ＢＧＭの音量")));
      ASSERT_NE(label, nullptr) << "the volume tab is not shown";
      EXPECT_GT(DarkPixelsOver(shot, window, label), 10) << "the label is not drawn";
      // The read-out starts at 100 ％ and must show 50 ％ as soon as the scale is set to 5, before
      // OK.
      EXPECT_NE(LabelWithText(window, ToUtf8(Sjis("100 ％"))), nullptr);
      GtkWidget* scale = ControlOfRow(window, "ＢＧＭの音量");
      ASSERT_TRUE(GTK_IS_SCALE(scale));
      gtk_range_set_value(GTK_RANGE(scale), 5);
      EXPECT_NE(LabelWithText(window, ToUtf8(Sjis("50 ％"))), nullptr);
      // The network password is typed unseen; the other fields are not.
      int hidden = 0, entries = 0;
      for (GtkWidget* entry : TFormPlayer::All<GtkEntry>(window, GTK_TYPE_ENTRY)) {
        ++entries;
        if (!gtk_entry_get_visibility(GTK_ENTRY(entry))) ++hidden;
      }
      EXPECT_EQ(entries, 4);
      EXPECT_EQ(hidden, 1);
    }, "vel-config-ok");
    form.ShowModal(TVelConfig::TabVolume);
    EXPECT_TRUE(player.Played());
  }
  // The scale set to 5 and confirmed with OK is stored as 127.
  EXPECT_EQ(SystemConfig.BGMVolume, 127);
  {
    TFormPlayer player(title, [](GtkWidget* window, GdkPixbuf*) {
      gtk_range_set_value(GTK_RANGE(ControlOfRow(window, "ＢＧＭの音量")), 1);
    }, "vel-config-cancel");
    form.ShowModal(-1);
    EXPECT_TRUE(player.Played());
  }
  EXPECT_EQ(SystemConfig.BGMVolume, 127);
  {
    TFormPlayer player(title, [](GtkWidget* window, GdkPixbuf* shot) {
      ASSERT_NE(shot, nullptr);
      SaveShot(shot, "config_dialog_system.png");
      // The screen-mode drop-down must keep at least 8 blank columns between its text and its
      // arrow.
      EXPECT_GE(GapBeforeArrow(shot, window, ControlOfRow(window, "画面モード")), 8);
    }, "vel-config-cancel");
    form.ShowModal(TVelConfig::TabSystem);
    EXPECT_TRUE(player.Played());
  }
}

TEST_F(FormViews, TheStartUpMenuShowsAndStartOrQuitReachTheSettings) {
  const std::string title = ToUtf8(Sjis("起動設定"));
  // Set before the menu is built; with it the test expects no sound tab but an information tab.
  SystemConfig.ConfigSpecTab = true;
  {
    TFormPlayer player(title, [](GtkWidget* window, GdkPixbuf* shot) {
      ASSERT_NE(shot, nullptr);
      SaveShot(shot, "startup_menu.png");
      GtkWidget* label = LabelWithText(window, ToUtf8(Sjis("画面モード")));
      ASSERT_NE(label, nullptr);
      EXPECT_GT(DarkPixelsOver(shot, window, label), 10);
      // The sound tab is not the game's.
      EXPECT_EQ(LabelWithText(window, ToUtf8(Sjis("サウンド"))), nullptr);
      EXPECT_NE(LabelWithText(window, ToUtf8(Sjis("情報"))), nullptr);
      // The longest choice keeps clear of its drop-down's arrow.
      EXPECT_GE(GapBeforeArrow(shot, window, ControlOfRow(window, "画面モード")), 8);
      GtkWidget* box = ControlOfRow(window, "FPSリミッタ");
      ASSERT_TRUE(GTK_IS_COMBO_BOX(box));
      // Row 3 of the limiter is stored as an FPSLimit of 80 once start is pressed.
      gtk_combo_box_set_active(GTK_COMBO_BOX(box), 3);
    }, "vel-startup-start");
    EXPECT_TRUE(RunStartupMenu());
    EXPECT_TRUE(player.Played());
  }
  EXPECT_EQ(SystemConfig.FPSLimit, 80);
  {
    TFormPlayer player(title, [](GtkWidget* window, GdkPixbuf*) {
      gtk_combo_box_set_active(GTK_COMBO_BOX(ControlOfRow(window, "FPSリミッタ")), 0);
    }, "vel-startup-quit");
    // Quit makes RunStartupMenu return false and drops the change to row 0, so 80 stays.
    EXPECT_FALSE(RunStartupMenu());
    EXPECT_TRUE(player.Played());
  }
  EXPECT_EQ(SystemConfig.FPSLimit, 80);
}

// Over the sample game the dialog has its font tab, whose preview shows the
// sample in the game's font, and its voice tab's row.
TEST_F(FormViews, TheDemosConfigurationDialogPreviewsItsFont) {
  test::TInFolder inDemo(test::DemoAsBuilt());
  // The demo's packs are opened, and its game, font and voice data are read into SystemConfig and
  // its fonts applied to a slot set, all before the form is built, so the preview draws in them.
  ASSERT_TRUE(OpenPacks("GameData\\", ""));
  ReadGameDat(SystemConfig, OpenDataStream("System\\etc\\Game.dat").get());
  ReadFontData(SystemConfig, OpenDataStream("system\\font\\fontdata.dat").get());
  ReadVoiceData(SystemConfig, OpenDataStream("System\\Voice\\VoiceData.dat").get());
  TFontSlots slots;
  TConfigApply apply;
  apply.Attach(nullptr, nullptr, &slots);
  apply.ApplyFonts();
  TVelConfigForm form(apply);
  TFormPlayer player(ToUtf8(Sjis("コンフィグ設定")), [](GtkWidget* window, GdkPixbuf* shot) {
    ASSERT_NE(shot, nullptr);
    SaveShot(shot, "config_dialog_font.png");
    EXPECT_NE(LabelWithText(window, ToUtf8(Sjis("ボイス"))), nullptr);
    GtkWidget* bold = nullptr;
    for (GtkWidget* check : TFormPlayer::All<GtkCheckButton>(window, GTK_TYPE_CHECK_BUTTON))
      if (ToUtf8(Sjis("太字")) == gtk_button_get_label(GTK_BUTTON(check))) bold = check;
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(gtk_widget_get_mapped(bold));
    // The preview shows the sample's dark characters over its grey.
    int dark = 0;
    for (GtkWidget* area : TFormPlayer::All<GtkDrawingArea>(window, GTK_TYPE_DRAWING_AREA))
      if (gtk_widget_get_allocated_width(area) > 300) dark = DarkPixelsOver(shot, window, area, 2);
    EXPECT_GT(dark, 50);
  }, "vel-config-cancel");
  form.ShowModal(TVelConfig::TabFont);
  EXPECT_TRUE(player.Played());
  ClosePacks();
}

// The sample game shows every tab and plays its banner.
TEST_F(FormViews, TheDemosStartUpMenuPlaysItsBanner) {
  test::TInFolder inDemo(test::DemoAsBuilt());
  ASSERT_TRUE(OpenPacks("GameData\\", ""));
  ReadGameDat(SystemConfig, OpenDataStream("System\\etc\\Game.dat").get());
  // The test relies on the menu being shown, so the demo must leave ConfigStartupSkip off.
  EXPECT_FALSE(SystemConfig.ConfigStartupSkip);
  TFormPlayer player(ToUtf8(Sjis("起動設定")), [](GtkWidget* window, GdkPixbuf* shot) {
    ASSERT_NE(shot, nullptr);
    SaveShot(shot, "startup_menu_demo.png");
    for (const char* tab : {"グラフィック", "サウンド", "ゲームパッド", "オプション", "情報"})
      EXPECT_NE(LabelWithText(window, ToUtf8(Sjis(tab))), nullptr) << tab;
    GtkWidget* banner = TFormPlayer::All<GtkDrawingArea>(window, GTK_TYPE_DRAWING_AREA).at(0);
    int x = 0, y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(banner, window, 0, 0, &x, &y));
    std::set<uint32_t> colours;
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    // Samples every third pixel of the square from 4 to 235 pixels in, 78 by 78 = 6084 points,
    // each packed as 0xRRGGBB; more than 20 distinct colours means a picture was painted.
    for (int row = y + 4; row < y + 236; row += 3)
      for (int col = x + 4; col < x + 236; col += 3) {
        const guchar* p = gdk_pixbuf_get_pixels(shot) + row * stride + col * channels;
        colours.insert(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
      }
    EXPECT_GT(colours.size(), 20u) << "the banner is blank";
  }, "vel-startup-start");
  EXPECT_TRUE(RunStartupMenu());
  EXPECT_TRUE(player.Played());
  ClosePacks();
}

} // namespace
} // namespace vel
