/*
 * Keeps the installed text slots in one file-level pointer, null until installed.
 */
#include "imaging/text/text_slots.h"

namespace vel {

namespace {
TTextSlots* installed = nullptr;
}

void InstallTextSlots(TTextSlots* slots) { installed = slots; }

TTextSlots* InstalledTextSlots() { return installed; }

} // namespace vel
