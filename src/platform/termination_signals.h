#pragma once

namespace vel {

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, a process manager, the
// terminal) into a request that the main loop reads, so the program ends in
// order. The handlers only set a flag. Each is reset once it fires: a second
// signal of the same kind ends a program that no longer reaches its loop.
void CatchTerminationSignals();

// A termination signal has arrived since CatchTerminationSignals.
bool TerminationRequested();

} // namespace vel
