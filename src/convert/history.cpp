#include "convert/history.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <map>
#include <random>
#include <string>

#include "convert/data_folder_lock.h"
#include "text/checksum.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/folder_handle.h"
#include "text/integer.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

constexpr std::string_view kManifestHeader = "Orvane history 2";
constexpr std::string_view kOldManifestHeader = "Orvane history 1";
constexpr std::string_view kNone = "-";
constexpr std::string_view kOtherCopies = "other";
// A manifest names each file once, in a line of a few hundred bytes: the largest imports make a
// few thousand files, far below this.
constexpr std::uint64_t kManifestLimit = std::uint64_t{64} << 20;
// The history's folders are at most three deep (import, MDATA, file); removing goes no deeper
// than this into anything put there by hand.
constexpr int kTreeDepth = 16;
// Under the lock no other run makes import folders; a name already taken is something put there
// by hand, and this many of them in a row is no history of the program's.
constexpr int kMakeAttempts = 1000;

Bytes HistoryPath(const Bytes& hostFolder) {
  return hostFolder + Bytes(kHistoryFolderName) + kPathSeparator;
}

// A name for a temporary file or folder of the history that is to become target, of the form
// TargetOfTempFile knows, so that the next run under the lock finds and removes it.
Bytes TempName(std::string_view target) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  Bytes name = Bytes(kTempPrefix) + Bytes(target) + "-";
  for (std::size_t i = 0; i < kTempRandomBytes; ++i) name += kAlphabet[pick(generator)];
  return name + Bytes(kTempSuffix);
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// N of a folder named YYYYMMDD-HHMMSS-N with N from 1 to kMaxImportNumber, or -1 for any other
// name: a larger N is no name this program made, and one more than it could not be counted.
long NumberOf(std::string_view name) {
  if (name.size() < 17 || name[8] != '-' || name[15] != '-') return -1;
  const std::string_view digits = name.substr(16);
  if (!AllDigits(name.substr(0, 8)) || !AllDigits(name.substr(9, 6)) || !AllDigits(digits) ||
      digits.size() > 9)
    return -1;
  long number = -1;
  std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return number >= 1 && number <= kMaxImportNumber ? number : -1;
}

std::optional<std::uint64_t> ReadNumber(std::string_view text) {
  std::uint64_t number = 0;
  if (!AllDigits(text)) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// The parts of a relative path, each a plain name, handed to take in order: false for a full
// path, an empty part, "." or "..", or a name with a character that is a separator or a drive or
// stream mark on some system. Split as characters, at '/' and '\\' as NamePart splits (a CP932
// character may end in the byte of '\\'), in one pass: every manifest's paths are split at every
// prune. A full path needs no test of its own, which would cost a conversion of each path: it
// begins with a separator (an empty first part) or, on Windows, holds a drive's ':'.
// What each byte is where a character starts: a separator, a byte no name may hold, the lead
// byte of a double-byte character, or any other; a character's trail byte is refused when it is
// '/' or one of the refused bytes.
enum class ByteClass : unsigned char { Plain, Separator, Refused, Lead };
constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    if (IsLeadByte(static_cast<unsigned char>(b))) classes[b] = ByteClass::Lead;
  }
  classes['/'] = classes['\\'] = ByteClass::Separator;
  for (const unsigned char b : {':', '\0', '\t', '\r', '\n'}) classes[b] = ByteClass::Refused;
  return classes;
}();

template <typename Take>
bool SplitParts(std::string_view relative, const Take& take) {
  if (relative.empty()) return false;
  const auto classOf = [&](std::size_t i) {
    return kByteClasses[static_cast<unsigned char>(relative[i])];
  };
  std::size_t start = 0;
  for (std::size_t i = 0;;) {
    const bool end = i == relative.size();
    const ByteClass c = end ? ByteClass::Separator : classOf(i);
    if (c == ByteClass::Separator) {
      const std::string_view name = relative.substr(start, i - start);
      if (name.empty() || name == "." || name == "..") return false;
      take(name);
      if (end) return true;
      start = ++i;
      continue;
    }
    if (c == ByteClass::Refused) return false;
    // A lead byte is none of the refused ones; the byte after it may be, in a name that is no
    // CP932.
    if (c == ByteClass::Lead && i + 1 < relative.size()) {
      if (relative[i + 1] == '/' || classOf(i + 1) == ByteClass::Refused) return false;
      i += 2;
    } else {
      ++i;
    }
  }
}

// The same parts, or nothing.
std::optional<std::vector<Bytes>> PartsOf(std::string_view relative) {
  std::vector<Bytes> parts;
  if (!SplitParts(relative, [&](std::string_view name) { parts.emplace_back(name); }))
    return std::nullopt;
  return parts;
}

// Whether PartsOf would give parts, without making them: a manifest's every path is checked so.
bool IsPlainRelative(std::string_view relative) {
  return SplitParts(relative, [](std::string_view) {});
}

// Whether path names something below the data folder by a plain relative path.
bool IsBelow(const Bytes& hostFolder, const Bytes& path) {
  return path.starts_with(hostFolder) &&
         IsPlainRelative(std::string_view(path).substr(hostFolder.size()));
}

