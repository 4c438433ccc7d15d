/*
 * Builds the GTK form over a TVelConfig and keeps the two in step. Run makes seven notebook pages
 * in TTab order, so page numbers and the model's tab numbers agree. It then hides the pages and
 * reset buttons the model turns off, loads every control through Refresh and runs modally. Most
 * control signals write their change into the model and then call Refresh, so derived controls
 * such as read-outs, the AA box and the font preview follow. A 50 ms GLib timer copies the current
 * page into the model, advances the speed preview and shows the report once it is built.
 */
#include "shell/vel_config_view.h"

#include "base/data_access.h"
#include "platform/gtk_form.h"
#include "platform/sjis.h"
#include "shell/form_widgets.h"
#include "shell/vel_config.h"

#include <array>
#include <memory>

namespace vel {
namespace {

using TBox = TVelConfig::TBox;
using TSlider = TVelConfig::TSlider;
using TText = TVelConfig::TText;

// The font preview's size in pixels: DrawFontPreview draws at it and OnDrawSample paints at it.
constexpr int kPreviewWidth = 384;
constexpr int kPreviewHeight = 56;
// Each voice picture is painted into a 40 x 60 area.
constexpr int kVoiceImageWidth = 40;
constexpr int kVoiceImageHeight = 60;

class TConfigView {
public:
  explicit TConfigView(TVelConfig& model) : model_(model) {}

  int Run() {
    GtkWidget* content = nullptr;
    // NewFormWindow hands back the content box through its last argument.
    window_ = NewFormWindow(Sjis("コンフィグ設定"), GTK_ORIENTATION_VERTICAL, content);

    notebook_ = gtk_notebook_new();
    gtk_box_pack_start(GTK_BOX(content), notebook_, TRUE, TRUE, 0);
    // Pages must be added in TTab order, because pages_ and the notebook's page numbers are
    // indexed by tab.
    AddPage("システム", SystemPage());
    AddPage("音量", VolumePage());
    AddPage("ボイス", VoicePage());
    AddPage("メッセージ", MessagePage());
    AddPage("フォント", FontPage());
    AddPage("情報", InfoPage());
    AddPage("TCP通信", TcpPage());

    GtkWidget* buttons = NewButtonRow();
    // The OK button is made without a container, then put at the front of the row ahead of Cancel.
    GtkWidget* ok = Button("設定", "vel-config-ok", [this] { EndModal(GTK_WINDOW(window_), TVelConfig::Ok); });
    Button("キャンセル", "vel-config-cancel", [this] { EndModal(GTK_WINDOW(window_), TVelConfig::Cancel); },
           buttons);
    gtk_container_add(GTK_CONTAINER(buttons), ok);
    gtk_box_reorder_child(GTK_BOX(buttons), ok, 0);
    gtk_box_pack_start(GTK_BOX(content), buttons, FALSE, FALSE, 0);

    // Showing everything comes first; the turned-off pages and reset buttons are hidden after it,
    // or show_all would show them again.
    gtk_widget_show_all(content);
    for (int tab = 0; tab < TVelConfig::TabCount; ++tab)
      if (!model_.TabShown(tab)) gtk_widget_hide(pages_[static_cast<size_t>(tab)]);
    for (GtkWidget* reset : resets_) gtk_widget_set_visible(reset, model_.ResetButtonsShown());
    // Refresh runs after every control exists, so none of its loops meets a missing widget.
    Refresh();
    // SelectTab only ever takes a shown tab, so this page is visible.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook_), model_.Tab());
    gtk_widget_grab_focus(ok);
    // The timer starts only after everything it touches exists.
    timer_ = g_timeout_add(TVelConfig::TimerMs, OnTimer, this);
    g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroy), this);
    // Cancel is passed to RunModal as the default result.
    return RunModal(GTK_WINDOW(window_), TVelConfig::Cancel);
  }

private:
  // The timer stops with the window.
  static void OnDestroy(GtkWidget*, gpointer data) {
    auto* view = static_cast<TConfigView*>(data);
    // timer_ is zeroed, so a second destroy signal does not remove the source twice.
    if (view->timer_) g_source_remove(view->timer_);
    view->timer_ = 0;
  }

