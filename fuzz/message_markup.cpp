// Lays out arbitrary marked-up text in a message layout: eight leading bytes
// choose the text area, the flags, the speed, the line start and the tag
// mask; the rest is the text. Typing runs a bounded number of frame updates
// (leaving page waits as a click would), then ShowAll, then the page is
// rebuilt from its saved read position. The pen, the dirty rectangle and the
// read positions must stay consistent.
#include "box_text_slots.h"
#include "objects/messages/message_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vel::fuzz::TBoxSlots slots;
  uint8_t head[8] = {40, 30, 0x01, 0, 0, 0, 0, 0};
  size_t headSize = std::min<size_t>(size, 8);
  std::copy(data, data + headSize, head);
  std::string text(reinterpret_cast<const char*>(data) + headSize, size - headSize);

  vel::TMessageLayout layout;
  layout.SetTextRect({0, 0, head[0] * 2, head[1] * 2});
  vel::TMessageLayoutValues& v = layout.Values();
  v.pageStop = head[2] & 0x01;
  v.noWait = head[2] & 0x02;
  v.autoScroll = head[2] & 0x04;
  v.autoWait = head[2] & 0x08;
  v.vertical = head[2] & 0x10;
  v.defaultSpeed = head[3] == 255 ? -1 : head[3];
  v.lineStart = head[4];
  v.tagMask = head[5] | head[6] << 8 | head[7] << 16;
  layout.Clear();

  layout.SetText(text);
  vel::fuzz::CheckLayout(layout);
  for (int32_t frame = 0; frame < 64 && v.state != vel::kTypingIdle; ++frame) {
    layout.Update(16 + frame * 7);
    if (v.state == vel::kTypingPageWait) layout.ResumeAfterPageWait();
    vel::fuzz::CheckLayout(layout);
  }
  size_t read = v.pendingRead;
  std::string pending = v.pending;
  layout.ShowAll();
  vel::fuzz::CheckLayout(layout);
  layout.RestorePage(std::move(pending), read);
  vel::fuzz::CheckLayout(layout);
  if (v.pendingRead > read) std::abort();
  return 0;
}
