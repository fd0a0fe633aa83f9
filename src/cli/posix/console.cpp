// The console seam on POSIX systems: arguments and output are UTF-8 already.
#include "cli/console.h"

#include <iostream>

namespace orvane::cli {

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::ostream& Out() { return std::cout; }
std::ostream& Err() { return std::cerr; }

}  // namespace orvane::cli
