#include <csignal>
#include <exception>
#include <new>

#include "cli/cli.h"
#include "text/console.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace {

volatile std::sig_atomic_t stopSignalled = 0;

extern "C" void NoteStop(int) { stopSignalled = 1; }

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments = orvane::CommandLineArguments(argc, argv);
    std::vector<const char*> args;
    for (const auto& a : arguments) args.push_back(a.c_str());
    orvane::cli::Invocation invocation =
        orvane::cli::ParseArguments(args, orvane::msg::LanguageOfLocale(orvane::UserLanguage()));
    invocation.progressBar = orvane::StandardErrorIsTerminal();
    // A watch runs until it is told to stop, and stops between two files, never inside an import.
    if (invocation.action == orvane::cli::Invocation::Action::Watch) {
      std::signal(SIGINT, NoteStop);
      std::signal(SIGTERM, NoteStop);
      invocation.stopRequested = [] { return stopSignalled != 0; };
    }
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