// Whether a data file is still in the place the import wrote it: every folder on the way below
// the data folder a folder, not a link, and the file a regular file or nothing. Every folder is
// looked at for every file: another program may swap one for a link between two files. With
// file, what the look at the file itself found goes there.
bool IsInPlace(const Bytes& hostFolder, const Bytes& path,
               std::optional<EntryStatus>* file = nullptr) {
  if (!path.starts_with(hostFolder)) return false;
  const auto parts = PartsOf(std::string_view(path).substr(hostFolder.size()));
  if (!parts) return false;
  Bytes at = hostFolder;
  for (std::size_t i = 0; i < parts->size(); ++i) {
    at += (*parts)[i];
    const bool last = i + 1 == parts->size();
    const EntryStatus status = EntryStatusOf(at);
    if (last && file) *file = status;
    const EntryType type = status.type;
    if (type == EntryType::Missing) return true;
    if (type != (last ? EntryType::Regular : EntryType::Folder)) return false;
    at += kPathSeparator;
  }
  return true;
}

// Whether a file a link led to is still reached through the same link, at the same place.
bool IsStillLinked(const HistoryFile& file) {
  const auto final = FinalPath(file.link);
  const auto full = final ? FullPath(*final) : std::nullopt;
  if (!full || *full != file.path) return false;
  const FileStamp folder = StatusOf(FolderPart(file.path)).stamp;
  const EntryType type = EntryStatusOf(file.path).type;
  return folder.volume == file.place.volume && folder.identity == file.place.identity &&
         (type == EntryType::Regular || type == EntryType::Missing);
}

// A link that now has another owner than what it leads to is not followed, as an import would
// not follow it: the manifest and the link are the data folder's, which its owner may have made
// to steer root's undo to a file of root's.
bool IsSafeToRestore(const Bytes& hostFolder, const HistoryFile& file) {
  return file.other ? IsStillLinked(file) && !LinkToAnotherOwner(hostFolder, file.link)
                    : IsInPlace(hostFolder, file.path);
}

// The tab-separated fields of a manifest line, at most kMaxFields: in place, as every line of
// every manifest is split at every prune.
constexpr std::size_t kMaxFields = 10;
struct FieldList {
  std::array<std::string_view, kMaxFields> at;
  std::size_t count = 0;
  std::size_t size() const { return count; }
  std::string_view operator[](std::size_t i) const { return at[i]; }
};

