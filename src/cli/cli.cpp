#include "cli/cli.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <thread>

#include "cli/commands.h"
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

// A text of the command line's own, in the language of the invocation.
std::string CliText(msg::CliText text, msg::CliLanguage language) {
  return Text(msg::CliMessage(text, language));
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
  // A completed run whose input the ledger could not take: the import stands.
  std::optional<Error> ledgerError = std::nullopt;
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
    // Every completed import goes into the ledger, with --new or without, so that a later --new
    // knows it; a dry run only pretends to.
    options.recordInput = true;
    std::optional<ProgressBar> bar;
    if (invocation.progressBar && !invocation.quiet) {
      bar.emplace(err);
      options.progress = [&bar](std::size_t done, std::size_t total) { bar->Update(done, total); };
    }
    CommandResult result = RunCommand(*kind, chosenFile, settings, options);
    bar.reset();  // before any line about the FILE
    if (result.outcome == CommandOutcome::Completed)
      return {kCompleted, std::move(result.changes), result.unchanged,
              std::move(result.ledgerError)};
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
    // The run itself records its input (RunOptions::recordInput); only --new needs to know it
    // before, to pass over what the ledger knows.
    std::optional<InputFingerprint> fingerprint;
    if (invocation_.onlyNew) {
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
    if (run.status == kCompleted && fingerprint) ledger_.push_back(ImportedNow(*fingerprint));
    if (run.ledgerError) {
      Complain(err_, input.shown, run.ledgerError->Utf8());
      status_ = kFailed;
    }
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
    // A stop signal is taken as during an import, up to the first file put back.
    RunControl control;
    control.cancelRequested = invocation.cancelRequested;
    control.phaseChanged = invocation.phaseChanged;
    UndoReport report = invocation.dryRun
                            ? PlanUndo(settings->hostFolder)
                            : UndoLastImport(settings->hostFolder, invocation.force, control);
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
      case UndoReport::Outcome::Cancelled:
        Complain(err, Text(msg::CancelledNothingWritten()));
        return kFailed;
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

int Run(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  switch (invocation.action) {
    case Invocation::Action::Help:
      return Finish(kCompleted, PrintOut(out, UsageText(invocation.language)), err);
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
