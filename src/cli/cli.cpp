#include "cli/cli.h"

#include <getopt.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>

#include "cli/progress_bar.h"
#include "convert/changes.h"
#include "convert/command.h"
#include "convert/history.h"
#include "settings/settings.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/messages.h"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgram = "orvane-cli";

std::string Text(const Bytes& cp932) { return FromCp932(cp932); }
// A message with its "%s" replaced by a text that need not have a CP932 form, such as a path.
std::string Text(const Bytes& cp932, std::string_view argument) {
  return msg::Format(FromCp932(cp932), argument);
}

// A line about the run as a whole (settings, usage), or about one FILE as the user wrote it; a
// message of several lines gets the prefix on its first line only.
void Complain(std::ostream& err, std::string_view message) {
  PrintErr(err, std::string(kProgram) + ": " + std::string(message));
}
void Complain(std::ostream& err, std::string_view file, std::string_view message) {
  Complain(err, std::string(file) + ": " + std::string(message));
}

// --- Parsing --------------------------------------------------------------------------------

enum LongOnly { kIni = 256, kHost, kVersion, kList, kForce };

constexpr option kOptions[] = {
    {"ini", required_argument, nullptr, kIni},   {"host", required_argument, nullptr, kHost},
    {"quiet", no_argument, nullptr, 'q'},        {"verbose", no_argument, nullptr, 'v'},
    {"dry-run", no_argument, nullptr, 'n'},      {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion}, {"list", no_argument, nullptr, kList},
    {"force", no_argument, nullptr, kForce},     {nullptr, 0, nullptr, 0},
};
constexpr std::string_view kShortLetters = "hnqv";
// The leading '-' hands each operand back in its place (as option 1), so that options may follow
// COMMAND also where POSIXLY_CORRECT would otherwise stop the scan at the first operand; the ':'
// after it tells a missing argument apart from an unknown option.
constexpr const char* kShortOptions = "-:hnqv";

Invocation UsageError(std::string reason) {
  Invocation invocation;
  invocation.usageError = std::move(reason);
  return invocation;
}

std::string LongName(int value) {
  for (const option& o : kOptions) {
    if (o.name && o.val == value) return std::string("--") + o.name;
  }
  return {};
}

// getopt_long's own messages would name the path the program was started by; these name the
// program, in the words of the GNU tools. arg is the element getopt_long stopped at, optionValue
// its optopt: a known option given an argument, an unknown letter, or 0 for an unknown or
// ambiguous long option.
std::string BadOption(std::string_view arg, int optionValue) {
  const bool known =
      optionValue >= kIni ||
      (optionValue > 0 && kShortLetters.find(static_cast<char>(optionValue)) != kShortLetters.npos);
  if (known) return Text(msg::NoArgumentAllowed(), LongName(optionValue));
  if (optionValue != 0)
    return Text(msg::InvalidOption(), std::string(1, static_cast<char>(optionValue)));
  // An unknown long option, or an abbreviation that fits several.
  std::string_view name = arg.starts_with("--") ? arg.substr(2) : arg;
  name = name.substr(0, name.find('='));
  std::string candidates;
  int count = 0;
  for (const option& o : kOptions) {
    if (!o.name || !std::string_view(o.name).starts_with(name)) continue;
    candidates += std::string(" '--") + o.name + "'";
    ++count;
  }
  if (count > 1) return Text(msg::AmbiguousOption(), arg) + candidates;
  return Text(msg::UnrecognizedOption(), arg);
}

// Sets kind for a known command (nothing for auto, which has no kind of its own); false for an
// unknown one.
bool ReadCommand(std::string_view command, std::optional<InputKind>& kind) {
  kind.reset();
  if (command == "auto") return true;
  for (const KindInfo& info : Kinds()) {
    if (command != info.command) continue;
    kind = info.kind;
    return true;
  }
  return false;
}

// --- Running --------------------------------------------------------------------------------

// The CP932 bytes of a path, or nothing after saying so (about FILE when one is given).
std::optional<Bytes> PathBytes(const fs::path& path, std::ostream& err,
                               const std::string* file = nullptr) {
  auto bytes = BytesFromPath(path);
  if (bytes) return bytes;
  const std::string message = Text(msg::NoCp932Name(), Utf8FromPath(path));
  file ? Complain(err, *file, message) : Complain(err, message);
  return std::nullopt;
}

// A path argument, which is UTF-8 text on every system. On Windows a '/' in it becomes the
// system's '\\', so that the paths built from it and the messages naming them use one separator.
fs::path ArgumentPath(const std::string& utf8) { return PathFromUtf8(utf8).make_preferred(); }