FieldList Fields(std::string_view line, std::size_t count) {
  FieldList fields;
  while (fields.count + 1 < count) {
    const std::size_t tab = line.find('\t');
    if (tab == line.npos) break;
    fields.at[fields.count++] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  fields.at[fields.count++] = line;  // the last field takes the rest, tabs included
  return fields;
}

Bytes OrNone(const Bytes& text) { return text.empty() ? Bytes(kNone) : text; }
Bytes FromNone(std::string_view text) { return text == kNone ? Bytes() : Bytes(text); }

Lines ManifestLines(const Bytes& hostFolder, const FileStamp& host, const Bytes& importPath,
                    const HistoryEntry& entry) {
  Lines lines = {Bytes(kManifestHeader),
                 // A full path: it is shown only in another data folder, where a relative one would
                 // name another folder again.
                 "folder\t" + std::to_string(host.volume) + "\t" + std::to_string(host.identity) +
                     "\t" + FullPath(hostFolder).value_or(hostFolder),
                 "source\t" + entry.source};
  for (const HistoryFile& file : entry.files) {
    const Bytes copy = file.copy.empty() ? Bytes(kNone) : file.copy.substr(importPath.size());
    Bytes line = Bytes("file\t") + (file.other ? "other" : "data") + "\t" +
                 (file.existed ? "existed" : "absent") + "\t" + OrNone(file.beforeChecksum) + "\t" +
                 file.writtenChecksum + "\t" + copy + "\t";
    if (file.other) {
      line += file.link.substr(hostFolder.size()) + "\t" + std::to_string(file.place.volume) +
              "\t" + std::to_string(file.place.identity) + "\t" + file.path;
    } else {
      line += file.path.substr(hostFolder.size());
    }
    lines.push_back(std::move(line));
  }
  if (entry.undone) lines.push_back("undone");
  return lines;
}

struct Folder {
  long number;
  Bytes name;
};

// The import folders of the history (by their names: links and files named so included), the
// newest (highest number) first; the history's temporary names into temporary when given.
std::vector<Folder> ImportFolders(const FolderHandle& history, std::vector<Bytes>* temporary) {
  auto names = history.Entries();
  if (!names) throw CannotOpenError(history.Path());
  std::vector<Folder> folders;
  for (Bytes& name : *names) {
    const long number = NumberOf(name);
    if (number >= 0) {
      folders.push_back({number, std::move(name)});
    } else if (temporary && TargetOfTempFile(name)) {
      temporary->push_back(std::move(name));
    }
  }
  std::sort(folders.begin(), folders.end(),
            [](const Folder& a, const Folder& b) { return a.number > b.number; });
  return folders;
}

// Removes name in parent and, when it is a folder, everything in it, as far as it can; a link is
// removed as a link. What cannot be removed stays.
// Most of a pruned import is files: each is removed by its name first, with no look before, as
// a name is removed without following a link. Only a name that is no file, link or anything else
// that can be removed so is a folder (or gone): the open that follows no link tells which.
bool RemoveTree(FolderHandle& parent, const Bytes& name, int depth = 0) {
  if (parent.RemoveFile(name)) return true;
  if (depth < kTreeDepth) {
    FolderHandle folder;
    switch (folder.OpenIn(parent, name)) {
      case HandleStatus::Opened:
        for (const Bytes& entry : folder.Entries().value_or(std::vector<Bytes>{}))
          RemoveTree(folder, entry, depth + 1);
        break;
      case HandleStatus::Missing:
      case HandleStatus::NotFolder: return false;  // gone, or a file that cannot be removed
      case HandleStatus::Failed: break;            // a folder that cannot be searched
    }
  }
  return parent.RemoveFolder(name);
}

Bytes Damage(const Bytes& message, const Bytes& path) { return msg::Format(message, path); }

// The manifest as history.ReadFileIn read it: how the import's folder opened, what was at the
// manifest's name, and its bytes.
struct ManifestRead {
  HandleStatus opened = HandleStatus::Missing;
  EntryType type = EntryType::Missing;
  std::optional<Bytes> data;
};

// A history is read whole at every prune: one open and one read per manifest, what is there
// coming with them, no look of its own before.
ManifestRead ReadManifest(const FolderHandle& history, const Folder& folder) {
  ManifestRead read;
  read.data =
      history.ReadFileIn(folder.name, Bytes(kManifestName), kManifestLimit, read.opened, read.type);
  return read;
}

// The import in a folder of the history, or nothing when it is no import: a folder without a
// manifest is a backup that was never finished. An import that cannot be used comes with its
// damage. Without withFiles its files are checked as ever but not kept (the pruning asks only
// whether it is sound).
std::optional<HistoryEntry> ParseImport(const Bytes& hostFolder, const FileStamp& host,
                                        const FolderHandle& history, const Folder& folder,
                                        const ManifestRead& read, bool withFiles = true) {
  HistoryEntry entry{folder.name, folder.number, {}, false, {}, {}, {}};
  // The paths only a damaged import or a kept file names: made when needed, as the pruning reads
  // every manifest and most are sound.
  const auto importPath = [&] { return history.Path() + folder.name + kPathSeparator; };
  const auto manifestPath = [&] { return importPath() + Bytes(kManifestName); };
  switch (read.opened) {
    case HandleStatus::Opened: break;
    case HandleStatus::Missing: return std::nullopt;
    case HandleStatus::NotFolder:
      entry.damage =
          Damage(history.StatusOf(folder.name).type == EntryType::Link ? msg::HistoryLink()
                                                                       : msg::HistoryNotManifest(),
                 history.Path() + folder.name);
      return entry;
    case HandleStatus::Failed:
      entry.damage = Damage(msg::HistoryUnreadable(), history.Path() + folder.name);
      return entry;
  }
  const EntryType type = read.type;
  const std::optional<Bytes>& data = read.data;
  if (type == EntryType::Missing) return std::nullopt;
  if (type != EntryType::Regular) {
    entry.damage = Damage(type == EntryType::Link ? msg::HistoryLink() : msg::HistoryUnreadable(),
                          manifestPath());
    return entry;
  }
  if (!data) {
    entry.damage = Damage(msg::HistoryUnreadable(), manifestPath());
    return entry;
  }
  const std::vector<std::string_view> lines = SplitLineViews(*data);
  const auto bad = [&] {
    entry.damage = Damage(msg::HistoryNotManifest(), manifestPath());
    entry.files.clear();
    return entry;
  };
  if (!lines.empty() && lines[0] == kOldManifestHeader) {
    entry.damage = Damage(msg::HistoryOldVersion(), manifestPath());
    return entry;
  }
  if (lines.size() < 3 || lines[0] != kManifestHeader) return bad();
  for (const std::string_view line : lines) {
    if (line.size() > kManifestLineLimit) return bad();
  }
  const auto owner = Fields(lines[1], 4);
  if (owner.size() != 4 || owner[0] != "folder" || owner[3].empty()) return bad();
  const auto volume = ReadNumber(owner[1]), identity = ReadNumber(owner[2]);
  if (!volume || !identity) return bad();
  if (*volume != host.volume || *identity != host.identity) entry.otherFolder = Bytes(owner[3]);
  const auto source = Fields(lines[2], 2);
  if (source.size() != 2 || source[0] != "source") return bad();
  entry.source = Bytes(source[1]);
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line == "undone") {
      entry.undone = true;
      continue;
    }
    const auto f = Fields(line, 10);
    if (f.size() < 7 || f[0] != "file" || (f[2] != "existed" && f[2] != "absent")) return bad();
    // A file that existed has its copy and its checksum before; one that was absent neither.
    const bool existed = f[2] == "existed";
    const bool copied = f[5] != kNone;
    if (copied && !IsPlainRelative(f[5])) return bad();
    if (existed != copied || existed != (f[3] != kNone && !f[3].empty())) return bad();
    const bool inData = f[1] == "data" && f.size() == 7;
    const bool other = f[1] == "other" && f.size() == 10;
    if (!inData && !other) return bad();
    const auto placeVolume = other ? ReadNumber(f[7]) : std::nullopt;
    const auto placeIdentity = other ? ReadNumber(f[8]) : std::nullopt;
    if (!IsPlainRelative(f[6]) ||
        (other && (!placeVolume || !placeIdentity || !IsFullPath(Bytes(f[9])))))
      return bad();
    if (!withFiles) continue;
    HistoryFile file;
    file.existed = existed;
    file.beforeChecksum = FromNone(f[3]);
    file.writtenChecksum = Bytes(f[4]);
    if (copied) file.copy = importPath() + Bytes(f[5]);
    if (inData) {
      file.path = hostFolder + Bytes(f[6]);
    } else {
      file.other = true;
      file.link = hostFolder + Bytes(f[6]);
      file.place.volume = *placeVolume;
      file.place.identity = *placeIdentity;
      file.path = Bytes(f[9]);
    }
    entry.files.push_back(std::move(file));
  }
  return entry;
}

