// Stop signals on Windows: the console's control events. The system calls the handler on a thread
// of its own; it only stores the event as a signal's number. For the console closed, logoff and
// shutdown, the process is ended as soon as the handler returns, so the handler waits there until
// the program says it is ending (or the system's few seconds are nearly up).
#include "cli/signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace orvane::cli {
namespace {

std::atomic<int> caught{0};
HANDLE ending = nullptr;  // set when the program is about to end

// The system gives a handler of these events 5 seconds before it ends the process.
constexpr DWORD kCloseWait = 4500;

BOOL WINAPI Caught(DWORD event) {
  const bool closing =
      event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (!closing && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  int none = 0;
  caught.compare_exchange_strong(none, closing ? 1 : SIGINT);  // 1: SIGHUP on POSIX
  if (closing && ending) ::WaitForSingleObject(ending, kCloseWait);
  return TRUE;
}

}  // namespace

void CatchStopSignals() {
  ending = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(Caught, TRUE);
}

int CaughtSignal() { return caught.load(); }

void EndingAfterSignal() {
  if (ending) ::SetEvent(ending);
}

}  // namespace orvane::cli
