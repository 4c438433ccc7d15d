#pragma once
#include <cstdint>

namespace vel {

// The process-wide interlace state of every pixel writer: while the flag is set,
// only destination rows whose parity equals the phase are written. The frame
// loop toggles the phase before each frame; the draw list, the surface writers
// and the transitions set the flag around the drawing they want interlaced.
// Main thread only (the draw list's band workers read it while the main thread
// waits for them).
extern bool InterlaceFlag;
int32_t InterlacePhase();
void ToggleInterlacePhase();
void SetInterlacePhase(int32_t phase);

// Sets the flag for one scope and restores the previous value on leaving it.
class TInterlaceScope {
public:
  explicit TInterlaceScope(bool flag) : saved_(InterlaceFlag) { InterlaceFlag = flag; }
  ~TInterlaceScope() { InterlaceFlag = saved_; }
  TInterlaceScope(const TInterlaceScope&) = delete;
  TInterlaceScope& operator=(const TInterlaceScope&) = delete;

private:
  bool saved_;
};

} // namespace vel
