#include "convert/history.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <deque>
#include <map>

#include "text/checksum.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"
#include "text/integer.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

constexpr std::string_view kManifestHeader = "Orvane history 1";
constexpr std::string_view kNone = "-";

Bytes HistoryFolder(const Bytes& hostFolder) {
  return hostFolder + Bytes(kHistoryFolderName) + kPathSeparator;
}

// "YYYYMMDD-HHMMSS" of now, local time, as the user reads the folder names.
Bytes Timestamp() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "00000000-000000";
  // localtime is the standard library's; the imports of one process never run at the same time.
  if (const std::tm* local = std::localtime(&now)) {
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", local);
  }
  return text;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// N of a folder named YYYYMMDD-HHMMSS-N, or -1 for any other name.
long NumberOf(std::string_view name) {
  if (name.size() < 17 || name[8] != '-' || name[15] != '-') return -1;
  const std::string_view digits = name.substr(16);
  if (!AllDigits(name.substr(0, 8)) || !AllDigits(name.substr(9, 6)) || !AllDigits(digits))
    return -1;
  long number = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return error == std::errc() && end == digits.data() + digits.size() ? number : -1;
}

struct Folder {
  long number;
  Bytes name;
};

// The import folders of the history, the newest (highest number) first.
std::vector<Folder> ImportFolders(const Bytes& history) {
  std::vector<Folder> folders;
  for (Bytes& name : FolderEntries(history).value_or(std::vector<Bytes>{})) {
    const long number = NumberOf(name);
    if (number >= 0) folders.push_back({number, std::move(name)});
  }
  std::sort(folders.begin(), folders.end(),
            [](const Folder& a, const Folder& b) { return a.number > b.number; });
  return folders;
}

// Makes folder and the folders on the way to it, from below the one given as existing.
void MakeFoldersBelow(const Bytes& existing, const Bytes& folder) {
  if (folder.size() <= existing.size() || StatusOf(folder).type == FileType::Folder) return;
  MakeFoldersBelow(existing, FolderPart(folder.substr(0, folder.size() - 1)));
  if (!MakeFolder(folder) && StatusOf(folder).type != FileType::Folder)
    throw CannotCreateError(folder);
}

// Removes a folder and everything in it, as far as it can; what cannot be removed stays.
void RemoveTree(const Bytes& folder) {
  for (const Bytes& name : FolderEntries(folder).value_or(std::vector<Bytes>{})) {
    Bytes path = folder;
    path += kPathSeparator;
    path += name;
    if (StatusOf(path).type == FileType::Folder && FinalPath(path) == path) {
      RemoveTree(path);
    } else {
      RemoveFile(path);
    }
  }
  RemoveFolder(folder);
}

std::vector<std::string_view> Fields(std::string_view line, std::size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const std::size_t tab = line.find('\t');
    if (tab == line.npos) break;
    fields.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  fields.push_back(line);  // the last field takes the rest, tabs included
  return fields;
}

// Whether path names a file below the data folder by a plain relative path: one that a link
// names may come back through "..", and is then kept as a file elsewhere.
bool IsBelow(const Bytes& hostFolder, const Bytes& path) {
  if (!path.starts_with(hostFolder) || path.size() == hostFolder.size()) return false;
  std::string_view rest = std::string_view(path).substr(hostFolder.size());
  for (;;) {
    const std::size_t end = rest.find(kPathSeparator);
    const std::string_view part = rest.substr(0, end);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == rest.npos) return true;
    rest.remove_prefix(end + 1);
  }
}

Bytes OrNone(const Bytes& text) { return text.empty() ? Bytes(kNone) : text; }
Bytes FromNone(std::string_view text) { return text == kNone ? Bytes() : Bytes(text); }

