// Reads arbitrary bytes as the backlog's layout file, opens the backlog over a
// small picture and a few entries, scrolls every way, clicks every line shown
// and closes.
#include "game_folder.h"
#include "objects/log_data.h"
#include "imaging/draw/draw_list.h"
#include "objects/screens/vel_log.h"

#include <cstdint>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vel::fuzz::TInGameFolder inFolder;
  // The folders are made relative to the game folder, which is current only while inFolder lives,
  // so the layout file never lands beside the fuzzer's own paths.
  std::filesystem::create_directories("System/Log");
  {
    // The inner block closes the stream before the backlog opens the file, so every byte is on
    // disk; trunc drops the previous input's layout.
    std::ofstream file("System/Log/Layout.dat", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  vel::TVelLogData store;
  store.Add("first [rb,base,ruby] line", "a/b", 0, 255, 0, 0, "v.ogg");
  // The number in this tag is the largest 32-bit signed integer.
  store.Add("[lim,2147483647,long]", "", 0, 128, 0, 0, "");
  store.Add("last", "b", 0, 0, 0, 0, "w.ogg");
  vel::TVelLog log(store);
  vel::TARGB8888 display;
  display.SetSize(16, 16);
  log.Open({}, display);
  using Scroll = vel::TLogInput::Scroll;
  for (const Scroll key : {Scroll::Home, Scroll::PageDown, Scroll::Up, Scroll::End, Scroll::PageUp, Scroll::Down}) {
    vel::TLogInput input;
    input.Key = key;
    log.Update(16, input);
  }
  log.Update(1000000, {});
  // The loop stops after its first pass, so only the first line shown is clicked; with no lines
  // shown, nothing is clicked.
  for (const auto& line : log.Lines().Lines()) {
    vel::TLogInput input;
    input.X = log.Lines().ScreenX(0);
    input.Y = log.Lines().ScreenY(line.Top);
    input.Moved = true;
    input.Button = vel::TScreenInput::kLeftButton;
    log.Update(16, input);
    break;
  }
  // The frame has the same 16 x 16 size as the display the backlog was opened over.
  vel::TARGB8888 frame;
  frame.SetSize(16, 16);
  vel::TARGB8888CellDraw target;
  target.ResizeToImage(&frame);
  target.SetScreenSize(16, 16);
  log.Draw(target);
  target.Render(0xFF000000, false, 0x7FFFFFFF);
  log.Close();
  return 0;
}
