#include <cstdlib>
#include <exception>
#include <new>

#include "cli/cli.h"
#include "text/console.h"
#include "text/cp932.h"
#include "text/messages.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments = orvane::CommandLineArguments(argc, argv);
    std::vector<const char*> args;
    for (const auto& a : arguments) args.push_back(a.c_str());
    orvane::cli::Invocation invocation = orvane::cli::ParseArguments(args);
    invocation.progressBar = orvane::StandardErrorIsTerminal();
    if (!invocation.outputEncoding) {
      const char* variable = std::getenv("ORVANE_OUTPUT_ENCODING");
      if (variable) invocation.outputEncoding = orvane::cli::ReadOutputEncoding(variable);
    }
    if (invocation.outputEncoding) orvane::SetRedirectedEncoding(*invocation.outputEncoding);
    const int status =
        orvane::cli::Run(invocation, orvane::StandardOutput(), orvane::StandardError());
    orvane::StandardOutput().flush();
    return status;
  } catch (const std::bad_alloc&) {
    orvane::StandardError() << orvane::FromCp932(orvane::msg::OutOfMemory()) << '\n';
    return orvane::cli::kFailed;
  } catch (const std::exception& e) {
    orvane::StandardError() << e.what() << '\n';
    return orvane::cli::kFailed;
  }
}
