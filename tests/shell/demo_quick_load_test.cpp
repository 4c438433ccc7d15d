#include "devices/ksax7.h"
#include "devices/vorbis_file_dll.h"
#include "objects/drawable_objects.h"
#include "objects/messages/message_lib.h"
#include "platform/native_forms.h"
#include "script/saves/save_folder.h"
#include "shell/engine_fixture.h"
#include "shell/quick_load_form.h"

#include <filesystem>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// The sample game in the engine, with its sound; F5 and F9 are its quick save
// and quick load keys.
class DemoQuickLoad : public EngineTest {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadVorbisFileDLL("DLL\\wuvorbis.dll")); }

  DemoQuickLoad() {
    SystemConfig.ScreenWidth = 640;
    SystemConfig.ScreenHeight = 480;
    SystemConfig.FPSLimit = 60;
    SystemConfig.QuickSaveCount = 8;
    ksax_.ChannelCount = 16;
    EXPECT_TRUE(ksax_.Initialize());
    pack_.SetSound(&ksax_);
    fs::copy(fs::path(VEL_BINARY_DIR) / "demo" / "GameData", folder_.Path() / "GameData", fs::copy_options::recursive);
    SystemInputQueue().TakeAll();
  }
  ~DemoQuickLoad() override { engine_.reset(); }

  ScriptWaitState WaitState() { return engine_->GameScript().CurrentRoutine().WaitState; }
  bool ReadUntilALineWaits(int limit) {
    for (int i = 0; i < limit; ++i) {
      if (WaitState() == ScriptWaitState::MessagePageWait) return true;
      Frames(1);
    }
    return false;
  }
  void Press(int32_t key) {
    SystemInputQueue().Push(TInputEvent::KeyDown(key));
    Frames(1);
    SystemInputQueue().Push(TInputEvent::KeyUp(key));
    Frames(1);
  }
  // The marked-up text on the page of a message object: the window "win" or
  // the save notice "notice"; "" without it.
  std::string WindowPage(const std::string& name = "win") {
    // The object of a script variable is named "<depth>_<name>,<index>".
    TVelObjectManager& objects = engine_->GameScript().Objects();
    for (int i = 0; i < objects.Count(); ++i) {
      TVelObjectDataCustom* object = objects.Item(i);
      if (object->Kind() != ObjectKind::Message || !object->Name().ends_with("_" + name + ",0")) continue;
      const auto& window = dynamic_cast<TMessageLib&>(static_cast<TVelObjectDataDrawable*>(object)->Presentation());
      return SjisToUtf8(window.Layout().Values().pending).value_or("(not Shift-JIS)");
    }
    return "";
  }

  TKSAX7 ksax_{TSoundBackend::Headless, folder_.Path() / "heard.wav"};
};

TEST_F(DemoQuickLoad, TheQuickLoadListBringsBackTheQuickSavedLine) {
  BootPacks();
  // A click skips the opening movie.
  Frames(29);
  Click(320, 240);
  ASSERT_TRUE(ReadUntilALineWaits(1800));
  Frames(10);
  const std::string firstLine = WindowPage();
  ASSERT_NE(firstLine.find("ようこそ"), std::string::npos);
  Press(vk::F1 + 4);
  Frames(5);
  ASSERT_TRUE(SaveFileExists("QuickSaveData0.svd"));
  // The quick save's notice at the top right, gone two seconds later.
  EXPECT_NE(WindowPage("notice").find("クイックセーブしました"), std::string::npos);
  const auto notice = [&] { return device_.Frame()[30 * 640 + 405] == 0xFF80FF80u; };
  EXPECT_TRUE(notice());
  Frames(120);
  EXPECT_FALSE(notice());
  // A click a second reads on to the next line.
  for (int i = 0; i < 10 && WindowPage() == firstLine; ++i) {
    Frames(60);
    Click(320, 240);
  }
  ASSERT_NE(WindowPage(), firstLine) << "the next line is read";

  TScriptedForm<TQuickLoadForm> list({[](TQuickLoadForm& form) {
    form.SelectRow(0);
    return form.Ok() ? TQuickLoadForm::kOk : TQuickLoadForm::kCancel;
  }});
  Press(vk::F1 + 8);
  Frames(5);
  EXPECT_EQ(list.Opened(), 1);
  EXPECT_EQ(WaitState(), ScriptWaitState::MessagePageWait);
  EXPECT_EQ(WindowPage(), firstLine) << "the quick-saved line stands in the window again";
  EXPECT_TRUE(ErrorLogLines().empty());
}

} // namespace
} // namespace vel::test