// The same, read now.
std::optional<HistoryEntry> ReadImport(const Bytes& hostFolder, const FileStamp& host,
                                       const FolderHandle& history, const Folder& folder) {
  return ParseImport(hostFolder, host, history, folder, ReadManifest(history, folder));
}

// The data folder, open; throws when there is none.
FolderHandle OpenHost(const Bytes& hostFolder) {
  FolderHandle host;
  switch (host.Open(hostFolder)) {
    case HandleStatus::Opened: return host;
    case HandleStatus::Missing:
    case HandleStatus::NotFolder: throw Error(msg::Format(msg::NoDataFolder(), hostFolder));
    case HandleStatus::Failed: break;
  }
  throw CannotOpenError(hostFolder);
}

// The history folder, open; nothing when there is none, and make is not set. One that is a link
// or a file, or cannot be searched, is an error naming it.
std::optional<FolderHandle> OpenHistory(FolderHandle& host, bool make, bool* made = nullptr) {
  const Bytes path = host.Path() + Bytes(kHistoryFolderName) + kPathSeparator;
  FolderHandle history;
  HandleStatus status = history.OpenIn(host, Bytes(kHistoryFolderName));
  if (status == HandleStatus::Missing && make) {
    const MakeStatus making = host.MakeFolder(Bytes(kHistoryFolderName));
    if (making == MakeStatus::Failed) throw CannotCreateError(path);
    if (made) *made = making == MakeStatus::Made;
    status = history.OpenIn(host, Bytes(kHistoryFolderName));
  }
  if (status == HandleStatus::Opened) return history;
  if (status == HandleStatus::Missing && !make) return std::nullopt;
  throw make ? CannotCreateError(path) : CannotOpenError(path);
}

std::vector<HistoryEntry> ReadEntries(const Bytes& hostFolder, const FolderHandle& host,
                                      const FolderHandle& history) {
  std::vector<HistoryEntry> entries;
  const FileStamp identity = host.Identity();
  for (const Folder& folder : ImportFolders(history, nullptr)) {
    if (auto entry = ReadImport(hostFolder, identity, history, folder))
      entries.push_back(std::move(*entry));
  }
  return entries;
}

// Removes the temporary files in the import folders given (a copy or manifest a killed run left):
// under the lock no other run can be writing one now.
void RemoveTemporaryIn(FolderHandle& history, const std::vector<Folder>& folders) {
  for (const Folder& folder : folders) {
    FolderHandle import;
    if (import.OpenIn(history, folder.name) != HandleStatus::Opened) continue;
    for (const Bytes& name : import.Entries().value_or(std::vector<Bytes>{})) {
      if (TargetOfTempFile(name)) RemoveTree(import, name);
    }
  }
}

// Removes every temporary file of the history, at its top (an import being dropped) and in the
// import folders.
void RemoveTemporary(FolderHandle& history) {
  std::vector<Bytes> temporary;
  RemoveTemporaryIn(history, ImportFolders(history, &temporary));
  for (const Bytes& name : temporary) RemoveTree(history, name);
}

// Removes what is no import of the history (a link or file named as one, a backup never
// finished), the sound imports beyond the last kHistoryKept and the damaged ones older than
// those. A damaged import among the kept ones stays, shown as damaged, until it is dropped.
// folders: ImportFolders of history, the newest first; identity: the data folder's.
void Prune(const Bytes& hostFolder, const FileStamp& identity, FolderHandle& history,
           const std::vector<Folder>& folders) {
  int kept = 0;
  for (const Folder& folder : folders) {
    // Beyond the kept ones, every folder goes without its manifest being read (and anything
    // else in an import's name, as a link or file).
    if (kept >= kHistoryKept) {
      RemoveTree(history, folder.name);
      continue;
    }
    // The open tells a folder from a link or file, without a look of its own.
    const ManifestRead read = ReadManifest(history, folder);
    if (read.opened == HandleStatus::NotFolder) {
      history.RemoveFile(folder.name);
      continue;
    }
    const auto entry = ParseImport(hostFolder, identity, history, folder, read, false);
    if (!entry) {
      RemoveTree(history, folder.name);
    } else if (entry->damage.empty()) {
      ++kept;
    }
  }
}

