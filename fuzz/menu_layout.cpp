// Reads arbitrary bytes as the system menu's layout file, opens the menu over
// a small picture, clicks at every button's place, cancels and closes.
#include "game_folder.h"
#include "objects/screens/vel_menu.h"

#include <cstdint>
#include <fstream>

namespace {

// Answers the menu's questions with fixed values: no lock is ever set, skip, auto and scene return
// are on, read skip and scene skip are off.
class THost final : public vel::TMenuHost {
public:
  bool LockSet(vel::MenuLock) const override { return false; }
  bool CanSkip() const override { return true; }
  bool CanAuto() const override { return true; }
  bool CanReadSkip() const override { return false; }
  bool CanSceneReturn() const override { return true; }
  bool CanSceneSkip() const override { return false; }
  bool AnyQuickSave() const override { return true; }
  bool SelectSaveExists() const override { return false; }
  // Every non-empty name shares one value, and SetIntVariable writes it whatever the name, so a
  // value the menu sets reads back under any name; an empty name has no value.
  std::optional<int32_t> IntVariable(std::string_view name) const override {
    if (name.empty()) return std::nullopt;
    return value_;
  }
  void SetIntVariable(std::string_view, int32_t value) override { value_ = value; }
  // Labels are not run, so a button that jumps to a label changes nothing else.
  void RunLabel(std::string_view) override {}

private:
  int32_t value_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vel::fuzz::TInGameFolder inFolder;
  std::filesystem::create_directories("System/Menu");
  {
    std::ofstream file("System/Menu/Layout.dat", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  THost host;
  vel::TVelMenu menu(host);
  vel::TARGB8888 display;
  display.SetSize(16, 16);
  menu.Open({}, display);
  // Each click lands one pixel right of and below a button's position, one update per button, in
  // button order.
  for (int32_t i = 0; i < menu.ButtonCount(); ++i) {
    vel::TScreenInput input;
    input.X = menu.Button(i).X() + 1;
    input.Y = menu.Button(i).Y() + 1;
    input.Moved = true;
    input.Button = vel::TScreenInput::kLeftButton;
    menu.Update(16, input);
  }
  // Cancel is sent after all the clicks; the update with a very long elapsed time and no input
  // then comes before Close.
  vel::TScreenInput cancel;
  cancel.Cancel = true;
  menu.Update(16, cancel);
  menu.Update(1000000, {});
  menu.Close();
  return 0;
}
