#pragma once
// orvane-cli: every import command without a window. Each FILE is one run of the command, as if
// it had been chosen in the command's open-file dialog.
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/run_control.h"
#include "input/prepare.h"
#include "text/console.h"
#include "text/messages.h"

namespace orvane::cli {

// Exit statuses; the process ends with the highest of its runs.
enum Status { kCompleted = 0, kRefused = 1, kFailed = 2 };

// The command line, its texts as the system gave them (UTF-8 on this platform).
struct Invocation {
  enum class Action { Run, Watch, Undo, Help, Version, Usage };
  Action action = Action::Usage;
  // Of the usage, the usage error and the Try line; every other text is Japanese.
  msg::CliLanguage language = msg::CliLanguage::English;
  std::string usageError;           // Action::Usage: what is wrong with the command line (UTF-8)
  std::optional<std::string> ini;   // --ini FILE: must be there and of this version
  std::optional<std::string> host;  // --host DIR
  bool quiet = false;               // -q: no completion lines
  bool verbose = false;             // -v: a line of figures per file written (ChangeLine)
  bool dryRun = false;              // -n: the whole import, nothing written
  bool list = false;                // undo --list: show the history instead
  bool force = false;               // undo --force: put back files changed since the import too
  bool drop = false;                // undo --drop: take the last import out of the history
  // --new: only inputs that the data folder's ledger (import_ledger.h) does not know; a FILE may
  // then be a folder, standing for its ZARN files. Always so for watch.
  bool onlyNew = false;
  std::optional<InputKind> kind;   // nothing for auto and watch
  std::vector<std::string> files;  // as written on the command line; watch: the one folder
  // --output-encoding ENC: how a redirected output is written on Windows (console.h); nothing
  // leaves it to ORVANE_OUTPUT_ENCODING, then to the console's code page.
  std::optional<RedirectedEncoding> outputEncoding;
  // Not an option: standard error is a terminal, so a long import may draw a progress bar there
  // (progress_bar.h), unless -q. Set by the program's entry, never in tests.
  bool progressBar = false;
  // watch: asked between two looks at the folder; true ends the watch (the program's entry sets
  // it from SIGINT and SIGTERM). pause is the wait between two looks, one second by default.
  std::function<bool()> stopRequested;
  std::function<void()> pause;
  // Not options either, set by the program's entry: asked as the imports' stop (a stop signal
  // came, signals.h), and told of each phase of a run.
  std::function<bool()> cancelRequested;
  std::function<void(RunPhase phase, const Bytes& file)> phaseChanged;
};

// The arguments after the program's name, parsed with getopt_long: options may stand before and
// after COMMAND, "--" ends them. Anything malformed gives Action::Usage with the reason, in
// language.
Invocation ParseArguments(std::span<const char* const> args,
                          msg::CliLanguage language = msg::CliLanguage::English);

// "utf-8" (or "utf8") and "system", in any case, as --output-encoding and ORVANE_OUTPUT_ENCODING
// take them; nothing for any other text.
std::optional<RedirectedEncoding> ReadOutputEncoding(std::string_view name);

// The whole invocation; returns the exit status. Every line goes through PrintOut or PrintErr.
int Run(const Invocation& invocation, std::ostream& out, std::ostream& err);

// The two places where text leaves orvane-cli: one UTF-8 line (a line break is added) on
// standard output or on standard error. PrintOut is false when the line could not be written.
bool PrintOut(std::ostream& out, std::string_view line);
void PrintErr(std::ostream& err, std::string_view line);

}  // namespace orvane::cli