// The settings of the run, or nothing after saying why. A file named by --ini was asked for, so
// it must be there, readable, of this version and whole; Orvane.ini of the current folder may be
// missing or of another version, and the defaults stand in as in the window.
std::optional<Settings> LoadRunSettings(const Invocation& invocation, std::ostream& err) {
  const auto current = PathBytes(fs::current_path(), err);
  if (!current) return std::nullopt;
  const Bytes startFolder = WithTrailingSeparator(*current);
  const auto iniPath = invocation.ini ? PathBytes(fs::absolute(ArgumentPath(*invocation.ini)), err)
                                      : IniPath(startFolder);
  if (!iniPath) return std::nullopt;
  std::optional<Bytes> hostFolder;
  if (invocation.host && !(hostFolder = PathBytes(ArgumentPath(*invocation.host), err)))
    return std::nullopt;

  Settings settings;
  try {
    const LoadMessage message = LoadSettings(settings, *iniPath, startFolder);
    if (invocation.ini && message == LoadMessage::FirstStart) throw CannotOpenError(*iniPath);
    if (invocation.ini && message == LoadMessage::VersionMismatch) {
      Complain(err, Text(msg::OtherIniVersion(), FromCp932(*iniPath)));
      return std::nullopt;
    }
    if (message == LoadMessage::FirstStart) Complain(err, Text(msg::FirstStart()));
    if (message == LoadMessage::VersionMismatch) Complain(err, Text(msg::VersionMismatch()));
  } catch (const Error& e) {
    Complain(err, e.Utf8());
    return std::nullopt;
  }
  if (hostFolder) settings.hostFolder = WithTrailingSeparator(*hostFolder);
  return settings;
}

// What became of one FILE, and what its run did to each file it wrote.
struct FileRun {
  Status status = kFailed;
  std::vector<FileChange> changes;
};

// One FILE: the kind given, or the one its name begins with. Refusals and errors are said here;
// the completion and figure lines are the caller's.
FileRun RunFile(const Invocation& invocation, const std::string& file, const Settings& settings,
                std::ostream& err) {
  try {
    // The open-file dialog hands over full paths; so do we, and messages name the full path.
    const auto chosenFile = PathBytes(fs::absolute(ArgumentPath(file)), err, &file);
    if (!chosenFile) return {};
    auto kind = invocation.kind;
    if (!kind) kind = KindOfName(NamePart(*chosenFile));
    if (!kind) {
      Complain(err, file, Text(msg::NotZarnData()));
      return {kRefused, {}};
    }
    RunOptions options;
    options.dryRun = invocation.dryRun;
    options.countChanges = invocation.verbose;  // only -v shows them
    std::optional<ProgressBar> bar;
    if (invocation.progressBar && !invocation.quiet) {
      bar.emplace(err);
      options.progress = [&bar](std::size_t done, std::size_t total) { bar->Update(done, total); };
    }
    CommandResult result = RunCommand(*kind, *chosenFile, settings, options);
    bar.reset();  // before any line about the FILE
    if (result.outcome == CommandOutcome::Completed) return {kCompleted, std::move(result.changes)};
    Complain(err, file, Text(result.message));
    return {kRefused, {}};
  } catch (const Error& e) {
    Complain(err, file, e.Utf8());
  } catch (const std::bad_alloc&) {
    Complain(err, file, Text(msg::OutOfMemory()));
  } catch (const std::exception& e) {
    Complain(err, file, e.what());
  }
  return {};
}

// A failed write of standard output is an error of the whole run, said after it.
int Finish(int status, bool written, std::ostream& err) {
  if (written) return status;
  Complain(err, Text(msg::CannotWriteOutput()));
  return kFailed;
}

int RunFiles(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const auto settings = LoadRunSettings(invocation, err);
  if (!settings) return kFailed;
  int status = kCompleted;
  bool written = true;
  // The imports go on when standard output fails: each FILE stands on its own.
  for (const std::string& file : invocation.files) {
    const FileRun run = RunFile(invocation, file, *settings, err);
    status = std::max<int>(status, run.status);
    if (run.status == kCompleted && !invocation.quiet) {
      written = PrintOut(out, file + ": " + Text(msg::Completed())) && written;
    }
    if (!invocation.verbose) continue;
    for (const FileChange& change : run.changes) {
      written = PrintOut(out, file + ": " + Text(ChangeLine(change))) && written;
    }
  }
  return Finish(status, written, err);
}

// undo --list: the imports of the history, the newest first, one a line.
int ListHistory(const Bytes& hostFolder, std::ostream& out, std::ostream& err) {
  bool written = true;
  for (const HistoryEntry& entry : ReadHistory(hostFolder)) {
    std::string line = FromCp932(entry.name) + "  " + FromCp932(entry.source) + "  " +
                       std::to_string(entry.files.size()) + Text(msg::FilesCount());
    if (entry.undone) line += "  " + Text(msg::UndoneMark());
    written = PrintOut(out, line) && written;
  }
  return Finish(kCompleted, written, err);
}