Lines ManifestLines(const Bytes& hostFolder, const Bytes& importFolder, const HistoryEntry& entry) {
  Lines lines = {Bytes(kManifestHeader), "source\t" + entry.source};
  for (const HistoryFile& file : entry.files) {
    const bool below = IsBelow(hostFolder, file.path);
    const Bytes copy = file.copy.empty() ? Bytes(kNone) : file.copy.substr(importFolder.size());
    lines.push_back(Bytes("file\t") + (below ? "data" : "other") + "\t" +
                    (file.existed ? "existed" : "absent") + "\t" + OrNone(file.beforeChecksum) +
                    "\t" + file.writtenChecksum + "\t" + copy + "\t" +
                    (below ? file.path.substr(hostFolder.size()) : file.path));
  }
  if (entry.undone) lines.push_back("undone");
  return lines;
}

// The import in a folder of the history, or nothing when its manifest is missing or not one.
std::optional<HistoryEntry> ReadImport(const Bytes& hostFolder, const Folder& folder) {
  const Bytes importFolder = HistoryFolder(hostFolder) + folder.name + kPathSeparator;
  std::optional<Lines> lines;
  try {
    lines = ReadLinesIfExists(importFolder + Bytes(kManifestName));
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!lines || lines->size() < 2 || (*lines)[0] != kManifestHeader) return std::nullopt;
  const auto source = Fields((*lines)[1], 2);
  if (source.size() != 2 || source[0] != "source") return std::nullopt;
  HistoryEntry entry{folder.name, folder.number, Bytes(source[1]), false, {}};
  for (std::size_t i = 2; i < lines->size(); ++i) {
    const std::string_view line = (*lines)[i];
    if (line == "undone") {
      entry.undone = true;
      continue;
    }
    const auto f = Fields(line, 7);
    if (f.size() != 7 || f[0] != "file" || (f[1] != "data" && f[1] != "other")) return std::nullopt;
    if (f[2] != "existed" && f[2] != "absent") return std::nullopt;
    HistoryFile file;
    file.path = f[1] == "data" ? hostFolder + Bytes(f[6]) : Bytes(f[6]);
    file.existed = f[2] == "existed";
    file.beforeChecksum = FromNone(f[3]);
    file.writtenChecksum = Bytes(f[4]);
    if (f[5] != kNone) file.copy = importFolder + Bytes(f[5]);
    if (file.existed == file.copy.empty()) return std::nullopt;
    // A manifest names nothing outside its own folder and the data folder but by a full path.
    if (f[1] == "data" && !IsBelow(hostFolder, file.path)) return std::nullopt;
    if (f[1] == "other" && !IsFullPath(file.path)) return std::nullopt;
    if (file.existed && !IsBelow(importFolder, file.copy)) return std::nullopt;
    entry.files.push_back(std::move(file));
  }
  return entry;
}

// A new, empty folder for the next import of the history.
Folder MakeImportFolder(const Bytes& history, const std::vector<Folder>& existing) {
  const Bytes stamp = Timestamp();
  long number = existing.empty() ? 1 : existing.front().number + 1;
  for (;; ++number) {
    Folder folder{number, stamp + "-" + IntToText(number)};
    if (MakeFolder(history + folder.name)) return folder;
    if (StatusOf(history + folder.name).type == FileType::Missing)
      throw CannotCreateError(history + folder.name);
  }
}

// Removes the imports beyond the last kHistoryKept, and folders without a manifest: backups that
// were never finished (a run killed while writing one; under the lock no other run can be
// writing one now).
void Prune(const Bytes& hostFolder) {
  const Bytes history = HistoryFolder(hostFolder);
  const std::vector<Folder> folders = ImportFolders(history);
  int kept = 0;
  for (const Folder& folder : folders) {
    const Bytes path = history + folder.name;
    const bool finished = FileExists(path + kPathSeparator + Bytes(kManifestName));
    if (finished && kept < kHistoryKept) {
      ++kept;
    } else {
      RemoveTree(path);
    }
  }
}

bool IsAsBefore(const HistoryFile& file, const std::optional<FileContents>& now) {
  if (!now) return !file.existed;
  return file.existed && ContentChecksum(now->data) == file.beforeChecksum;
}

bool IsAsWritten(const HistoryFile& file, const std::optional<FileContents>& now) {
  return now && ContentChecksum(now->data) == file.writtenChecksum;
}

