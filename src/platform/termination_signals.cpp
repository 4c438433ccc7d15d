#include "platform/termination_signals.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace vel {
namespace {

// How long the loop has to end in order after the first signal.
constexpr unsigned kGraceSeconds = 5;

volatile std::sig_atomic_t requested = 0;

void OnSignal(int signal) {
  requested = signal;
  ::alarm(kGraceSeconds);
}

// The grace has passed with a frame still busy (a script line that never ends,
// say): the first signal takes its own default course after all.
void OnGraceOver(int) {
  const int signal = requested;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

} // namespace

void CatchTerminationSignals() {
  requested = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  struct sigaction grace {};
  grace.sa_handler = OnGraceOver;
  sigemptyset(&grace.sa_mask);
  grace.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &grace, nullptr);
}

bool TerminationRequested() { return requested != 0; }

} // namespace vel
