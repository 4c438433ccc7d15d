#pragma once
// The animations velskin makes from a maker's pictures.

#include "support/abmp_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace velskin {

// A PNG file as given, with the size its pixels have.
struct TPicture {
  std::string name;
  vel::test::Bytes png;
  int32_t width = 0;
  int32_t height = 0;
};

// Left, top, right, bottom in pixels of the picture.
using TTextArea = std::array<int32_t, 4>;

// A button: `normal` in "*OffMouse" (its first motion), `hover` in "*OnMouse"
// and `pressed` in "*OnClick", the whole picture its hit area in every
// motion, and with a text area a "*messurface" layer there.
vel::test::TABMPSpec Button(const TPicture& normal, const TPicture& hover, const TPicture& pressed,
                            const std::optional<TTextArea>& text);

// A message window: the frame with its "*messurface" layer over the text area.
vel::test::TABMPSpec Window(const TPicture& frame, const TTextArea& text);

} // namespace velskin
