#include <chrono>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include "cli/cli.h"
#include "cli/signals.h"
#include "text/console.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace {

// A seam for the tests only, so that a test can send its signal at a known point of a run:
// ORVANE_CLI_TEST_PAUSE="PHASE:N:FILE" (PHASE importing, saving or replacing) makes the run, when
// it enters PHASE for the N-th time, create FILE and wait there until a stop signal comes (30 s at
// most).
std::function<void(orvane::RunPhase, const orvane::Bytes&)> TestPause() {
  const char* setting = std::getenv("ORVANE_CLI_TEST_PAUSE");
  if (!setting) return {};
  const std::string text = setting;
  const std::size_t first = text.find(':');
  const std::size_t second = text.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos) return {};
  const std::string phaseName = text.substr(0, first);
  const orvane::RunPhase phase = phaseName == "replacing"   ? orvane::RunPhase::Replacing
                                 : phaseName == "importing" ? orvane::RunPhase::Importing
                                                            : orvane::RunPhase::Saving;
  const int at = std::atoi(text.substr(first + 1, second - first - 1).c_str());
  const std::string marker = text.substr(second + 1);
  return [=, entered = 0](orvane::RunPhase now, const orvane::Bytes&) mutable {
    if (now != phase || ++entered != at) return;
    std::ofstream(marker).put('\n');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (orvane::cli::CaughtSignal() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
}

}  // namespace

int main(int argc, char** argv) {
  orvane::cli::CatchStopSignals();
  // A stop signal ends the process with the signal's status once the run has stopped.
  const auto ending = [](int status) {
    orvane::cli::EndingAfterSignal();
    const int signal = orvane::cli::CaughtSignal();
    return signal != 0 ? orvane::cli::StatusOfSignal(signal) : status;
  };
  try {
    const std::vector<std::string> arguments = orvane::CommandLineArguments(argc, argv);
    std::vector<const char*> args;
    for (const auto& a : arguments) args.push_back(a.c_str());
    orvane::cli::Invocation invocation =
        orvane::cli::ParseArguments(args, orvane::msg::LanguageOfLocale(orvane::UserLanguage()));
    invocation.progressBar = orvane::StandardErrorIsTerminal();
    if (!invocation.outputEncoding) {
      const char* variable = std::getenv("ORVANE_OUTPUT_ENCODING");
      if (variable) invocation.outputEncoding = orvane::cli::ReadOutputEncoding(variable);
    }
    if (invocation.outputEncoding) orvane::SetRedirectedEncoding(*invocation.outputEncoding);
    invocation.cancelRequested = [] { return orvane::cli::CaughtSignal() != 0; };
    invocation.phaseChanged = TestPause();
    // A watch runs until it is told to stop and then ends as a run that completed: the stop ends
    // an import under way as it would any other (nothing written before the renames).
    const bool watch = invocation.action == orvane::cli::Invocation::Action::Watch;
    if (watch) invocation.stopRequested = invocation.cancelRequested;
    const int status =
        orvane::cli::Run(invocation, orvane::StandardOutput(), orvane::StandardError());
    orvane::StandardOutput().flush();
    if (watch) {
      orvane::cli::EndingAfterSignal();
      return status;
    }
    return ending(status);
  } catch (const std::bad_alloc&) {
    orvane::StandardError() << orvane::FromCp932(orvane::msg::OutOfMemory()) << '\n';
    return ending(orvane::cli::kFailed);
  } catch (const std::exception& e) {
    orvane::StandardError() << e.what() << '\n';
    return ending(orvane::cli::kFailed);
  }
}