// A new, empty folder for the next import of the history.
Folder MakeImportFolder(FolderHandle& history, const std::vector<Folder>& existing) {
  const Bytes stamp = LocalTimeNow("%Y%m%d-%H%M%S", "00000000-000000");
  long number = existing.empty() ? 1 : existing.front().number + 1;
  for (int attempt = 0; attempt < kMakeAttempts && number <= kMaxImportNumber;
       ++attempt, ++number) {
    Folder folder{number, stamp + "-" + IntToText(number)};
    switch (history.MakeFolder(folder.name)) {
      case MakeStatus::Made: return folder;
      case MakeStatus::Exists: continue;
      case MakeStatus::Failed: throw CannotCreateError(history.Path() + folder.name);
    }
  }
  throw CannotCreateError(history.Path() + stamp + "-" + IntToText(number));
}

// Where a replaced file goes in the manifest: below the data folder when the run named it there
// and reached it by that very path, through no link; else as a file a link led to, with the link
// and the place it led to. looked: what IsInPlace found at a file in place, for the link that keeps
// it (nothing for a file a link led to).
HistoryFile Describe(const Bytes& hostFolder, const ReplacedFile& replaced,
                     std::optional<EntryStatus>& looked) {
  looked.reset();
  const Bytes& named = replaced.named.empty() ? replaced.path : replaced.named;
  HistoryFile file;
  file.path = replaced.path;
  file.existed = replaced.existed;
  file.writtenChecksum = replaced.afterChecksum;
  if (replaced.existed) file.beforeChecksum = replaced.beforeChecksum;
  if (!IsBelow(hostFolder, named)) throw CannotCreateError(named);
  if (named == replaced.path && IsInPlace(hostFolder, named, &looked)) return file;
  looked.reset();
  auto full = FullPath(replaced.path);
  if (!full) throw CannotCreateError(named);
  file.other = true;
  file.link = named;
  file.path = std::move(*full);
  const FileStamp folder = StatusOf(FolderPart(file.path)).stamp;
  file.place.volume = folder.volume;
  file.place.identity = folder.identity;
  return file;
}

// The folder relative (parts below the import's folder) in the import, made when missing.
FolderHandle& FolderFor(FolderHandle& import, const Bytes& importPath,
                        std::map<Bytes, FolderHandle>& folders, const std::vector<Bytes>& parts) {
  FolderHandle* at = &import;
  Bytes relative;
  for (const Bytes& part : parts) {
    relative += part + kPathSeparator;
    auto found = folders.find(relative);
    if (found == folders.end()) {
      FolderHandle folder;
      if (at->MakeFolder(part) == MakeStatus::Failed ||
          folder.OpenIn(*at, part) != HandleStatus::Opened)
        throw CannotCreateError(importPath + relative);
      found = folders.emplace(relative, std::move(folder)).first;
    }
    at = &found->second;
  }
  return *at;
}

// Writes the manifest, whole and flushed, in place of the one there (if any), and with syncName
// the import's folder flushed after the rename, so that the new name is on the disk too (a caller
// that flushes the folder later anyway leaves it out). One with a line longer than a manifest may
// have is not written: it could not be read back.
void WriteManifest(FolderHandle& import, const Lines& lines, bool syncName = true) {
  const Bytes temp = TempName(kManifestName);
  const bool fits = std::all_of(lines.begin(), lines.end(), [](const Bytes& line) {
    return line.size() <= kManifestLineLimit;
  });
  if (!fits || !import.WriteNewFile(temp, JoinLines(lines)) ||
      !import.RenameTo(temp, import, Bytes(kManifestName)) || (syncName && !import.Sync())) {
    import.RemoveFile(temp);
    throw CannotCreateError(import.Path() + Bytes(kManifestName));
  }
}

