#pragma once
#include "objects/messages/message_lib.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The backlog's line list: a message window that lays each entry out at once
// below the last and records where every entry's lines are, so a point can be
// mapped back to the entry and its voice.
class TMessageSelect final : public TMessageLib {
public:
  static constexpr size_t kMaxLines = 128;

  struct TLine {
    int32_t Top = 0;     // text-area pixels
    int32_t Bottom = 0;  // exclusive
    uint32_t Band = 0;   // band colour
    int32_t Entry = -1;  // backlog entry (0 newest), -1 for none
    std::string Voice;
    bool Selected = false;
  };

  // The style a line is laid out in.
  struct TLineStyle {
    int32_t Colour = -1;
    int32_t RubyColour = -1;
    uint32_t Band = 0;
  };

  explicit TMessageSelect(TImageOwner owner = {});

  // Empties the page and forgets the lines.
  void ClearLines();
  // Lays the text out at once below what is there, then leaves `space`
  // pixels. A line past kMaxLines is laid out but not recorded.
  void AddLine(std::string_view text, const TLineStyle& style, int32_t entry, std::string_view voice, int32_t space);
  // True while the pen is still inside the text area.
  bool HasRoom() const;

  const std::vector<TLine>& Lines() const { return lines_; }
  std::vector<TLine>& Lines() { return lines_; }
  // The recorded line at a screen point inside the hit rectangle; -1 for none.
  int32_t LineAt(int32_t x, int32_t y) const;
  // The screen row of a text-area row.
  int32_t ScreenY(int32_t textY) const { return Y() + TextRect().top + textY; }
  int32_t ScreenX(int32_t textX) const { return X() + TextRect().left + textX; }

  void SetSelectColour(uint32_t colour) { selectColour_ = colour; }
  uint32_t SelectColour() const { return selectColour_; }

private:
  std::vector<TLine> lines_;
  uint32_t selectColour_ = 0x88FFFFFF;
};

} // namespace vel
