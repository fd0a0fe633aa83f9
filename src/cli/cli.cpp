#include "cli/cli.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <thread>

#include "cli/progress_bar.h"
#include "convert/arrivals.h"
#include "convert/changes.h"
#include "convert/command.h"
#include "convert/history.h"
#include "convert/import_ledger.h"
#include "settings/settings.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"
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

enum LongOnly { kIni = 256, kHost, kVersion, kList, kForce, kDrop, kNew, kOutputEncoding };

constexpr option kOptions[] = {
    {"ini", required_argument, nullptr, kIni},
    {"host", required_argument, nullptr, kHost},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {"dry-run", no_argument, nullptr, 'n'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"list", no_argument, nullptr, kList},
    {"force", no_argument, nullptr, kForce},
    {"drop", no_argument, nullptr, kDrop},
    {"new", no_argument, nullptr, kNew},
    {"output-encoding", required_argument, nullptr, kOutputEncoding},
    {nullptr, 0, nullptr, 0},
};
constexpr std::string_view kShortLetters = "hnqv";
// The leading '-' hands each operand back in its place (as option 1), so that options may follow
// COMMAND also where POSIXLY_CORRECT would otherwise stop the scan at the first operand; the ':'
// after it tells a missing argument apart from an unknown option.
constexpr const char* kShortOptions = "-:hnqv";

// A text of the command line's own, in the language of the invocation.
std::string CliText(msg::CliText text, msg::CliLanguage language) {
  return Text(msg::CliMessage(text, language));
}
std::string CliText(msg::CliText text, msg::CliLanguage language, std::string_view argument) {
  return Text(msg::CliMessage(text, language), argument);
}

Invocation UsageError(msg::CliLanguage language, std::string reason) {
  Invocation invocation;
  invocation.language = language;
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
std::string BadOption(std::string_view arg, int optionValue, msg::CliLanguage language) {
  using enum msg::CliText;
  const bool known =
      optionValue >= kIni ||
      (optionValue > 0 && kShortLetters.find(static_cast<char>(optionValue)) != kShortLetters.npos);
  if (known) return CliText(NoArgumentAllowed, language, LongName(optionValue));
  if (optionValue != 0)
    return CliText(InvalidOption, language, std::string(1, static_cast<char>(optionValue)));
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
  if (count > 1) return CliText(AmbiguousOption, language, arg) + candidates;
  return CliText(UnrecognizedOption, language, arg);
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
    // A daily run with -q says nothing on a day that goes well, the first start too.
    if (message == LoadMessage::FirstStart && !invocation.quiet)
      Complain(err, Text(msg::FirstStart()));
    if (message == LoadMessage::VersionMismatch) Complain(err, Text(msg::VersionMismatch()));
  } catch (const Error& e) {
    // Every settings error names the file: those of its lines ("ﾘｽﾄのｲﾝﾃﾞｯｸｽ...") do not.
    const std::string shown = FromCp932(*iniPath);
    const std::string message = e.Utf8();
    message.find(shown) == std::string::npos ? Complain(err, shown, message)
                                             : Complain(err, message);
    return std::nullopt;
  }
  if (hostFolder) settings.hostFolder = WithTrailingSeparator(*hostFolder);
  return settings;
}

// What became of one FILE, and what its run did to each file it wrote.
struct FileRun {
  Status status = kFailed;
  std::vector<FileChange> changes;
  bool unchanged = false;
};