// Keeps every file that existed (a second name on it, or a copy), then writes the manifest: its
// presence alone says the backup is whole. The folders are flushed once, after the manifest's
// rename: the manifest's own flush has its bytes on the disk before its name can be, and nothing
// of the backup is needed before KeepInHistory returns, when all of it is on the disk. Until then
// no data file has been replaced, so a crash that leaves a manifest whose copies' names did not
// reach the disk leaves the files it names as they were before: undo finds them so and reads no
// copy.
void KeepFiles(const Bytes& hostFolder, const FileStamp& host, FolderHandle& import,
               HistoryEntry entry, const std::vector<ReplacedFile>& files) {
  const Bytes& importPath = import.Path();
  int others = 0;
  std::map<Bytes, FolderHandle> folders;  // below the import's folder, with a separator
  for (const ReplacedFile& replaced : files) {
    // A line break or tab in a path would split its manifest line.
    for (const Bytes* path : {&replaced.path, &replaced.named}) {
      if (path->find_first_of("\t\r\n") != Bytes::npos)
        throw CannotCreateError(importPath + Bytes(kManifestName));
    }
    std::optional<EntryStatus> looked;
    HistoryFile file = Describe(hostFolder, replaced, looked);
    if (file.existed) {
      const Bytes relative = file.other ? Bytes(kOtherCopies) + kPathSeparator + IntToText(++others)
                                        : file.path.substr(hostFolder.size());
      file.copy = importPath + relative;
      std::vector<Bytes> parts = *PartsOf(relative);
      const Bytes name = parts.back();
      parts.pop_back();
      FolderHandle& folder = FolderFor(import, importPath, folders, parts);
      // The old file itself becomes the backup: the run puts the new one in its place by a
      // rename, which leaves the old inode, already on disk, to the history alone. A file with
      // another name besides, which could still change it, and one that cannot be linked
      // (another volume, FAT) is copied.
      if (!folder.LinkHere(replaced.path, name, looked ? &*looked : nullptr)) {
        // The file as it is now, which the stamps have shown to be what the checksum was made
        // of; a copy that is not is no backup.
        const Bytes before = ReadFileBytes(replaced.path);
        if (ContentChecksum(before) != file.beforeChecksum) throw CannotCreateError(file.copy);
        const Bytes temp = TempName(name);
        if (!import.WriteNewFile(temp, before) || !import.RenameTo(temp, folder, name)) {
          import.RemoveFile(temp);
          throw CannotCreateError(file.copy);
        }
      }
    }
    entry.files.push_back(std::move(file));
  }
  WriteManifest(import, ManifestLines(hostFolder, host, importPath, entry), false);
  for (const auto& [relative, folder] : folders) {
    if (!folder.Sync()) throw CannotCreateError(importPath + relative);
  }
  if (!import.Sync()) throw CannotCreateError(importPath + Bytes(kManifestName));
}

bool IsAsBefore(const HistoryFile& file, const std::optional<FileContents>& now) {
  if (!now) return !file.existed;
  return file.existed && ContentChecksum(now->data) == file.beforeChecksum;
}

bool IsAsWritten(const HistoryFile& file, const std::optional<FileContents>& now) {
  return now && ContentChecksum(now->data) == file.writtenChecksum;
}

// The last import not taken back, with the files changed since it; the indices of the files that
// need putting back go into toRestore. A file whose place now holds a link, or whose link leads
// elsewhere, is not read: it counts as changed.
UndoReport Plan(const Bytes& hostFolder, const FolderHandle& host,
                const std::optional<FolderHandle>& history, std::vector<std::size_t>* toRestore) {
  UndoReport report;
  if (!history) return report;
  // The manifests are read from the newest on, up to the first import not taken back: the older
  // ones are not needed.
  const FileStamp identity = host.Identity();
  std::optional<HistoryEntry> last;
  for (const Folder& folder : ImportFolders(*history, nullptr)) {
    last = ReadImport(hostFolder, identity, *history, folder);
    if (last && !last->undone) break;
    last.reset();
  }
  if (!last) return report;
  report.entry = std::move(*last);
  if (!report.entry.damage.empty()) {
    report.outcome = UndoReport::Outcome::Damaged;
    return report;
  }
  if (!report.entry.otherFolder.empty()) {
    report.outcome = UndoReport::Outcome::OtherFolder;
    return report;
  }
  for (std::size_t i = 0; i < report.entry.files.size(); ++i) {
    const HistoryFile& file = report.entry.files[i];
    if (!IsSafeToRestore(hostFolder, file)) {
      report.changed.push_back(file.path);
      if (toRestore) toRestore->push_back(i);
      continue;
    }
    const auto now = ReadFileIfExists(file.path);
    if (IsAsBefore(file, now)) continue;
    if (!IsAsWritten(file, now)) report.changed.push_back(file.path);
    if (toRestore) toRestore->push_back(i);
  }
  report.outcome =
      report.changed.empty() ? UndoReport::Outcome::Restored : UndoReport::Outcome::ChangedSince;
  return report;
}

// What a file held before the import, read back from its copy (each folder on the way and the
// copy opened without following links); nothing for a file the import made. False when the copy
// cannot be read or is not what was kept.
bool ContentBefore(const FolderHandle& import, const HistoryFile& file,
                   std::optional<Bytes>& before) {
  before.reset();
  if (!file.existed) return true;
  std::vector<Bytes> parts = *PartsOf(std::string_view(file.copy).substr(import.Path().size()));
  const Bytes name = parts.back();
  parts.pop_back();
  FolderHandle folder;
  const FolderHandle* at = &import;
  for (const Bytes& part : parts) {
    FolderHandle next;
    if (next.OpenIn(*at, part) != HandleStatus::Opened) return false;
    folder = std::move(next);
    at = &folder;
  }
  before = at->ReadFile(name, kMaxFileSize);
  return before && ContentChecksum(*before) == file.beforeChecksum;
}

