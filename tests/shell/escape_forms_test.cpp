#include "base/message_dialog.h"
#include "base/system_data.h"
#include "platform/gtk_form.h"
#include "platform/sjis.h"
#include "shell/config_apply.h"
#include "shell/exit_dialog.h"
#include "shell/quick_load_form.h"
#include "shell/vel_config_form.h"
#include "support/folder_guards.h"
#include "support/gtk_keys.h"
#include "support/gtk_shown.h"
#include "support/settings_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

namespace vel {
namespace {

// Presses Escape in the modal window once it is shown and drawn. A window that
// ignores it is closed by its close box ten seconds later, so the test fails
// instead of waiting for ever.
class TEscapePresser {
public:
  explicit TEscapePresser(std::function<void(GtkWidget*)> act) : act_(std::move(act)) {
    source_ = g_timeout_add(50, Tick, this);
  }
  ~TEscapePresser() {
    if (source_) g_source_remove(source_);
  }
  bool Pressed() const { return pressed_; }
  bool IgnoredIt() const { return ignored_; }

private:
  static constexpr gint64 kCloseLimitUs = 10 * G_USEC_PER_SEC;

  static gboolean Tick(gpointer data) { return static_cast<TEscapePresser*>(data)->Step(); }

  gboolean Step() {
    GtkWidget* shown = test::DrawnModalWindow();
    if (!shown) return pressed_ ? Done() : G_SOURCE_CONTINUE;
    if (!pressed_) {
      if (act_) act_(shown);
      test::PressKey(shown, GDK_KEY_Escape);
      pressed_ = true;
      pressedAt_ = g_get_monotonic_time();
    } else if (g_get_monotonic_time() - pressedAt_ > kCloseLimitUs) {
      ignored_ = true;
      gtk_window_close(GTK_WINDOW(shown));
      return Done();
    }
    return G_SOURCE_CONTINUE;
  }

  gboolean Done() {
    source_ = 0;
    return G_SOURCE_REMOVE;
  }

  std::function<void(GtkWidget*)> act_;
  guint source_ = 0;
  gint64 pressedAt_ = 0;
  bool pressed_ = false;
  bool ignored_ = false;
};

struct TEscapeCase {
  const char* form;
  std::function<int()> show; // shows the form and answers what it answered
  int cancelled;             // the answer of its cancel or close box
  std::function<void(GtkWidget*)> act = nullptr; // what the player changed before Escape
};

void PrintTo(const TEscapeCase& c, std::ostream* out) { *out << c.form; }

// The first widget of a type under `root`, depth first.
GtkWidget* FirstOf(GtkWidget* root, GType type) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(root, type) && gtk_widget_get_mapped(root)) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  for (GList* child = children; child && !found; child = child->next) found = FirstOf(GTK_WIDGET(child->data), type);
  g_list_free(children);
  return found;
}

class EscapeClosesForms : public testing::TestWithParam<TEscapeCase> {
protected:
  void SetUp() override {
    if (!GtkReady()) GTEST_SKIP() << "no display";
    SystemConfig = TSystemData{};
  }

  test::TSettingsGuard settings_;
  test::TTempDir dir_;
  test::TInFolder in_{dir_.Path()};
};

TEST_P(EscapeClosesForms, AsItsCancel) {
  TEscapePresser presser(GetParam().act);
  EXPECT_EQ(GetParam().show(), GetParam().cancelled);
  EXPECT_TRUE(presser.Pressed());
  EXPECT_FALSE(presser.IgnoredIt()) << "Escape left the window open";
}

// The configuration dialog answers nothing: Escape must put back the volume
// the player moved, as its cancel does.
int ConfigurationKeepsTheVolume() {
  TConfigApply apply;
  TVelConfigForm form(apply);
  const int32_t before = SystemConfig.BGMVolume;
  form.ShowModal(TVelConfig::TabVolume);
  return SystemConfig.BGMVolume == before ? 0 : 1;
}

void MoveFirstSlider(GtkWidget* window) {
  GtkWidget* scale = FirstOf(window, GTK_TYPE_SCALE);
  ASSERT_NE(scale, nullptr);
  gtk_range_set_value(GTK_RANGE(scale), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EscapeClosesForms,
    testing::Values(
        TEscapeCase{"ExitQuestion",
                    [] { return ShowExitDialog("", Sjis("終了しますか？"), Sjis("終了"), Sjis("タイトルへ"), ""); }, -1},
        TEscapeCase{"OverwriteQuestion",
                    [] { return AskYesNo("", Sjis("上書きしますか？"), Sjis("はい"), Sjis("いいえ")); }, 0},
        TEscapeCase{"QuickLoadList",
                    [] {
                      TQuickLoadForm form;
                      return ShowQuickLoadView(form);
                    },
                    TQuickLoadForm::kCancel},
        TEscapeCase{"Configuration", ConfigurationKeepsTheVolume, 0, MoveFirstSlider}),
    [](const testing::TestParamInfo<TEscapeCase>& info) { return std::string(info.param.form); });

} // namespace
} // namespace vel
