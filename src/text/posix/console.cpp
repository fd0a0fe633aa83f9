#include "text/console.h"

#include <unistd.h>

#include <iostream>

namespace orvane {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::ostream& StandardOutput() { return std::cout; }
std::ostream& StandardError() { return std::cerr; }

void SetRedirectedEncoding(RedirectedEncoding) {}

}  // namespace orvane