// Removes the temporary files that a killed undo or import left beside the files about to be
// put back: only under the lock, when no other run can be writing one. Each folder is read once.
void RemoveLeftovers(const HistoryEntry& entry, const std::vector<std::size_t>& toRestore) {
  std::map<Bytes, std::vector<Bytes>> targets;  // folder -> names in it
  for (const std::size_t i : toRestore) {
    const Bytes& path = entry.files[i].path;
    targets[FolderPart(path)].push_back(NamePart(path));
  }
  for (const auto& [folder, names] : targets) {
    for (const Bytes& name : FolderEntries(folder).value_or(std::vector<Bytes>{})) {
      const auto target = TargetOfTempFile(name);
      if (target && std::find(names.begin(), names.end(), *target) != names.end())
        RemoveFile(folder + name);
    }
  }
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

}  // namespace

Bytes LocalTimeNow(const char* format, const char* unknown) {
  const std::time_t now = std::time(nullptr);
  char text[64];
  // The reentrant form: unlike localtime it reads the time zone only once a process, not again at
  // each call (a look at /etc/localtime each time on glibc).
  std::tm local{};
#ifdef _WIN32
  const bool known = localtime_s(&local, &now) == 0;
#else
  const bool known = localtime_r(&now, &local) != nullptr;
#endif
  if (!known || std::strftime(text, sizeof text, format, &local) == 0) return unknown;
  return text;
}

Bytes ImportLabel(const HistoryEntry& entry) {
  // A damaged import may have no source to show.
  return entry.source.empty() ? entry.name : entry.source + " (" + entry.name + ")";
}

struct KeptHistory::State {
  FolderHandle host;
  FileStamp identity;  // host's, as the backup found it: an open folder keeps its identity
  FolderHandle history;
  std::vector<Folder> folders;  // the newest first, the one kept among them
  std::vector<Bytes> temporary;
};

KeptHistory::KeptHistory() = default;
KeptHistory::~KeptHistory() = default;
KeptHistory::KeptHistory(KeptHistory&&) noexcept = default;
KeptHistory& KeptHistory::operator=(KeptHistory&&) noexcept = default;

namespace {

// Tidies history as TidyHistory says, its import folders (the newest first) and temporary names
// as listed; identity is the data folder's (host's), when it is known already.
void Tidy(const Bytes& hostFolder, const FolderHandle& host, const FileStamp* identity,
          FolderHandle& history, const std::vector<Folder>& folders,
          const std::vector<Bytes>& temporary) {
  for (const Bytes& name : temporary) RemoveTree(history, name);
  if (folders.size() > static_cast<std::size_t>(kHistoryKept)) {
    Prune(hostFolder, identity ? *identity : host.Identity(), history, folders);
    return;
  }
  // Within the limit nothing is pruned and no manifest read; only what stands in an import's
  // name without being a folder (a link) goes, as it would be shown as damaged.
  for (const Folder& folder : folders) {
    if (history.StatusOf(folder.name).type != EntryType::Folder) history.RemoveFile(folder.name);
  }
}

}  // namespace

Bytes KeepInHistory(const Bytes& hostFolder, const Bytes& source,
                    const std::vector<ReplacedFile>& files, KeptHistory* kept) {
  if (kept) kept->state.reset();
  FolderHandle host;
  if (host.Open(hostFolder) != HandleStatus::Opened)
    throw CannotCreateError(HistoryPath(hostFolder));
  bool made = false;
  FolderHandle history = *OpenHistory(host, true, &made);
  std::vector<Bytes> temporary;
  std::vector<Folder> folders = ImportFolders(history, &temporary);
  const Folder folder = MakeImportFolder(history, folders);
  const FileStamp identity = host.Identity();
  FolderHandle import;
  try {
    if (import.OpenIn(history, folder.name) != HandleStatus::Opened)
      throw CannotCreateError(history.Path() + folder.name);
    // A line break in the name would split its manifest line; the name is only shown.
    Bytes shownSource = source;
    std::replace_if(
        shownSource.begin(), shownSource.end(), [](char c) { return c == '\r' || c == '\n'; }, '?');
    KeepFiles(hostFolder, identity, import,
              HistoryEntry{folder.name, folder.number, std::move(shownSource), false, {}, {}, {}},
              files);
    // The import's folder is found by its name in the history folder, and a history folder made
    // now by its name in the data folder: a backup is whole only when those are on the disk too.
    if (!history.Sync() || (made && !host.Sync()))
      throw CannotCreateError(import.Path() + Bytes(kManifestName));
  } catch (const Error&) {
    import.Close();
    RemoveTree(history, folder.name);
    throw;
  }
  if (kept) {
    // The new import is the newest: its number is above every other's.
    folders.insert(folders.begin(), folder);
    kept->state = std::make_unique<KeptHistory::State>(KeptHistory::State{
        std::move(host), identity, std::move(history), std::move(folders), std::move(temporary)});
  }
  return folder.name;
}

