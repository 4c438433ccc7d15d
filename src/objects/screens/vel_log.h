#pragma once
#include "objects/controls/image_scroll_bar.h"
#include "objects/image_lib.h"
#include "objects/screens/message_select.h"
#include "objects/screens/screen_base.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TVelLogData;

// The player's input to the backlog for one update: the screen input plus
// the wheel, the scrolling keys and whether the left button is held.
struct TLogInput : TScreenInput {
  enum class Scroll { None, Up, Down, Home, End, PageUp, PageDown };
  Scroll Key = Scroll::None;  // the wheel turned up or down comes as Up or Down
  bool Held = false;          // the left button is down (drags the thumb)
};

// The backlog screen: the store's entries over a snapshot of the game,
// scrolled by a scroll bar, the wheel and keys, with the look of
// "System\Log\Layout.dat" (or the script's layout file). Clicking a line
// replays its voice on the last stream channel.
class TVelLog final : public TScreenBase {
public:
  static constexpr int32_t kStay = 0;
  static constexpr int32_t kClose = -1;
  static constexpr int32_t kStyleCount = 32;
  static constexpr int32_t kCloseFadeMs = 500;

  // The store is borrowed; the owner gives the voice output, the channel
  // counts and the parts' sound channels.
  TVelLog(const TVelLogData& data, TImageOwner owner = {});
  ~TVelLog();

  void Open(std::string_view scriptLayout, const TARGB8888& display);
  // kStay or kClose.
  int32_t Update(int32_t elapsedMs, const TLogInput& input);
  void Draw(TARGB8888CellDraw& target);
  // Fades out a voice this opening replayed, then closes.
  void Close();

  const TImageScrollBar& ScrollBar() const { return bar_; }
  const TMessageSelect& Lines() const { return lines_; }
  // The entry shown first (counted back from the newest); -1 when none is.
  int32_t FirstEntry() const { return firstEntry_; }

private:
  struct TSpeakerStyle {
    uint32_t Band = 0;
    int32_t Colour = -1;
    int32_t Third = -1;
    TARGB8888 Image;
    std::vector<std::string> Names;
  };

  void Build();
  void ReadStyle(int32_t index);
  const TSpeakerStyle& StyleOf(std::string_view name) const;
  std::string Heading(std::string_view name, const TSpeakerStyle& style) const;
  void BuildView();
  void Scroll(const TLogInput& input);
  void PlaySelected();
  void DrawPicture(TARGB8888CellDraw& target, const TARGB8888& picture, int32_t x, int32_t y, int32_t priority) const;
  int32_t VoiceChannel() const { return owner_.voiceChannels - 1; }

  const TVelLogData& data_;
  TImageOwner owner_;
  TMessageSelect lines_;
  TImageScrollBar bar_;
  TImageLib background_;
  TARGB8888 voiceIcon_;
  std::array<TSpeakerStyle, kStyleCount> styles_;

  std::string divideNameText_;
  int32_t divideNameIndex_ = 0;
  std::string divideNameFormat_;
  int32_t defaultViewCount_ = 4;
  int32_t beginMuteTime_ = 0;
  std::string emptyText_;
  uint32_t bgColour_ = 0;
  bool wheelDownReturnGame_ = false;
  int32_t charaX_ = 0, charaY_ = 0;
  int32_t iconX_ = 0, iconY_ = 0;
  uint32_t borderColour_ = 0;
  int32_t tagMask_ = 0;
  int32_t space_ = 0;

  int32_t firstEntry_ = -1;
  int32_t builtValue_ = -1;
  int32_t hover_ = -1;
  // A voice this opening started on the last stream channel.
  bool replayed_ = false;
  bool closing_ = false;
};

} // namespace vel