  static gboolean OnTimer(gpointer data) {
    static_cast<TConfigView*>(data)->Tick();
    // Keeps firing until OnDestroy removes the source.
    return G_SOURCE_CONTINUE;
  }

  void Tick() {
    // The model follows the notebook, so its Tick knows whether the message or information tab
    // shows; SelectTab refuses a hidden page's number.
    model_.SelectTab(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook_)));
    // The memo is filled only on the tick that builds the report; the refresh button fills it
    // itself.
    const bool hadReport = !model_.Report().empty();
    model_.Tick(TVelConfig::TimerMs);
    gtk_label_set_text(GTK_LABEL(preview_), model_.PreviewText().c_str());
    if (!hadReport && !model_.Report().empty()) SetMemo(memo_, model_.Report());
  }

  void AddPage(std::string_view title, GtkWidget* page) {
    AppendPage(notebook_, Sjis(title), page);
    // pageCount_ gives each page its tab index in call order.
    pages_[pageCount_++] = page;
  }

  GtkWidget* Button(std::string_view text, const char* name, std::function<void()> handler,
                    GtkWidget* container = nullptr) {
    return SignalButton(signals_, Sjis(text), name, std::move(handler), container);
  }

  GtkWidget* Box(TBox box) {
    // Created with the model's index already selected, before any handler is connected.
    GtkWidget* combo = SjisCombo(TVelConfig::BoxItems(box), model_.BoxIndex(box));
    boxes_[static_cast<size_t>(box)] = combo;
    // Refresh follows, because a choice can change other controls, such as the font controls after
    // an AA change.
    signals_.On(combo, "changed", [this, box, combo] {
      model_.ChooseBox(box, gtk_combo_box_get_active(GTK_COMBO_BOX(combo)));
      Refresh();
    });
    return combo;
  }

  void SliderRow(GtkGrid* grid, int row, std::string_view caption, TSlider slider) {
    GtkWidget* scale = PositionScale(TVelConfig::SliderMax, model_.SliderPosition(slider));
    GtkWidget* readOut = SjisLabel(model_.SliderText(slider));
    // The read-out has a fixed width, so the scale does not move as the text changes length.
    gtk_widget_set_size_request(readOut, 90, -1);
    sliders_[static_cast<size_t>(slider)] = scale;
    readOuts_[static_cast<size_t>(slider)] = readOut;
    signals_.On(scale, "value-changed", [this, slider, scale] {
      // The scale's value is rounded to the nearest whole position: 4.6 gives 5.
      model_.MoveSlider(slider, static_cast<int>(gtk_range_get_value(GTK_RANGE(scale)) + 0.5));
      Refresh();
    });
    AddRow(grid, row, Sjis(caption), {scale, readOut});
  }

  void ResetButton(GtkGrid* grid, int row, TVelConfig::TReset group) {
    // Every reset button has the same widget name; each handler carries its own group.
    GtkWidget* button = Button("初期設定に戻す", "vel-config-reset", [this, group] {
      model_.Reset(group);
      Refresh();
    });
    // Kept so Run can show or hide them all by ResetButtonsShown.
    resets_.push_back(button);
    gtk_grid_attach(grid, button, 0, row, 1, 1);
  }

  GtkWidget* SystemPage() {
    GtkGrid* grid = NewFormGrid();
    AddRow(grid, 0, Sjis("キャッシュサイズ"), {Box(TBox::CacheSize)});
    AddRow(grid, 1, Sjis("画面モード"), {Box(TBox::FullScreen)});
    AddRow(grid, 2, Sjis("カラーモード"), {Box(TBox::ColorMode)});
    AddRow(grid, 3, Sjis("インターレース"), {Box(TBox::Interlace)});
    AddRow(grid, 4, Sjis("FPSリミッタ"), {Box(TBox::FPSLimit)});
    ResetButton(grid, 5, TVelConfig::TReset::System);
    return GTK_WIDGET(grid);
  }

  GtkWidget* VolumePage() {
    GtkGrid* grid = NewFormGrid();
    SliderRow(grid, 0, "ＢＧＭの音量", TSlider::BGM);
    SliderRow(grid, 1, "ボイスの音量", TSlider::Voice);
    SliderRow(grid, 2, "効果音の音量", TSlider::SE);
    ResetButton(grid, 3, TVelConfig::TReset::Volume);
    return GTK_WIDGET(grid);
  }

  GtkWidget* VoicePage() {
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(scrolled, -1, 74 * 3);
    GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_container_add(GTK_CONTAINER(scrolled), rows);
    const auto& voiceRows = model_.VoiceRows();
    // Rows are packed in model order, so a widget's index is the row index the handlers and
    // Refresh use.
    for (size_t row = 0; row < voiceRows.size(); ++row) gtk_box_pack_start(GTK_BOX(rows), VoiceRow(row), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), scrolled, TRUE, TRUE, 0);
    GtkGrid* grid = NewFormGrid();
    ResetButton(grid, 0, TVelConfig::TReset::Voice);
    gtk_box_pack_start(GTK_BOX(page), GTK_WIDGET(grid), FALSE, FALSE, 0);
    return page;
  }

  GtkWidget* VoiceRow(size_t row) {
    const TVelConfig::TVoiceRow& spec = model_.VoiceRows()[row];
    // Captions are Shift-JIS in the model and converted to UTF-8 for GTK.
    GtkWidget* frame = gtk_frame_new(ToUtf8(spec.caption).c_str());
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(line), 4);
    gtk_container_add(GTK_CONTAINER(frame), line);
    for (const std::string& name : spec.images) {
      auto picture = LoadVoicePicture(name);
      // A picture that fails to load is left out, with no placeholder.
      if (!picture) continue;
      GtkWidget* area = gtk_drawing_area_new();
      gtk_widget_set_size_request(area, kVoiceImageWidth, kVoiceImageHeight);
      // The draw handler gets the raw picture; pictures_ owns it for the view's lifetime, so the
      // pointer stays valid.
      g_signal_connect(area, "draw", G_CALLBACK(OnDrawPicture), picture.get());
      pictures_.push_back(std::move(picture));
      gtk_box_pack_start(GTK_BOX(line), area, FALSE, FALSE, 0);
    }
    GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(texts), SjisLabel(spec.text), FALSE, FALSE, 0);
    GtkWidget* scale = PositionScale(TVelConfig::SliderMax, model_.VoicePosition(row));
    gtk_box_pack_start(GTK_BOX(texts), scale, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(line), texts, TRUE, TRUE, 0);
    GtkWidget* mute = gtk_check_button_new_with_label(ToUtf8(Sjis("ミュート")).c_str());
    gtk_box_pack_start(GTK_BOX(line), mute, FALSE, FALSE, 0);
    // voiceScales_ and voiceMutes_ grow in row order, matching the model's row indexes.
    voiceScales_.push_back(scale);
    voiceMutes_.push_back(mute);
    // A voice change touches only its own row, so no Refresh follows.
    signals_.On(scale, "value-changed", [this, row, scale] {
      model_.MoveVoice(row, static_cast<int>(gtk_range_get_value(GTK_RANGE(scale)) + 0.5));
    });
    signals_.On(mute, "toggled", [this, row, mute] {
      model_.MuteVoice(row, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(mute)));
    });
    return frame;
  }

  // A row's picture as named, or with one of the picture extensions added.
  static std::unique_ptr<TARGB8888> LoadVoicePicture(const std::string& name) {
    // Tries the name as given, then with .bmp, .jpg and .png, returning the first that opens,
    // loads and is not empty; an image error moves on to the next extension.
    for (const char* extension : {"", ".bmp", ".jpg", ".png"}) {
      const std::string path = name + extension;
      auto stream = OpenDataStreamLogged(path);
      if (!stream) continue;
      auto picture = std::make_unique<TARGB8888>();
      try {
        if (picture->LoadFromStream(stream.get(), path) && !picture->Empty()) return picture;
      } catch (const EImageError&) {
      }
    }
    // No candidate loaded.
    return nullptr;
  }

  static gboolean OnDrawPicture(GtkWidget*, cairo_t* cr, gpointer data) {
    // The picture is painted into the fixed voice-image size.
    PaintPicture(cr, *static_cast<const TARGB8888*>(data), kVoiceImageWidth, kVoiceImageHeight);
    return TRUE;
  }

  GtkWidget* MessagePage() {
    GtkGrid* grid = NewFormGrid();
    SliderRow(grid, 0, "メッセージ スピード", TSlider::MessageSpeed);
    SliderRow(grid, 1, "メッセージウインドの不透明度", TSlider::MessageAlpha);
    SliderRow(grid, 2, "１文字の待ち時間", TSlider::AutoWait);
    SliderRow(grid, 3, "クリックの待ち時間", TSlider::AutoClick);
    // Starts empty; each timer tick sets its text from PreviewText.
    preview_ = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(preview_), 0.0f);
    SetStyle(preview_, "ＭＳ ゴシック", 16);
    gtk_grid_attach(grid, preview_, 1, 4, 2, 1);
    ResetButton(grid, 5, TVelConfig::TReset::Message);
    return GTK_WIDGET(grid);
  }

  GtkWidget* FontPage() {
    GtkGrid* grid = NewFormGrid();
    fontNames_ = gtk_combo_box_text_new();
    // Items follow FontNames order, so the active index is the index ChooseFontName takes.
    for (const TFontChoice& choice : model_.FontNames())
      gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(fontNames_), ToUtf8(choice.name).c_str());
    signals_.On(fontNames_, "changed", [this] {
      // The active index is -1 with nothing selected, which ChooseFontName ignores.
      model_.ChooseFontName(gtk_combo_box_get_active(GTK_COMBO_BOX(fontNames_)));
      Refresh();
    });
    AddRow(grid, 0, Sjis("フォント"), {fontNames_});
    GtkWidget* checks = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    const std::array<std::pair<int32_t, const char*>, 3> styles{
        {{TVelConfig::StyleBold, "太字"}, {TVelConfig::StyleShadow, "影をつける"}, {TVelConfig::StyleOutline, "縁をつける"}}};
    for (size_t i = 0; i < styles.size(); ++i) {
      GtkWidget* check = gtk_check_button_new_with_label(ToUtf8(Sjis(styles[i].second)).c_str());
      styleChecks_[i] = check;
      const int32_t bit = styles[i].first;
      // The bit is captured by value, so each check sets or clears only its own style bit.
      signals_.On(check, "toggled", [this, bit, check] {
        model_.SetFontStyle(bit, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)));
        Refresh();
      });
      gtk_box_pack_start(GTK_BOX(checks), check, FALSE, FALSE, 0);
    }
    AddRow(grid, 1, Sjis("スタイル"), {checks});
    AddRow(grid, 2, Sjis("アンチエイリアス"), {Box(TBox::FontAA)});
    swatch_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(swatch_, 24, 24);
    gtk_widget_set_halign(swatch_, GTK_ALIGN_START);
    gtk_widget_set_valign(swatch_, GTK_ALIGN_CENTER);
    // The swatch reads the model's colour on every draw; Refresh queues the redraw.
    g_signal_connect(swatch_, "draw", G_CALLBACK(OnDrawSwatch), this);
    GtkWidget* colour = Button("色変更", "vel-config-colour", [this] { ChooseColour(); });
    AddRow(grid, 3, Sjis("影と縁の色"), {swatch_, colour});
    sample_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(sample_, kPreviewWidth, kPreviewHeight);
    g_signal_connect(sample_, "draw", G_CALLBACK(OnDrawSample), this);
    gtk_grid_attach(grid, sample_, 0, 4, 3, 1);
    ResetButton(grid, 5, TVelConfig::TReset::Font);
    return GTK_WIDGET(grid);
  }

  void ChooseColour() {
    GtkWidget* dialog = gtk_color_chooser_dialog_new(ToUtf8(Sjis("色変更")).c_str(), GTK_WINDOW(window_));
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
    const uint32_t rgb = model_.StyleColour();
    // 0xRRGGBB is split into channels from 0 to 1 for GTK, fully opaque.
    const GdkRGBA current{((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &current);
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
      GdkRGBA chosen{};
      gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &chosen);
      // Channels are rounded to the nearest byte: 0.5 gives 128.
      const auto channel = [](double value) { return static_cast<uint32_t>(value * 255.0 + 0.5) & 255; };
      model_.ChooseStyleColour(channel(chosen.red) << 16 | channel(chosen.green) << 8 | channel(chosen.blue));
      Refresh();
    }
    // Destroyed whatever the response was.
    gtk_widget_destroy(dialog);
  }

  static gboolean OnDrawSwatch(GtkWidget*, cairo_t* cr, gpointer data) {
    const uint32_t rgb = static_cast<TConfigView*>(data)->model_.StyleColour();
    cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
    cairo_paint(cr);
    return TRUE;
  }

  static gboolean OnDrawSample(GtkWidget*, cairo_t* cr, gpointer data) {
    // Paints the picture that Refresh last drew into samplePicture_.
    PaintPicture(cr, static_cast<TConfigView*>(data)->samplePicture_, kPreviewWidth, kPreviewHeight);
    return TRUE;
  }

  GtkWidget* InfoPage() {
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_box_pack_start(GTK_BOX(page), MemoView(&memo_), TRUE, TRUE, 0);
    // May be empty at first; Tick fills the memo once the information tab builds the report.
    SetMemo(memo_, model_.Report());
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    // Copies the report as it stands, even if it is still empty.
    Button("クリップボードにコピー", "vel-config-copy", [this] { CopyToClipboard(model_.Report()); }, buttons);
    Button("更新", "vel-config-refresh", [this] {
      model_.RefreshReport();
      SetMemo(memo_, model_.Report());
    }, buttons);
    gtk_box_pack_start(GTK_BOX(page), buttons, FALSE, FALSE, 0);
    return page;
  }

  GtkWidget* TcpPage() {
    GtkGrid* grid = NewFormGrid();
    AddRow(grid, 0, Sjis("SOCKタイプ"), {Box(TBox::SockType)});
    const std::array<std::pair<TText, const char*>, 4> fields{{{TText::ProxyHost, "プロキシアドレス"},
                                                               {TText::ProxyPort, "ポート番号"},
                                                               {TText::UserName, "ユーザーネーム"},
                                                               {TText::PassWord, "パスワード"}}};
    for (size_t i = 0; i < fields.size(); ++i) {
      GtkWidget* entry = gtk_entry_new();
      const TText field = fields[i].first;
      // The password is typed unseen.
      if (field == TText::PassWord) gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
      entries_[i] = entry;
      // No Refresh follows, so the entry keeps the text as typed while the model stores it
      // trimmed.
      signals_.On(entry, "changed", [this, field, entry] {
        // Text with no Shift-JIS form is not taken.
        if (auto text = FromUtf8(gtk_entry_get_text(GTK_ENTRY(entry)))) model_.SetText(field, *text);
      });
      AddRow(grid, static_cast<int>(i) + 1, Sjis(fields[i].second), {entry});
    }
    ResetButton(grid, 5, TVelConfig::TReset::Tcp);
    return GTK_WIDGET(grid);
  }

  // Every control from the model, without running their handlers.
  void Refresh() {
    signals_.loading = true;
    // Null slots, for boxes not yet built, are skipped.
    for (size_t box = 0; box < boxes_.size(); ++box)
      if (boxes_[box]) gtk_combo_box_set_active(GTK_COMBO_BOX(boxes_[box]), model_.BoxIndex(static_cast<TBox>(box)));
    for (size_t slider = 0; slider < sliders_.size(); ++slider) {
      if (!sliders_[slider]) continue;
      gtk_range_set_value(GTK_RANGE(sliders_[slider]), model_.SliderPosition(static_cast<TSlider>(slider)));
      // Read-outs are converted from Shift-JIS for GTK.
      gtk_label_set_text(GTK_LABEL(readOuts_[slider]), ToUtf8(model_.SliderText(static_cast<TSlider>(slider))).c_str());
    }
    for (size_t row = 0; row < voiceScales_.size(); ++row) {
      gtk_range_set_value(GTK_RANGE(voiceScales_[row]), model_.VoicePosition(row));
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(voiceMutes_[row]), model_.VoiceMuted(row));
    }
    // The combo is left alone while no font name has matched.
    if (model_.FontNameIndex() >= 0) gtk_combo_box_set_active(GTK_COMBO_BOX(fontNames_), model_.FontNameIndex());
    const std::array<int32_t, 3> bits{TVelConfig::StyleBold, TVelConfig::StyleShadow, TVelConfig::StyleOutline};
    for (size_t i = 0; i < bits.size(); ++i)
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(styleChecks_[i]), model_.FontStyle(bits[i]));
    const std::array<TText, 4> fields{TText::ProxyHost, TText::ProxyPort, TText::UserName, TText::PassWord};
    for (size_t i = 0; i < fields.size(); ++i) {
      const std::string text = ToUtf8(model_.Text(fields[i]));
      // An entry is set only when its text differs from the model's.
      if (text != gtk_entry_get_text(GTK_ENTRY(entries_[i]))) gtk_entry_set_text(GTK_ENTRY(entries_[i]), text.c_str());
      // All four entries follow TcpEnabled, so choosing a socks type in the box, which calls
      // Refresh, enables or disables them.
      gtk_widget_set_sensitive(entries_[i], model_.TcpEnabled());
    }
    // The font preview is redrawn on every Refresh, then both drawing areas are queued to repaint.
    model_.DrawFontPreview(samplePicture_, kPreviewWidth, kPreviewHeight);
    gtk_widget_queue_draw(sample_);
    gtk_widget_queue_draw(swatch_);
    signals_.loading = false;
  }

  TVelConfig& model_;
  TFormSignals signals_;
  guint timer_ = 0;
  GtkWidget* window_ = nullptr;
  GtkWidget* notebook_ = nullptr;
  std::array<GtkWidget*, TVelConfig::TabCount> pages_{};
  // Next free slot in pages_, filled by AddPage.
  size_t pageCount_ = 0;
  std::array<GtkWidget*, static_cast<size_t>(TBox::Count)> boxes_{};
  std::array<GtkWidget*, static_cast<size_t>(TSlider::Count)> sliders_{};
  std::array<GtkWidget*, static_cast<size_t>(TSlider::Count)> readOuts_{};
  std::vector<GtkWidget*> resets_;
  std::vector<GtkWidget*> voiceScales_;
  std::vector<GtkWidget*> voiceMutes_;
  // Owns the voice pictures that the draw handlers point at.
  std::vector<std::unique_ptr<TARGB8888>> pictures_;
  GtkWidget* preview_ = nullptr;
  GtkWidget* fontNames_ = nullptr;
  std::array<GtkWidget*, 3> styleChecks_{};
  GtkWidget* swatch_ = nullptr;
  GtkWidget* sample_ = nullptr;
  // Drawn by DrawFontPreview in Refresh and painted by OnDrawSample.
  TARGB8888 samplePicture_;
  GtkWidget* memo_ = nullptr;
  // Ordered ProxyHost, ProxyPort, UserName, PassWord, matching TcpPage's and Refresh's lists.
  std::array<GtkWidget*, 4> entries_{};
};

} // namespace

// The view lives for one modal run and returns that run's result.
int ShowVelConfigView(TVelConfig& model) { return TConfigView(model).Run(); }

} // namespace vel
