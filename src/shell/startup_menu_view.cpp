/*
 * Builds the GTK window over a TStartupMenu model. Each combo row starts at the model's index and
 * forwards changes through ChooseBox, and each reset button calls Reset; both are followed by
 * Refresh, which re-reads every box. A GLib timeout drives the model's Tick, redraws the banner
 * when a cell changed, fills the report memo once it exists, and replaces itself when the
 * frame-rate box changes the interval. Run builds every page first, then hides the tabs, rows and
 * reset buttons the model hides, and blocks in RunModal until a button or the close box ends it.
 */
#include "shell/startup_menu_view.h"

#include "platform/clock.h"
#include "platform/gtk_form.h"
#include "platform/sjis.h"
#include "shell/form_widgets.h"
#include "shell/startup_menu.h"

#include <array>

namespace vel {
namespace {

using TBox = TStartupMenu::TBox;

// Lives only for one modal run on ShowStartupMenuView's stack, while the timer and signal handlers
// hold its pointer.
class TStartupView {
public:
  explicit TStartupView(TStartupMenu& model) : model_(model) {}

  int Run() {
    GtkWidget* content = nullptr;
    window_ = NewFormWindow(Sjis("起動設定"), GTK_ORIENTATION_HORIZONTAL, content);

    banner_ = gtk_drawing_area_new();
    // The area is BannerSize square, so only the top-left part of the BannerBuffer image appears.
    gtk_widget_set_size_request(banner_, TStartupMenu::BannerSize, TStartupMenu::BannerSize);
    gtk_widget_set_valign(banner_, GTK_ALIGN_START);
    g_signal_connect(banner_, "draw", G_CALLBACK(OnDrawBanner), this);
    gtk_box_pack_start(GTK_BOX(content), banner_, FALSE, FALSE, 0);

    GtkWidget* side = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_box_pack_start(GTK_BOX(content), side, TRUE, TRUE, 0);
    notebook_ = gtk_notebook_new();
    gtk_box_pack_start(GTK_BOX(side), notebook_, TRUE, TRUE, 0);
    // Pages are added in TTab order, so notebook page numbers equal tab values; Tick and Run rely
    // on this.
    AddPage("グラフィック", GraphicPage());
    AddPage("サウンド", SoundPage());
    AddPage("ゲームパッド", GamePadPage());
    AddPage("オプション", OptionPage());
    AddPage("情報", InfoPage());

    GtkWidget* buttons = NewButtonRow();
    GtkWidget* start = Button("起動", "vel-startup-start", [this] {
      // StartGame runs before EndModal, so the chosen settings are in SystemConfig when the run
      // returns Start.
      model_.StartGame();
      EndModal(GTK_WINDOW(window_), TStartupMenu::Start);
    }, buttons);
    Button("終了", "vel-startup-quit", [this] { EndModal(GTK_WINDOW(window_), TStartupMenu::Quit); }, buttons);
    gtk_box_pack_start(GTK_BOX(side), buttons, FALSE, FALSE, 0);

    // Everything is shown first and then hidden, since showing everything afterwards would bring
    // back the hidden tabs and rows.
    gtk_widget_show_all(content);
    for (int tab = 0; tab < TStartupMenu::TabCount; ++tab)
      if (!model_.TabShown(tab)) gtk_widget_hide(pages_[static_cast<size_t>(tab)]);
    for (size_t box = 0; box < rows_.size(); ++box)
      for (GtkWidget* widget : rows_[box])
        if (widget && !model_.BoxShown(static_cast<TBox>(box))) gtk_widget_hide(widget);
    for (GtkWidget* reset : resets_) gtk_widget_set_visible(reset, model_.ResetButtonsShown());
    gtk_widget_grab_focus(start);
    // The first interval follows the frame-rate box as Create set it from SystemConfig.
    interval_ = model_.TimerIntervalMs();
    timer_ = g_timeout_add(static_cast<guint>(interval_), OnTimer, this);
    g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroy), this);
    // The close box answers Quit, so only 起動 leads to a start.
    return RunModal(GTK_WINDOW(window_), TStartupMenu::Quit);
  }

private:
  // The timer stops with the window.
  static void OnDestroy(GtkWidget*, gpointer data) {
    auto* view = static_cast<TStartupView*>(data);
    // Removing the source keeps OnTimer from reaching a view whose window is gone; zeroing timer_
    // keeps the removal to once.
    if (view->timer_) g_source_remove(view->timer_);
    view->timer_ = 0;
  }

