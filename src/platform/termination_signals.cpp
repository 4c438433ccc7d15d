#include "platform/termination_signals.h"

#include <csignal>
#include <initializer_list>

namespace vel {
namespace {

volatile std::sig_atomic_t requested = 0;

void OnSignal(int) { requested = 1; }

} // namespace

void CatchTerminationSignals() {
  requested = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool TerminationRequested() { return requested != 0; }

} // namespace vel
