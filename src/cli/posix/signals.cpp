// Stop signals on POSIX: the handler only stores the signal's number in a lock-free atomic, the
// one thing a handler may safely do; the run asks it between its steps.
#include "cli/signals.h"

#include <signal.h>

#include <atomic>

namespace orvane::cli {
namespace {

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void Caught(int signal) {
  int none = 0;
  caught.compare_exchange_strong(none, signal);
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = Caught;
  sigemptyset(&action.sa_mask);
  // Interrupted calls are made again: every wait of the run has an end of its own, and the flag
  // is asked between the steps.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int CaughtSignal() { return caught.load(); }

void EndingAfterSignal() {}

}  // namespace orvane::cli
