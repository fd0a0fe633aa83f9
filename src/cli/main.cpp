/*
 * Turns the process arguments into an Invocation, runs it on the standard streams and maps a
 * standard exception that escapes to the failed status.
 */
#include <exception>
#include <iostream>
#include <new>
#include <span>

#include "cli/cli.h"
#include "text/console.h"
#include "text/cp932.h"
#include "text/messages.h"

int main(int argc, char** argv) {
  try {
    const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(argc - 1));
    orvane::cli::Invocation invocation = orvane::cli::ParseArguments(args);
    invocation.progressBar = orvane::StandardErrorIsTerminal();
    return orvane::cli::Run(invocation, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    // The message is held in CP932, so it is converted before it is printed.
    std::cerr << orvane::FromCp932(orvane::msg::OutOfMemory()) << '\n';
    return orvane::cli::kFailed;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return orvane::cli::kFailed;
  }
}