  // When Tick answers G_SOURCE_REMOVE, it has already added the replacement source.
  static gboolean OnTimer(gpointer data) { return static_cast<TStartupView*>(data)->Tick(); }

  gboolean Tick() {
    // The model's active tab follows the notebook page; a page number the model hides is ignored
    // by ShowTab.
    model_.ShowTab(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook_)));
    // Checked before the model's tick, so the memo is set exactly once: on the tick that builds
    // the report.
    const bool hadReport = !model_.Report().empty();
    // The banner is shown again only when a cell of it changed.
    if (model_.Tick(static_cast<int64_t>(NowMs()))) gtk_widget_queue_draw(banner_);
    if (!hadReport && !model_.Report().empty()) SetMemo(memo_, model_.Report());
    // The banner runs at the chosen frame rate.
    if (model_.TimerIntervalMs() == interval_) return G_SOURCE_CONTINUE;
    interval_ = model_.TimerIntervalMs();
    // The old source ends by returning G_SOURCE_REMOVE, and timer_ now names the new one, so
    // OnDestroy removes the right source. For example, choosing 80 FPS moves from 50 ms to 12 ms.
    timer_ = g_timeout_add(static_cast<guint>(interval_), OnTimer, this);
    return G_SOURCE_REMOVE;
  }

  static gboolean OnDrawBanner(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* view = static_cast<TStartupView*>(data);
    // White first, then the banner when loaded, then the frame; answering TRUE ends the draw
    // handling here.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (view->model_.HasBanner())
      PaintPicture(cr, view->model_.Banner(), TStartupMenu::BannerSize, TStartupMenu::BannerSize);
    PaintFrame(cr, TStartupMenu::BannerSize, TStartupMenu::BannerSize);
    return TRUE;
  }

  void AddPage(std::string_view title, GtkWidget* page) {
    AppendPage(notebook_, Sjis(title), page);
    // Called at most TabCount times, once per tab in order, because pages_ holds exactly that
    // many.
    pages_[pageCount_++] = page;
  }

  GtkWidget* Button(std::string_view text, const char* name, std::function<void()> handler,
                    GtkWidget* container = nullptr) {
    return SignalButton(signals_, Sjis(text), name, std::move(handler), container);
  }

  void BoxRow(GtkGrid* grid, int row, std::string_view caption, TBox box) {
    GtkWidget* combo = SjisCombo(TStartupMenu::BoxItems(box), model_.BoxIndex(box));
    // The handler forwards the choice and then calls Refresh. Refresh sets loading, so the changed
    // signals it causes do not come back here.
    signals_.On(combo, "changed", [this, box, combo] {
      model_.ChooseBox(box, gtk_combo_box_get_active(GTK_COMBO_BOX(combo)));
      Refresh();
    });
    boxes_[static_cast<size_t>(box)] = combo;
    GtkWidget* label = SjisLabel(Sjis(caption));
    gtk_grid_attach(grid, label, 0, row, 1, 1);
    gtk_grid_attach(grid, combo, 1, row, 1, 1);
    // Label and combo are kept per box so Run can hide the whole row together.
    rows_[static_cast<size_t>(box)] = {label, combo};
  }

  void ResetButton(GtkGrid* grid, int row, TStartupMenu::TReset group) {
    GtkWidget* button = Button("初期設定に戻す", "vel-startup-reset", [this, group] {
      model_.Reset(group);
      Refresh();
    });
    resets_.push_back(button);
    gtk_grid_attach(grid, button, 0, row, 2, 1);
  }

  GtkWidget* GraphicPage() {
    GtkGrid* grid = NewFormGrid();
    BoxRow(grid, 0, "画面モード", TBox::ScreenMode);
    BoxRow(grid, 1, "カラーモード", TBox::ColorMode);
    BoxRow(grid, 2, "FPSリミッタ", TBox::FPSLimit);
    BoxRow(grid, 3, "インターレース", TBox::Interlace);
    ResetButton(grid, 4, TStartupMenu::TReset::Graphic);
    return GTK_WIDGET(grid);
  }

  GtkWidget* SoundPage() {
    GtkGrid* grid = NewFormGrid();
    BoxRow(grid, 0, "サウンドバッファ", TBox::SoundBuffer);
    ResetButton(grid, 1, TStartupMenu::TReset::Sound);
    return GTK_WIDGET(grid);
  }

  GtkWidget* GamePadPage() {
    GtkGrid* grid = NewFormGrid();
    BoxRow(grid, 0, "ゲームパッド", TBox::GamePad);
    // The pad button belongs to no box row, so it is never hidden.
    GtkWidget* button = Button("ボタン設定", "vel-startup-pad", [this] { model_.PadSettings(); });
    gtk_grid_attach(grid, button, 0, 1, 2, 1);
    return GTK_WIDGET(grid);
  }

  GtkWidget* OptionPage() {
    GtkGrid* grid = NewFormGrid();
    BoxRow(grid, 0, "DirectShow", TBox::MovieDecoder);
    BoxRow(grid, 1, "CRCチェック", TBox::CRCCheck);
    BoxRow(grid, 2, "SurfaceMemory", TBox::SurfaceMemory);
    ResetButton(grid, 3, TStartupMenu::TReset::Option);
    return GTK_WIDGET(grid);
  }

  GtkWidget* InfoPage() {
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_box_pack_start(GTK_BOX(page), MemoView(&memo_), TRUE, TRUE, 0);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    // Copies the report as the model holds it, which is empty until the information tab has been
    // ticked.
    Button("クリップボードにコピー", "vel-startup-copy", [this] { CopyToClipboard(model_.Report()); }, buttons);
    gtk_box_pack_start(GTK_BOX(page), buttons, FALSE, FALSE, 0);
    return page;
  }

  // The boxes from the model (a reset changes several), without their handlers.
  void Refresh() {
    signals_.loading = true;
    // Every box is set again, not only the changed ones, so each combo matches the model after a
    // reset or a clamp.
    for (size_t box = 0; box < boxes_.size(); ++box)
      gtk_combo_box_set_active(GTK_COMBO_BOX(boxes_[box]), model_.BoxIndex(static_cast<TBox>(box)));
    signals_.loading = false;
  }

  TStartupMenu& model_;
  TFormSignals signals_;
  GtkWidget* window_ = nullptr;
  GtkWidget* notebook_ = nullptr;
  GtkWidget* banner_ = nullptr;
  GtkWidget* memo_ = nullptr;
  std::array<GtkWidget*, TStartupMenu::TabCount> pages_{};
  size_t pageCount_ = 0;
  // Indexed by TBox, and every entry is filled by a BoxRow before Refresh can run.
  std::array<GtkWidget*, static_cast<size_t>(TBox::Count)> boxes_{};
  std::array<std::array<GtkWidget*, 2>, static_cast<size_t>(TBox::Count)> rows_{};
  std::vector<GtkWidget*> resets_;
  int interval_ = 0;
  // Zero when no timeout is pending.
  guint timer_ = 0;
};

} // namespace

// The view is a temporary that ends with Run, which is why OnDestroy removes the timer.
int ShowStartupMenuView(TStartupMenu& model) { return TStartupView(model).Run(); }

} // namespace vel