// undo: the last import not yet taken back; one changed since needs --force.
int Undo(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const auto settings = LoadRunSettings(invocation, err);
  if (!settings) return kFailed;
  try {
    if (invocation.list) return ListHistory(settings->hostFolder, out, err);
    UndoReport report = invocation.dryRun ? PlanUndo(settings->hostFolder)
                                          : UndoLastImport(settings->hostFolder, invocation.force);
    // A dry run says what the real one would, and touches nothing.
    if (invocation.dryRun && invocation.force &&
        report.outcome == UndoReport::Outcome::ChangedSince)
      report.outcome = UndoReport::Outcome::Restored;
    switch (report.outcome) {
      case UndoReport::Outcome::NothingToUndo:
        Complain(err, Text(msg::NothingToUndo()));
        return kRefused;
      case UndoReport::Outcome::ChangedSince:
        Complain(err, Text(msg::ChangedSinceImport()));
        for (const Bytes& path : report.changed) PrintErr(err, "  " + FromCp932(path));
        PrintErr(err, Text(msg::UndoNeedsForce()));
        return kRefused;
      case UndoReport::Outcome::Restored: break;
    }
    if (invocation.quiet) return kCompleted;
    const bool written = PrintOut(out, Text(msg::Undone(), FromCp932(ImportLabel(report.entry))));
    return Finish(kCompleted, written, err);
  } catch (const Error& e) {
    Complain(err, e.Utf8());
  } catch (const std::bad_alloc&) {
    Complain(err, Text(msg::OutOfMemory()));
  }
  return kFailed;
}

}  // namespace

bool PrintOut(std::ostream& out, std::string_view line) {
  // Flushed at once: a failed write shows in the stream now, not at exit after the status is set.
  out << line << '\n' << std::flush;
  return static_cast<bool>(out);
}

void PrintErr(std::ostream& err, std::string_view line) { err << line << '\n' << std::flush; }

Invocation ParseArguments(std::span<const char* const> args) {
  // getopt_long reorders the array it is given (never the texts), so it gets a copy of its own.
  std::vector<std::string> texts{std::string(kProgram)};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(texts.size());

  Invocation invocation;
  bool help = false, version = false;
  opterr = 0;  // its messages are ours (BadOption)
  optind = 0;  // a fresh scan, also when called again
  std::vector<char*> operands;
  for (int c; (c = getopt_long(argc, argv.data(), kShortOptions, kOptions, nullptr)) != -1;) {
    switch (c) {
      case 1: operands.push_back(optarg); break;
      case kIni:
      case kHost:
        // An empty name, such as an unset variable in a script gives, would stand for the
        // current folder's or the root's files.
        if (*optarg == '\0') return UsageError(Text(msg::EmptyArgument(), LongName(c)));
        (c == kIni ? invocation.ini : invocation.host) = optarg;
        break;
      case 'q': invocation.quiet = true; break;
      case 'v': invocation.verbose = true; break;
      case 'n': invocation.dryRun = true; break;
      case 'h': help = true; break;
      case kVersion: version = true; break;
      case kList: invocation.list = true; break;
      case kForce: invocation.force = true; break;
      case ':':
        // mingw-w64's getopt_long also answers ':' for an argument given to an option that takes
        // none (--quiet=x), where glibc's answers '?'.
        if (optopt == kIni || optopt == kHost)
          return UsageError(Text(msg::MissingArgument(), LongName(optopt)));
        [[fallthrough]];
      default: return UsageError(BadOption(argv[static_cast<std::size_t>(optind - 1)], optopt));
    }
  }
  if (help || version) {
    invocation.action = help ? Invocation::Action::Help : Invocation::Action::Version;
    return invocation;
  }
  operands.insert(operands.end(), argv.data() + optind, argv.data() + argc);  // after "--"
  if (operands.empty()) return UsageError(Text(msg::NoCommand()));
  const bool undo = std::string_view(operands[0]) == "undo";
  if (!undo && (invocation.list || invocation.force))
    return UsageError(Text(msg::UndoOptionsOnly()));
  if (undo) {
    if (operands.size() > 1) return UsageError(Text(msg::UndoTakesNoFile()));
    invocation.action = Invocation::Action::Undo;
    return invocation;
  }
  if (!ReadCommand(operands[0], invocation.kind)) {
    return UsageError(Text(msg::UnknownCommand(), operands[0]));
  }
  if (operands.size() == 1) return UsageError(Text(msg::NoFile()));
  invocation.files.assign(operands.begin() + 1, operands.end());
  // As for --ini and --host: an empty FILE names no file at all.
  if (std::ranges::find(invocation.files, "") != invocation.files.end()) {
    return UsageError(Text(msg::EmptyArgument(), "FILE"));
  }
  invocation.action = Invocation::Action::Run;
  return invocation;
}

int Run(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  switch (invocation.action) {
    case Invocation::Action::Help:
      return Finish(kCompleted, PrintOut(out, Text(msg::CliUsage())), err);
    case Invocation::Action::Version:
      return Finish(kCompleted, PrintOut(out, std::string(kProgram) + " " + kProgramVersion), err);
    case Invocation::Action::Usage:
      Complain(err, invocation.usageError);
      PrintErr(err, Text(msg::TryHelp()));
      return kFailed;
    case Invocation::Action::Undo: return Undo(invocation, out, err);
    case Invocation::Action::Run: break;
  }
  try {
    return RunFiles(invocation, out, err);
  } catch (const std::bad_alloc&) {  // reading the settings, before any FILE
    Complain(err, Text(msg::OutOfMemory()));
    return kFailed;
  } catch (const std::exception& e) {  // the current folder is gone
    Complain(err, e.what());
    return kFailed;
  }
}

}  // namespace orvane::cli
