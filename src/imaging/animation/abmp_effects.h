#pragma once
#include <string_view>

namespace vel {

class TARGB8888;

// Applies an animation picture's effect string to image: items separated by
// "\", each a name and comma-separated integers ("blur,2,3\mirror,1"); a
// missing or non-numeric integer takes the item's default, unknown items are
// skipped. The effects hold every value to their own ranges.
void ApplyEffectString(TARGB8888& image, std::string_view text);

} // namespace vel