// One FILE (its full path given): the kind given, or the one its name begins with. Refusals and
// errors are said here; the completion and figure lines are the caller's.
FileRun RunFile(const Invocation& invocation, const std::string& file, const Bytes& chosenFile,
                const Settings& settings, std::ostream& err) {
  try {
    // Named on the command line, a file that is not there is an error, not a file of another kind.
    if (StatusOf(chosenFile).type == FileType::Missing) throw CannotOpenError(chosenFile);
    auto kind = invocation.kind;
    if (!kind) kind = KindOfName(NamePart(chosenFile));
    if (!kind) {
      Complain(err, file, Text(msg::NotZarnData()));
      return {kRefused, {}};
    }
    RunOptions options;
    options.dryRun = invocation.dryRun;
    options.cancelRequested = invocation.cancelRequested;
    // A stop signal writes nothing, not even the meetings the import saved before it came.
    options.stopWritesNothing = true;
    options.phaseChanged = invocation.phaseChanged;
    options.countChanges = invocation.verbose;  // only -v shows them
    std::optional<ProgressBar> bar;
    if (invocation.progressBar && !invocation.quiet) {
      bar.emplace(err);
      options.progress = [&bar](std::size_t done, std::size_t total) { bar->Update(done, total); };
    }
    CommandResult result = RunCommand(*kind, chosenFile, settings, options);
    bar.reset();  // before any line about the FILE
    if (result.outcome == CommandOutcome::Completed)
      return {kCompleted, std::move(result.changes), result.unchanged};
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

// One input as the user names it, with its full path.
struct Input {
  std::string shown;
  Bytes path;
};

// A file of a folder named on the command line, as the user would write it.
std::string InFolder(const std::string& folder, const Bytes& name) {
  const bool separated = folder.ends_with('/') || folder.ends_with(kPathSeparator);
  return (separated ? folder : folder + kPathSeparator) + FromCp932(name);
}

// What a run keeps between its inputs: the settings, and with --new what the ledger knows, the
// inputs of this run added (the same input named twice, or a dry run, which records nothing).
class Importer {
 public:
  Importer(const Invocation& invocation, Settings settings, std::ostream& out, std::ostream& err)
      : invocation_(invocation), settings_(std::move(settings)), out_(out), err_(err) {}

  // Reads the ledger for --new; false after saying why it cannot be used.
  bool Start() {
    if (!invocation_.onlyNew) return true;
    try {
      ledger_ = ReadLedger(settings_.hostFolder);
      return true;
    } catch (const Error& e) {
      Complain(err_, e.Utf8());
    }
    return false;
  }

  // The inputs an argument stands for: itself, or with --new a folder's ZARN files.
  std::optional<std::vector<Input>> Expand(const std::string& argument) {
    const auto path = PathBytes(fs::absolute(ArgumentPath(argument)), err_, &argument);
    if (!path) return std::nullopt;
    if (!invocation_.onlyNew || StatusOf(*path).type != FileType::Folder)
      return std::vector<Input>{{argument, *path}};
    try {
      std::vector<Input> inputs;
      const Bytes folder = WithTrailingSeparator(*path);
      for (const Bytes& name : ZarnFilesIn(folder, invocation_.kind))
        inputs.push_back({InFolder(argument, name), folder + name});
      return inputs;
    } catch (const Error& e) {
      Complain(err_, argument, e.Utf8());
    }
    return std::nullopt;
  }

  // One input: passed over when the ledger knows it, else run, and its lines printed.
  void Import(const Input& input) {
    // After a stop the files left are not run, as in the window.
    if (invocation_.cancelRequested && invocation_.cancelRequested()) {
      Complain(err_, input.shown, Text(msg::NotRunAfterCancel()));
      return;
    }
    std::optional<InputFingerprint> fingerprint;
    if (invocation_.onlyNew || !invocation_.dryRun) {
      try {
        if (StatusOf(input.path).type != FileType::Missing) fingerprint = FingerprintOf(input.path);
      } catch (const Error&) {
        // The run says what is wrong with the file.
      }
    }
    if (invocation_.onlyNew && fingerprint) {
      if (const auto before = FindImport(ledger_, *fingerprint)) {
        if (!invocation_.quiet) {
          const Bytes line =
              msg::Format(msg::Format(msg::ImportedBefore(), before->when), before->input.name);
          Print(input.shown + ": " + Text(line));
        }
        return;
      }
    }
    const FileRun run = RunFile(invocation_, input.shown, input.path, settings_, err_);
    status_ = std::max<int>(status_, run.status);
    if (run.status == kCompleted && fingerprint) Record(input, *fingerprint);
    if (run.status == kCompleted && !invocation_.quiet) {
      std::string line = input.shown + ": " + Text(msg::Completed());
      if (run.unchanged) line += Text(msg::NothingChanged());
      Print(line);
    }
    if (!invocation_.verbose) return;
    for (const FileChange& change : run.changes)
      Print(input.shown + ": " + Text(ChangeLine(change)));
  }

  void Fail() { status_ = kFailed; }
  // The exit status, after saying that standard output failed.
  int End() const { return Finish(status_, written_, err_); }

 private:
  void Print(std::string_view line) { written_ = PrintOut(out_, line) && written_; }

  // Every completed import goes into the ledger, with --new or without, so that a later --new
  // knows it; a dry run only pretends to.
  void Record(const Input& input, const InputFingerprint& fingerprint) {
    ledger_.push_back(ImportedNow(fingerprint));
    if (invocation_.dryRun) return;
    try {
      RecordImport(settings_.hostFolder, ledger_.back());
    } catch (const Error& e) {
      Complain(err_, input.shown, e.Utf8());
      status_ = kFailed;
    }
  }

  const Invocation& invocation_;
  const Settings settings_;
  std::ostream& out_;
  std::ostream& err_;
  std::vector<LedgerEntry> ledger_;
  int status_ = kCompleted;
  bool written_ = true;
};

int RunFiles(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  auto settings = LoadRunSettings(invocation, err);
  if (!settings) return kFailed;
  Importer importer(invocation, std::move(*settings), out, err);
  if (!importer.Start()) return kFailed;
  // The imports go on when standard output fails: each FILE stands on its own.
  for (const std::string& argument : invocation.files) {
    const auto inputs = importer.Expand(argument);
    if (!inputs) importer.Fail();
    for (const Input& input : inputs.value_or(std::vector<Input>{})) importer.Import(input);
  }
  return importer.End();
}

// The wait between two looks at a watched folder: a second, cut short by a stop.
void PauseWatch(const Invocation& invocation) {
  if (invocation.pause) return invocation.pause();
  for (int step = 0; step < 10; ++step) {
    if (invocation.stopRequested && invocation.stopRequested()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// watch DIR: the folder's ZARN files, each imported once it has stopped growing, those there at
// the start included, until stopRequested; what the ledger knows is passed over as with --new.
int Watch(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  auto settings = LoadRunSettings(invocation, err);
  if (!settings) return kFailed;
  Importer importer(invocation, std::move(*settings), out, err);
  if (!importer.Start()) return kFailed;
  const std::string& argument = invocation.files.front();
  const auto path = PathBytes(fs::absolute(ArgumentPath(argument)), err, &argument);
  if (!path) return kFailed;
  const Bytes folder = WithTrailingSeparator(*path);
  if (!invocation.quiet && !PrintOut(out, Text(msg::Watching(), argument)))
    return Finish(kCompleted, false, err);
  Arrivals arrivals;
  for (;;) {
    std::map<Bytes, FileStamp> now;
    try {
      now = LookAt(folder, invocation.kind);
    } catch (const Error& e) {
      Complain(err, argument, e.Utf8());
      importer.Fail();
      break;
    }
    for (const Bytes& name : arrivals.Settled(now))
      importer.Import({InFolder(argument, name), folder + name});
    if (invocation.stopRequested && invocation.stopRequested()) break;
    PauseWatch(invocation);
  }
  return importer.End();
}

// undo --list: the imports of the history, the newest first, one a line; a damaged one with its
// damage on the next line.
int ListHistory(const Bytes& hostFolder, std::ostream& out, std::ostream& err) {
  bool written = true;
  for (const HistoryEntry& entry : ReadHistory(hostFolder)) {
    std::string line = FromCp932(entry.name);
    if (entry.damage.empty()) {
      line += "  " + FromCp932(entry.source) + "  " + std::to_string(entry.files.size()) +
              Text(msg::FilesCount());
    }
    if (entry.undone) line += "  " + Text(msg::UndoneMark());
    if (!entry.damage.empty()) line += "  " + Text(msg::DamagedMark());
    if (!entry.otherFolder.empty())
      line += "  " + Text(msg::OtherFolderMark()) + " " + FromCp932(entry.otherFolder);
    written = PrintOut(out, line) && written;
    if (!entry.damage.empty()) written = PrintOut(out, "  " + Text(entry.damage)) && written;
  }
  return Finish(kCompleted, written, err);
}

// undo --drop: the last import not yet taken back out of the history; a dry run names it.
int Drop(const Invocation& invocation, const Bytes& hostFolder, std::ostream& out,
         std::ostream& err) {
  std::optional<HistoryEntry> entry;
  if (invocation.dryRun) {
    UndoReport plan = PlanUndo(hostFolder);
    if (plan.outcome != UndoReport::Outcome::NothingToUndo) entry = std::move(plan.entry);
  } else {
    entry = DropLastImport(hostFolder);
  }
  if (!entry) {
    Complain(err, Text(msg::NothingToDrop()));
    return kRefused;
  }
  if (invocation.quiet) return kCompleted;
  return Finish(kCompleted, PrintOut(out, Text(msg::Dropped(), FromCp932(ImportLabel(*entry)))),
                err);
}

// undo: the last import not yet taken back; one changed since needs --force.
int Undo(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const auto settings = LoadRunSettings(invocation, err);
  if (!settings) return kFailed;
  try {
    if (invocation.list) return ListHistory(settings->hostFolder, out, err);
    if (invocation.drop) return Drop(invocation, settings->hostFolder, out, err);
    UndoReport report = invocation.dryRun ? PlanUndo(settings->hostFolder)
                                          : UndoLastImport(settings->hostFolder, invocation.force);
    // A dry run says what the real one would, and touches nothing.
    if (invocation.dryRun && invocation.force &&
        report.outcome == UndoReport::Outcome::ChangedSince)
      report.outcome = UndoReport::Outcome::Restored;
    const std::string label = FromCp932(ImportLabel(report.entry));
    switch (report.outcome) {
      case UndoReport::Outcome::NothingToUndo:
        Complain(err, Text(msg::NothingToUndo()));
        return kRefused;
      case UndoReport::Outcome::ChangedSince:
        Complain(err, Text(msg::ChangedSinceImport()));
        for (const Bytes& path : report.changed) PrintErr(err, "  " + FromCp932(path));
        PrintErr(err, Text(msg::UndoNeedsForce()));
        return kRefused;
      case UndoReport::Outcome::Damaged:
        Complain(err, Text(msg::ImportDamaged(), label));
        PrintErr(err, "  " + Text(report.entry.damage));
        PrintErr(err, Text(msg::DropHint()) + " (undo --drop)");
        return kFailed;
      case UndoReport::Outcome::OtherFolder:
        Complain(err, Text(msg::ForeignImport(), label));
        PrintErr(err, "  " + FromCp932(report.entry.otherFolder));
        return kRefused;
      case UndoReport::Outcome::Cancelled: return kFailed;  // nothing here asks to stop
      case UndoReport::Outcome::Restored: break;
    }
    if (invocation.quiet) return kCompleted;
    const bool written = PrintOut(out, Text(msg::Undone(), label));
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

std::optional<RedirectedEncoding> ReadOutputEncoding(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "utf-8" || lower == "utf8") return RedirectedEncoding::Utf8;
  if (lower == "system") return RedirectedEncoding::System;
  return std::nullopt;
}

msg::CliLanguage LanguageOfLocale(std::string_view locale) {
  const bool japanese = locale.starts_with("ja") && (locale.size() == 2 || locale[2] == '_' ||
                                                     locale[2] == '.' || locale[2] == '@');
  return japanese ? msg::CliLanguage::Japanese : msg::CliLanguage::English;
}

Invocation ParseArguments(std::span<const char* const> args, msg::CliLanguage language) {
  using enum msg::CliText;
  // getopt_long reorders the array it is given (never the texts), so it gets a copy of its own.
  std::vector<std::string> texts{std::string(kProgram)};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(texts.size());
  const auto usageError = [language](std::string reason) {
    return UsageError(language, std::move(reason));
  };

  Invocation invocation;
  invocation.language = language;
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
        if (*optarg == '\0') return usageError(CliText(EmptyArgument, language, LongName(c)));
        (c == kIni ? invocation.ini : invocation.host) = optarg;
        break;
      case 'q': invocation.quiet = true; break;
      case 'v': invocation.verbose = true; break;
      case 'n': invocation.dryRun = true; break;
      case 'h': help = true; break;
      case kVersion: version = true; break;
      case kList: invocation.list = true; break;
      case kForce: invocation.force = true; break;
      case kDrop: invocation.drop = true; break;
      case kNew: invocation.onlyNew = true; break;
      case kOutputEncoding:
        invocation.outputEncoding = ReadOutputEncoding(optarg);
        if (!invocation.outputEncoding)
          return usageError(CliText(UnknownEncoding, language, optarg));
        break;
      case ':':
        // mingw-w64's getopt_long also answers ':' for an argument given to an option that takes
        // none (--quiet=x), where glibc's answers '?'.
        if (optopt == kIni || optopt == kHost || optopt == kOutputEncoding)
          return usageError(CliText(MissingArgument, language, LongName(optopt)));
        [[fallthrough]];
      default:
        return usageError(BadOption(argv[static_cast<std::size_t>(optind - 1)], optopt, language));
    }
  }
  if (help || version) {
    invocation.action = help ? Invocation::Action::Help : Invocation::Action::Version;
    return invocation;
  }
  operands.insert(operands.end(), argv.data() + optind, argv.data() + argc);  // after "--"
  if (operands.empty()) return usageError(CliText(NoCommand, language));
  const std::string_view command = operands[0];
  if (command != "undo" && (invocation.list || invocation.force || invocation.drop))
    return usageError(CliText(UndoOptionsOnly, language));
  if (command == "undo") {
    if (operands.size() > 1) return usageError(CliText(UndoTakesNoFile, language));
    if (invocation.list + invocation.force + invocation.drop > 1)
      return usageError(CliText(ListOrForce, language));
    if (invocation.onlyNew) return usageError(CliText(NewNotForUndo, language));
    invocation.action = Invocation::Action::Undo;
    return invocation;
  }
  const bool watch = command == "watch";
  if (!watch && !ReadCommand(command, invocation.kind)) {
    return usageError(CliText(UnknownCommand, language, command));
  }
  if (watch && operands.size() != 2) return usageError(CliText(WatchOneFolder, language));
  if (operands.size() == 1) return usageError(CliText(NoFile, language));
  invocation.files.assign(operands.begin() + 1, operands.end());
  // As for --ini and --host: an empty FILE names no file at all.
  if (std::ranges::find(invocation.files, "") != invocation.files.end()) {
    return usageError(CliText(EmptyArgument, language, watch ? "DIR" : "FILE"));
  }
  invocation.onlyNew = invocation.onlyNew || watch;
  invocation.action = watch ? Invocation::Action::Watch : Invocation::Action::Run;
  return invocation;
}

int Run(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  switch (invocation.action) {
    case Invocation::Action::Help:
      return Finish(kCompleted, PrintOut(out, CliText(msg::CliText::Usage, invocation.language)),
                    err);
    case Invocation::Action::Version:
      return Finish(kCompleted, PrintOut(out, std::string(kProgram) + " " + kProgramVersion), err);
    case Invocation::Action::Usage:
      Complain(err, invocation.usageError);
      PrintErr(err, CliText(msg::CliText::TryHelp, invocation.language));
      return kFailed;
    case Invocation::Action::Undo: return Undo(invocation, out, err);
    case Invocation::Action::Run:
    case Invocation::Action::Watch: break;
  }
  try {
    if (invocation.action == Invocation::Action::Watch) return Watch(invocation, out, err);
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