void TidyHistory(const Bytes& hostFolder, KeptHistory* kept) {
  try {
    if (kept && kept->state) {
      const std::unique_ptr<KeptHistory::State> state = std::move(kept->state);
      Tidy(hostFolder, state->host, &state->identity, state->history, state->folders,
           state->temporary);
      return;
    }
    FolderHandle host;
    if (host.Open(hostFolder) != HandleStatus::Opened) return;
    auto history = OpenHistory(host, false);
    if (!history) return;
    std::vector<Bytes> temporary;
    const std::vector<Folder> folders = ImportFolders(*history, &temporary);
    Tidy(hostFolder, host, nullptr, *history, folders, temporary);
  } catch (const Error&) {
    // Tidying comes after the import is done; what is left goes with a later run.
  }
}

void ForgetKept(const Bytes& hostFolder, const Bytes& name) {
  FolderHandle host;
  if (host.Open(hostFolder) != HandleStatus::Opened) return;
  if (auto history = OpenHistory(host, false)) {
    RemoveTree(*history, name);
    history->Sync();
  }
}

std::vector<HistoryEntry> ReadHistory(const Bytes& hostFolder) {
  FolderHandle host = OpenHost(hostFolder);
  const auto history = OpenHistory(host, false);
  if (!history) return {};
  return ReadEntries(hostFolder, host, *history);
}

UndoReport PlanUndo(const Bytes& hostFolder) {
  FolderHandle host = OpenHost(hostFolder);
  return Plan(hostFolder, host, OpenHistory(host, false), nullptr);
}

UndoReport UndoLastImport(const Bytes& hostFolder, bool force, const RunControl& control) {
  // A missing data folder is said by OpenHost; where a folder cannot be locked at all (a file
  // system without locks), the undo goes on unlocked, as an import does.
  const DataFolderLock lock(hostFolder, kLockWait);
  FolderHandle host = OpenHost(hostFolder);
  std::optional<FolderHandle> history = OpenHistory(host, false);
  if (history) RemoveTemporary(*history);
  std::vector<std::size_t> toRestore;
  UndoReport report = Plan(hostFolder, host, history, &toRestore);
  using Outcome = UndoReport::Outcome;
  if (report.outcome != Outcome::Restored && (report.outcome != Outcome::ChangedSince || !force))
    return report;
  HistoryEntry& entry = report.entry;
  // A link put in a file's place since (or one that leads elsewhere now) is never written
  // through, also when the user chose to lose what changed.
  for (const std::size_t i : toRestore) {
    if (!IsSafeToRestore(hostFolder, entry.files[i]))
      throw Error(msg::Format(msg::UndoThroughLink(), entry.files[i].path));
  }
  // Every copy is read and checked before the first file is touched.
  FolderHandle import;
  if (import.OpenIn(*history, entry.name) != HandleStatus::Opened) {
    entry.damage = Damage(msg::HistoryUnreadable(), history->Path() + entry.name);
    report.outcome = Outcome::Damaged;
    return report;
  }
  std::vector<std::optional<Bytes>> before(toRestore.size());
  for (std::size_t k = 0; k < toRestore.size(); ++k) {
    const HistoryFile& file = entry.files[toRestore[k]];
    if (!ContentBefore(import, file, before[k])) {
      entry.damage = Damage(msg::HistoryCopyDamaged(), file.copy);
      report.outcome = Outcome::Damaged;
      return report;
    }
  }
  if (control.StopRequested()) {
    report.outcome = Outcome::Cancelled;
    return report;
  }
  if (lock.Held()) RemoveLeftovers(entry, toRestore);
  control.Report(0, toRestore.size());
  for (std::size_t k = 0; k < toRestore.size(); ++k) {
    const HistoryFile& file = entry.files[toRestore[k]];
    control.Enter(RunPhase::Undoing, file.path);
    // Checked again right before the write, not only before the first: putting many files back
    // takes long enough for the owner of the data folder to swap a folder on the way for a link.
    if (!IsSafeToRestore(hostFolder, file)) throw CannotCreateError(file.path);
    Restore(file, before[k]);
    control.Report(k + 1, toRestore.size());
  }
  entry.undone = true;
  WriteManifest(import, ManifestLines(hostFolder, host.Identity(), import.Path(), entry));
  report.outcome = Outcome::Restored;
  return report;
}

std::optional<HistoryEntry> DropLastImport(const Bytes& hostFolder) {
  const DataFolderLock lock(hostFolder, kLockWait);
  FolderHandle host = OpenHost(hostFolder);
  std::optional<FolderHandle> history = OpenHistory(host, false);
  if (!history) return std::nullopt;
  RemoveTemporary(*history);
  UndoReport report = Plan(hostFolder, host, history, nullptr);
  if (report.outcome == UndoReport::Outcome::NothingToUndo) return std::nullopt;
  // Out of the history in one rename, to a temporary name that the next run removes if this
  // one cannot remove it all now.
  const Bytes temp = TempName(report.entry.name);
  if (!history->RenameTo(report.entry.name, *history, temp) || !history->Sync())
    throw Error(msg::Format(msg::CannotRemove(), history->Path() + report.entry.name));
  RemoveTree(*history, temp);
  return std::move(report.entry);
}

}  // namespace orvane
