#pragma once

namespace vel {

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, a process manager, the
// terminal) into a request that the main loop reads, so the program ends in
// order. The handlers only set a flag and start a grace of 5 seconds. Each is
// reset once it fires: a second signal of the same kind, or the end of the
// grace, ends a program that no longer reaches its loop as the signal would.
void CatchTerminationSignals();

// A termination signal has arrived since CatchTerminationSignals.
bool TerminationRequested();

} // namespace vel
