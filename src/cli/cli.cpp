#include "cli/cli.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>
#include <string_view>

#include "convert/command.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/messages.h"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

// Messages reach the terminal as their UTF-8 text, nothing in front, one line break after.
void Print(std::ostream& stream, std::string_view utf8) { stream << utf8 << '\n'; }
void PrintMessage(std::ostream& stream, const Bytes& cp932) { Print(stream, FromCp932(cp932)); }

// A path argument as the core's CP932 bytes, or nothing after saying why.
std::optional<Bytes> PathBytes(const fs::path& path, std::ostream& err) {
  auto bytes = BytesFromPath(path);
  if (!bytes) Print(err, msg::Format(FromCp932(msg::NoCp932Name()), path.native()));
  return bytes;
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

}  // namespace

Invocation ParseArguments(std::span<const char* const> args) {
  const auto only = [](Invocation::Action action) {
    Invocation invocation;
    invocation.action = action;
    return invocation;
  };
  Invocation invocation;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") return only(Invocation::Action::Help);
    if (arg == "--version") return only(Invocation::Action::Version);
    if (arg != "--ini" && arg != "--host") break;
    if (i + 1 == args.size()) return {};
    (arg == "--ini" ? invocation.ini : invocation.host) = args[++i];
  }
  if (i == args.size()) return {};
  if (!ReadCommand(args[i], invocation.kind)) return {};
  invocation.files.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  if (invocation.files.empty()) return {};
  invocation.action = Invocation::Action::Run;
  return invocation;
}

std::optional<Settings> LoadCliSettings(const Invocation& invocation, std::ostream& err) {
  const auto current = PathBytes(fs::current_path(), err);
  if (!current) return std::nullopt;
  const Bytes startFolder = WithTrailingSeparator(*current);
  const auto iniPath = invocation.ini ? PathBytes(*invocation.ini, err) : IniPath(startFolder);
  if (!iniPath) return std::nullopt;
  std::optional<Bytes> hostFolder;
  if (invocation.host && !(hostFolder = PathBytes(*invocation.host, err))) return std::nullopt;

  Settings settings;
  try {
    switch (LoadSettings(settings, *iniPath, startFolder)) {
      case LoadMessage::FirstStart: PrintMessage(err, msg::FirstStart()); break;
      case LoadMessage::VersionMismatch: PrintMessage(err, msg::VersionMismatch()); break;
      case LoadMessage::None: break;
    }
  } catch (const Error& e) {
    Print(err, e.Utf8());
    return std::nullopt;
  }
  if (hostFolder) settings.hostFolder = WithTrailingSeparator(*hostFolder);
  return settings;
}

Status RunFile(std::optional<InputKind> kind, const std::string& file, const Settings& settings,
               std::ostream& out, std::ostream& err) {
  try {
    // The open-file dialog hands over full paths; so do we, and messages name the full path.
    const auto chosenFile = PathBytes(fs::absolute(file), err);
    if (!chosenFile) return kFailed;
    if (!kind) kind = KindOfName(NamePart(*chosenFile));
    if (!kind) {
      PrintMessage(err, msg::NotZarnData());
      return kRefused;
    }
    const CommandResult result = RunCommand(*kind, *chosenFile, settings);
    if (result.outcome == CommandOutcome::Refused) {
      PrintMessage(err, result.message);
      return kRefused;
    }
    PrintMessage(out, result.message);
    return kCompleted;
  } catch (const Error& e) {
    Print(err, e.Utf8());
  } catch (const std::bad_alloc&) {
    PrintMessage(err, msg::OutOfMemory());
  } catch (const std::exception& e) {
    Print(err, e.what());
  }
  return kFailed;
}

int Run(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  switch (invocation.action) {
    case Invocation::Action::Help: PrintMessage(out, msg::CliUsage()); return kCompleted;
    case Invocation::Action::Version: Print(out, kProgramVersion); return kCompleted;
    case Invocation::Action::Usage: PrintMessage(err, msg::CliUsage()); return kFailed;
    case Invocation::Action::Run: break;
  }
  const auto settings = LoadCliSettings(invocation, err);
  if (!settings) return kFailed;
  int status = kCompleted;
  for (const std::string& file : invocation.files) {
    status = std::max<int>(status, RunFile(invocation.kind, file, *settings, out, err));
  }
  return status;
}

}  // namespace orvane::cli
