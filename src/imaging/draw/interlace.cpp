/*
 * Holds the interlace flag and a phase that masking keeps at 0 or 1.
 */
#include "imaging/draw/interlace.h"

namespace vel {

bool InterlaceFlag = false;

namespace {
int32_t phase = 0;
}

int32_t InterlacePhase() { return phase; }

void ToggleInterlacePhase() { phase = (phase + 1) & 1; }

void SetInterlacePhase(int32_t value) { phase = value & 1; }

} // namespace vel
