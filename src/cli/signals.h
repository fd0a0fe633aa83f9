#pragma once
// What orvane-cli does when it is asked to stop from outside: SIGINT, SIGTERM and SIGHUP on POSIX
// (posix/signals.cpp); Ctrl+C, Ctrl+Break and the console window closed on Windows
// (windows/signals.cpp). The signal only sets a flag, which the import asks as its stop
// (RunOptions::cancelRequested): before the renames the run stops with nothing written, once they
// have begun it finishes them; then the program ends with the signal's status.
namespace orvane::cli {

// Installs the handlers; from then on a stop signal no longer ends the process at once.
void CatchStopSignals();

// The number of the first stop signal caught (Windows: SIGINT for Ctrl+C and Ctrl+Break, SIGHUP
// for the console closed, logoff and shutdown), 0 while none came. Safe to ask from any thread.
int CaughtSignal();

// The exit status of a program stopped by signal: 128 + its number, as a shell reports it.
inline int StatusOfSignal(int signal) { return 128 + signal; }

// Says that the program is about to end. Windows: the system ends a process whose console is
// closed as soon as the handler returns, so the handler waits for this (up to the few seconds
// the system allows) to let the renames finish. POSIX: nothing to do.
void EndingAfterSignal();

}  // namespace orvane::cli
