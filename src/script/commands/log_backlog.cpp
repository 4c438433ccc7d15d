/*
 * Forwards the interpreter's backlog stream calls to the stored log data; saving reports a stream
 * exception as false.
 */
#include "script/commands/log_backlog.h"

#include "base/stream.h"

namespace vel {

bool TLogDataBacklog::SaveToStream(TStream& stream) {
  try {
    data_.SaveToStream(stream);
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool TLogDataBacklog::LoadFromStream(TStream& stream) { return data_.LoadFromStream(stream); }

} // namespace vel
