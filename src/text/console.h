#pragma once
// What orvane-cli needs to know of the console it runs in, with one implementation per system
// (posix/console.cpp, windows/console.cpp).

namespace orvane {

// True when standard error is a terminal (a console window), where a line can be drawn over
// again; false when it goes to a file, a pipe or the null device, as in scripts and tests.
bool StandardErrorIsTerminal();

}  // namespace orvane
