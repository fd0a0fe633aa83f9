#pragma once
// orvane-cli: every import command without a window. Each FILE is one run of the command, as if
// it had been chosen in the command's open-file dialog.
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "input/prepare.h"
#include "settings/settings.h"

namespace orvane::cli {

// Exit statuses; the process ends with the highest of its runs.
enum Status { kCompleted = 0, kRefused = 1, kFailed = 2 };

// The command line, its texts as the system gave them (UTF-8 on this platform).
struct Invocation {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Usage;
  std::optional<std::string> ini;   // --ini FILE
  std::optional<std::string> host;  // --host DIR
  std::optional<InputKind> kind;    // nothing for auto
  std::vector<std::string> files;
};

// The arguments after the program's name. Anything malformed gives Action::Usage.
Invocation ParseArguments(std::span<const char* const> args);

// Settings from --ini FILE or StartFolder + "Orvane.ini", with --host applied. Prints the load
// message or error to err; nothing when the files must not be run.
std::optional<Settings> LoadCliSettings(const Invocation& invocation, std::ostream& err);

// One FILE: the kind given, or the one its name begins with.
Status RunFile(std::optional<InputKind> kind, const std::string& file, const Settings& settings,
               std::ostream& out, std::ostream& err);

// The whole invocation; returns the exit status.
int Run(const Invocation& invocation, std::ostream& out, std::ostream& err);

}  // namespace orvane::cli