// The last import not taken back, with the files changed since it; the indices of the files that
// need putting back go into toRestore.
UndoReport Plan(const Bytes& hostFolder, std::vector<std::size_t>* toRestore) {
  UndoReport report;
  std::vector<HistoryEntry> history = ReadHistory(hostFolder);
  const auto last = std::find_if(history.begin(), history.end(),
                                 [](const HistoryEntry& entry) { return !entry.undone; });
  if (last == history.end()) return report;
  report.entry = std::move(*last);
  for (std::size_t i = 0; i < report.entry.files.size(); ++i) {
    const HistoryFile& file = report.entry.files[i];
    const auto now = ReadFileIfExists(file.path);
    if (IsAsBefore(file, now)) continue;
    if (!IsAsWritten(file, now)) report.changed.push_back(file.path);
    if (toRestore) toRestore->push_back(i);
  }
  report.outcome =
      report.changed.empty() ? UndoReport::Outcome::Restored : UndoReport::Outcome::ChangedSince;
  return report;
}

// What a file held before the import, read back from its copy; nothing for a file the import made.
// Throws CannotOpenError(copy) when the copy cannot be read or is not what was kept.
std::optional<Bytes> ContentBefore(const HistoryFile& file) {
  if (!file.existed) return std::nullopt;
  Bytes before = ReadFileBytes(file.copy);
  if (ContentChecksum(before) != file.beforeChecksum) throw CannotOpenError(file.copy);
  return before;
}

void Restore(const HistoryFile& file, const std::optional<Bytes>& before) {
  if (before) {
    WriteFileBytes(file.path, *before);
    return;
  }
  if (!RemoveFile(file.path) && StatusOf(file.path).type != FileType::Missing)
    throw Error(msg::Format(msg::CannotRemove(), file.path));
  SyncFolder(FolderPart(file.path));
}

void Lock(FolderLock& lock, const Bytes& hostFolder) {
  if (lock.Take(hostFolder, kLockWait) == LockStatus::Busy)
    throw Error(msg::Format(msg::FolderBusy(), hostFolder));
}

// Writes the copies of the files that existed, then the manifest.
void KeepFiles(const Bytes& hostFolder, const Bytes& importFolder, HistoryEntry entry,
               const std::vector<ReplacedFile>& files) {
  int others = 0;
  // Each backup is a link to the old file or a copy renamed into place; the copies and the
  // manifest are written first and flushed together, then the copies renamed and the folders
  // they went into flushed once each, all before the manifest's rename: its presence alone says
  // the backup is whole.
  std::map<Bytes, Bytes> folders;  // folder -> the first copy made in it
  std::deque<ReplacementFile> copies;
  ReplacementBatch batch;
  for (const ReplacedFile& replaced : files) {
    if (replaced.path.find_first_of("\r\n") != Bytes::npos)
      throw CannotCreateError(importFolder + Bytes(kManifestName));
    // A file outside the data folder (reached through a link) is named by its full path, so that
    // an undo started elsewhere, or with the data folder named another way, finds the same file.
    Bytes path = replaced.path;
    if (!IsBelow(hostFolder, path)) {
      auto full = FullPath(path);
      if (!full) throw CannotCreateError(path);
      path = std::move(*full);
    }
    HistoryFile file{std::move(path), replaced.existed, {}, ContentChecksum(replaced.after), {}};
    if (file.existed) {
      file.beforeChecksum = replaced.beforeChecksum;
      const bool below = IsBelow(hostFolder, file.path);
      file.copy = below ? importFolder + file.path.substr(hostFolder.size())
                        : importFolder + "other" + kPathSeparator + IntToText(++others);
      MakeFoldersBelow(importFolder, FolderPart(file.copy));
      // The old file itself becomes the backup: the run puts the new one in its place by a rename,
      // which leaves the old inode, already on disk, to the second name, and nothing writes into
      // a file in place. Only where a link cannot be made (another volume, FAT) is it copied.
      if (!LinkFile(replaced.path, file.copy)) {
        // The file as it is now, which the stamps have shown to be what the checksum was made of;
        // a copy that is not is no backup.
        const Bytes before = ReadFileBytes(replaced.path);
        if (ContentChecksum(before) != file.beforeChecksum) throw CannotCreateError(file.copy);
        batch.Add(copies.emplace_back(), TargetOfWrite(file.copy), before, file.copy);
      }
      folders.emplace(FolderPart(file.copy), file.copy);
    }
    entry.files.push_back(std::move(file));
  }
  const Bytes manifestPath = importFolder + Bytes(kManifestName);
  ReplacementFile manifest;
  batch.Add(manifest, TargetOfWrite(manifestPath),
            JoinLines(ManifestLines(hostFolder, importFolder, entry)), manifestPath);
  batch.Finish();
  for (ReplacementFile& copy : copies) {
    if (!copy.ReplaceWithRename()) throw CannotCreateError(copy.Target());
  }
  for (const auto& [folder, copy] : folders) {
    if (!SyncFolder(folder)) throw CannotCreateError(copy);
  }
  if (!manifest.ReplaceWithRename() || !SyncFolder(importFolder))
    throw CannotCreateError(manifestPath);
}

}  // namespace

