#include "objects/screens/message_select.h"

namespace vel {

TMessageSelect::TMessageSelect(TImageOwner owner) : TMessageLib(owner) {
  SetPageStop(false);
  SetNoWait(true);
  SetOpenOnText(false);
  SetFadeTime(0);
  SetDefaultSpeed(0);
}

void TMessageSelect::ClearLines() {
  // The page only: a voice the game plays is none of the list's business.
  Layout().Clear();
  // Nothing of the list goes to a backlog: the text added is forgotten.
  CommitLog();
  lines_.clear();
}

void TMessageSelect::AddLine(std::string_view text, const TLineStyle& style, int32_t entry, std::string_view voice,
                             int32_t space) {
  TMessageLayoutValues& v = Layout().Values();
  v.colour = v.prevColour = style.Colour;
  v.rubyColour = v.prevRubyColour = style.RubyColour;
  const int32_t top = v.penY;
  SetText(text);
  ApplyTag("n");
  ShowAll();
  CommitLog();
  const int32_t bottom = v.penY;
  v.penY += space;
  if (lines_.size() >= kMaxLines) return;
  lines_.push_back({top, bottom, style.Band, entry, std::string(voice), false});
}

bool TMessageSelect::HasRoom() const {
  const TLayoutRect& area = TextRect();
  return Layout().Values().penY < area.bottom - area.top;
}

int32_t TMessageSelect::LineAt(int32_t x, int32_t y) const {
  if (!HitTest(x, y)) return -1;
  const int32_t textY = y - ScreenY(0);
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].Top <= textY && textY < lines_[i].Bottom) return static_cast<int32_t>(i);
  return -1;
}

} // namespace vel