Bytes ImportLabel(const HistoryEntry& entry) { return entry.source + " (" + entry.name + ")"; }

Bytes KeepInHistory(const Bytes& hostFolder, const Bytes& source,
                    const std::vector<ReplacedFile>& files) {
  const Bytes history = HistoryFolder(hostFolder);
  const bool made = StatusOf(history).type != FileType::Folder;
  if (made && !MakeFolder(history)) throw CannotCreateError(history);
  const Folder folder = MakeImportFolder(history, ImportFolders(history));
  const Bytes importFolder = history + folder.name + kPathSeparator;

  try {
    // A line break in the name would split its manifest line; the name is only shown.
    Bytes shownSource = source;
    std::replace_if(
        shownSource.begin(), shownSource.end(), [](char c) { return c == '\r' || c == '\n'; }, '?');
    KeepFiles(hostFolder, importFolder,
              HistoryEntry{folder.name, folder.number, std::move(shownSource), false, {}}, files);
    // The import's folder is found by its name in the history folder, and a history folder made
    // now by its name in the data folder: a backup is whole only when those are on the disk too.
    if (!SyncFolder(history) || (made && !SyncFolder(hostFolder)))
      throw CannotCreateError(importFolder + Bytes(kManifestName));
  } catch (const Error&) {
    RemoveTree(history + folder.name);
    throw;
  }
  Prune(hostFolder);
  return folder.name;
}

void ForgetKept(const Bytes& hostFolder, const Bytes& name) {
  RemoveTree(HistoryFolder(hostFolder) + name);
}

std::vector<HistoryEntry> ReadHistory(const Bytes& hostFolder) {
  std::vector<HistoryEntry> entries;
  const std::vector<Folder> folders = ImportFolders(HistoryFolder(hostFolder));
  for (const Folder& folder : folders) {
    if (auto entry = ReadImport(hostFolder, folder)) entries.push_back(std::move(*entry));
  }
  return entries;
}

UndoReport PlanUndo(const Bytes& hostFolder) { return Plan(hostFolder, nullptr); }

UndoReport UndoLastImport(const Bytes& hostFolder, bool force) {
  FolderLock lock;
  Lock(lock, hostFolder);
  std::vector<std::size_t> toRestore;
  UndoReport report = Plan(hostFolder, &toRestore);
  if (report.outcome == UndoReport::Outcome::NothingToUndo) return report;
  if (report.outcome == UndoReport::Outcome::ChangedSince && !force) return report;
  // Every copy is read and checked before the first file is touched.
  std::vector<std::optional<Bytes>> before;
  for (const std::size_t i : toRestore) before.push_back(ContentBefore(report.entry.files[i]));
  for (std::size_t k = 0; k < toRestore.size(); ++k)
    Restore(report.entry.files[toRestore[k]], before[k]);
  report.entry.undone = true;
  const Bytes importFolder = HistoryFolder(hostFolder) + report.entry.name + kPathSeparator;
  WriteLines(importFolder + Bytes(kManifestName),
             ManifestLines(hostFolder, importFolder, report.entry));
  report.outcome = UndoReport::Outcome::Restored;
  return report;
}

}  // namespace orvane
