#include "convert/data_folder.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string_view>

#include "text/checksum.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {

// One file of a commit, written and flushed under its temporary name.
struct DataFolderTransaction::Staged {
  Bytes shown;  // the path found on disk, for messages
  const Entry* entry = nullptr;
  WriteTarget target;
  ReplacementFile file;
};

DataFolderTransaction::DataFolderTransaction(Bytes hostFolder, RunOptions options)
    : host_(std::move(hostFolder)), options_(std::move(options)) {
  switch (lock_.Take(host_, options_.lockWait)) {
    case LockStatus::Taken: locked_ = true; break;
    case LockStatus::Busy: throw Error(msg::Format(msg::FolderBusy(), host_));
    case LockStatus::Missing:
    case LockStatus::Failed: break;
  }
}

std::optional<Lines> DataFolderTransaction::Load(const Bytes& path) {
  const SharedBytes contents = LoadShared(path);
  if (!contents) return std::nullopt;
  return SplitLines(*contents);
}

std::optional<Bytes> DataFolderTransaction::LoadBytes(const Bytes& path) {
  const auto found = entries_.find(path);
  if (found != entries_.end() && found->second.saved >= 0) return *found->second.contents;
  return Read(path);
}

SharedBytes DataFolderTransaction::LoadShared(const Bytes& path) {
  const auto found = entries_.find(path);
  if (found != entries_.end() && found->second.saved >= 0) return found->second.contents;
  return Shared(Read(path));
}

// The file read from disk. The first read of a file in the run notes its stamp, which Commit
// checks it by, and its checksum, which the hook gets; a run saves a file before it loads it
// again, so the bytes go to the caller and are not kept.
std::optional<Bytes> DataFolderTransaction::Read(const Bytes& path) {
  auto contents = ReadFileIfExists(Trusted(Locate(path)));
  Entry& entry = entries_[path];
  if (!entry.read) {
    entry.read = true;
    entry.stamp = FileStatus{};
    if (contents) {
      entry.stamp.type = FileType::Regular;
      entry.stamp.stamp = contents->stamp;
      entry.checksum = ContentChecksum(contents->data);
    }
  }
  if (!contents) return std::nullopt;
  return std::move(contents->data);
}

SharedBytes DataFolderTransaction::Original(const Bytes& path) {
  const auto found = entries_.find(path);
  if (found == entries_.end() || !found->second.read) return Shared(Read(path));
  Entry& entry = found->second;
  if (entry.stamp.type != FileType::Regular) return nullptr;  // a file made since is a change
  try {
    // The checksum too: a file rewritten in place with its size, and its time set back or within
    // one tick of a coarse clock, has the same stamp, but the run worked on other bytes.
    auto contents = ReadFileIfExists(Locate(path));
    if (contents && contents->stamp == entry.stamp.stamp &&
        ContentChecksum(contents->data) == entry.checksum)
      return std::make_shared<const Bytes>(std::move(contents->data));
  } catch (const Error&) {
  }
  entry.changedSince = true;
  return nullptr;
}

void DataFolderTransaction::Save(const Bytes& path, Lines lines) {
  SaveBytes(path, JoinLines(lines));
}

void DataFolderTransaction::SaveBytes(const Bytes& path, Bytes contents) {
  Entry& entry = entries_[path];
  entry.contents = std::make_shared<const Bytes>(std::move(contents));
  entry.saved = saves_++;
}

void DataFolderTransaction::Restart() {
  entries_.clear();
  located_.clear();
  folderEntries_.clear();
  leftovers_.clear();
  saves_ = 0;
}

// The checks are made twice: by the stamps before the hook, so that a file already changed costs
// no backup, and after the hook and the flushes, the last things that take time, by the contents
// and then once more by the stamps, right before the renames.
std::vector<Bytes> DataFolderTransaction::Commit() {
  cancelled_ = false;
  std::optional<Error> failure;
  auto staged = Stage(failure);
  if (cancelled_) return {};
  if (auto changed = Changed(staged, Check::Stamps); !changed.empty()) return changed;
  if (!options_.dryRun) {
    const bool hooked = options_.beforeReplacing && !staged.empty();
    if (hooked) CallHook(staged);
    // Replaces nothing: the temporary files go with the staged files.
    const auto abandon = [&] {
      flushing_ = ReplacementBatch();
      staged.clear();
      if (hooked && options_.replacingAbandoned) options_.replacingAbandoned();
    };
    bool flushed = true;
    try {
      flushed = flushing_.Finish([this] { return StopRequested(); });
    } catch (const Error& e) {
      failure = e;
    }
    cancelled_ = !flushed;
    if (cancelled_) {
      abandon();
      return {};
    }
    if (auto changed = Changed(staged, Check::Contents); !changed.empty()) {
      abandon();
      return changed;
    }
    cancelled_ = StopRequested();
    if (cancelled_) {
      abandon();
      return {};
    }
    if (options_.phaseChanged) options_.phaseChanged(RunPhase::Replacing, {});
    if (auto changed = Changed(staged, Check::Stamps); !changed.empty()) {
      abandon();
      return changed;
    }
    Replace(staged, failure);
    if (hooked && !failure && options_.afterReplacing) options_.afterReplacing();
  }
  if (failure) throw Error(*failure);
  return {};
}

bool DataFolderTransaction::StopRequested() const {
  return options_.cancelRequested && options_.cancelRequested();
}

// The new files, in the order of the last saves, up to the first that cannot be written; in a
// dry run only the checks. They are written and their flushes started, all at once, but waited
// for only after the hook: the disk writes them while the stamps are checked and the hook keeps
// its backup.
std::vector<std::unique_ptr<DataFolderTransaction::Staged>> DataFolderTransaction::Stage(
    std::optional<Error>& failure) {
  std::vector<std::pair<const Bytes*, const Entry*>> order;
  for (const auto& [path, entry] : entries_) {
    if (entry.saved >= 0) order.emplace_back(&path, &entry);
  }
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.second->saved < b.second->saved; });
  std::vector<std::unique_ptr<Staged>> staged;
  flushing_ = ReplacementBatch();
  for (const auto& [path, entry] : order) {
    try {
      auto file = std::make_unique<Staged>();
      file->shown = Locate(*path);
      // Entered before the stop is asked, so that a caller can tell a stop the run took at a
      // change of meeting from one asked for while the files are written.
      if (options_.phaseChanged) options_.phaseChanged(RunPhase::Saving, file->shown);
      if (StopRequested()) {
        cancelled_ = true;
        staged.clear();
        break;
      }
      file->entry = entry;
      file->target = TargetOfWrite(Trusted(file->shown));
      if (!options_.dryRun) {
        RemoveLeftovers(file->target.path);
        flushing_.Add(file->file, file->target, *entry->contents, file->shown);
      } else if (StatusOf(FolderPart(file->target.path)).type != FileType::Folder) {
        // The one failure of staging that a dry run can see without writing: no folder to
        // stage in (the folder is never created). A real run would stop here too.
        throw CannotCreateError(file->shown);
      }
      staged.push_back(std::move(file));
    } catch (const Error& e) {
      failure = e;
      break;
    }
  }
  return staged;
}

// A file that the run read is handed over as it was read: Changed() has just shown it to be still
// so on disk. Only a file saved without being read is read here, one at a time.
void DataFolderTransaction::CallHook(const std::vector<std::unique_ptr<Staged>>& staged) const {
  std::vector<ReplacedFile> changes;
  for (const auto& file : staged) {
    const Entry& entry = *file->entry;
    ReplacedFile change{file->target.path, false, {}, *entry.contents, file->shown};
    if (entry.read) {
      change.existed = entry.stamp.type == FileType::Regular;
      change.beforeChecksum = entry.checksum;
    } else if (const auto contents = ReadFileIfExists(file->target.path)) {
      change.existed = true;
      change.beforeChecksum = ContentChecksum(contents->data);
    }
    changes.push_back(std::move(change));
  }
  options_.beforeReplacing(changes);
}

// The renames in order, up to the first file that failed its flush or its rename, then a flush
// of every folder renamed in; the waits for the flushes were made before the last checks. The
// files after a failure stay under their temporary names, which go with the staged files.
void DataFolderTransaction::Replace(const std::vector<std::unique_ptr<Staged>>& staged,
                                    std::optional<Error>& failure) {
  std::size_t renamed = 0;
  for (; renamed < flushing_.Done(); ++renamed) {
    if (!staged[renamed]->file.ReplaceWithRename()) break;
  }
  if (renamed < flushing_.Done()) failure = CannotCreateError(staged[renamed]->shown);
  std::map<Bytes, Bytes> folders;  // folder -> the first file replaced in it
  for (std::size_t i = 0; i < renamed; ++i)
    folders.emplace(FolderPart(staged[i]->target.path), staged[i]->shown);
  for (const auto& [folder, shown] : folders) {
    if (!SyncFolder(folder) && !failure) failure = CannotCreateError(shown);
  }
}

// The files read in this run that are no longer as they were read: by their stamps, or also by
// their contents, which tell a rewrite in place that kept the size and the time (set back, or
// within one tick of a coarse clock).
std::vector<Bytes> DataFolderTransaction::Changed(
    const std::vector<std::unique_ptr<Staged>>& staged, Check check) const {
  std::vector<Bytes> changed;
  for (const auto& file : staged) {
    const Entry& entry = *file->entry;
    if (!entry.read) continue;
    bool same = !entry.changedSince;
    if (same && check == Check::Contents && entry.stamp.type == FileType::Regular) {
      try {
        const auto contents = ReadFileIfExists(file->target.path);
        same = contents && contents->stamp == entry.stamp.stamp &&
               ContentChecksum(contents->data) == entry.checksum;
      } catch (const Error&) {
        same = false;  // no longer a file that can be read: not the one the run read
      }
    } else if (same) {
      const FileStatus now = StatusOf(file->target.path);
      same = now.type == entry.stamp.type &&
             (now.type != FileType::Regular || now.stamp == entry.stamp.stamp);
    }
    if (!same) changed.push_back(file->shown);
  }
  return changed;
}

// A killed run leaves its temporary files behind; they are known by their names and removed
// only under the lock, when no other run can be writing them. The folder is listed once.
void DataFolderTransaction::RemoveLeftovers(const Bytes& target) {
  if (!locked_) return;
  const Bytes folder = FolderPart(target);
  auto listed = leftovers_.find(folder);
  if (listed == leftovers_.end()) {
    std::multimap<Bytes, Bytes> found;  // target name -> temporary file name
    for (const Bytes& entry : Entries(folder)) {
      if (auto name = TargetOfTempFile(entry)) found.emplace(std::move(*name), entry);
    }
    listed = leftovers_.emplace(folder, std::move(found)).first;
  }
  const auto [first, last] = listed->second.equal_range(NamePart(target));
  for (auto it = first; it != last; ++it) RemoveFile(folder + it->second);
}

const std::vector<Bytes>& DataFolderTransaction::Entries(const Bytes& folder) {
  auto listed = folderEntries_.find(folder);
  if (listed == folderEntries_.end()) {
    auto entries = FolderEntries(folder);
    listed =
        folderEntries_.emplace(folder, entries ? std::move(*entries) : std::vector<Bytes>{}).first;
  }
  return listed->second;
}

// A link in the data folder leads out of it only to a file of the link's own owner: anyone who may
// write the folder can make a link, and the run (root's perhaps) must not read or write through
// it what its maker could not.
const Bytes& DataFolderTransaction::Trusted(const Bytes& located) const {
  if (const auto link = LinkToAnotherOwner(host_, located))
    throw Error(msg::Format(msg::ForeignLink(), *link));
  return located;
}

Bytes DataFolderTransaction::Locate(const Bytes& path) {
  const bool below = path.size() > host_.size() && path.compare(0, host_.size(), host_) == 0;
  if (!below) return path;
  if (const auto found = located_.find(path); found != located_.end()) return found->second;
  const Bytes folder = FolderPart(path);
  const Bytes name = NamePart(path);
  const Bytes foundFolder = folder.size() > host_.size()
                                ? WithTrailingSeparator(Locate(folder.substr(0, folder.size() - 1)))
                                : folder;
  Bytes found = foundFolder + name;
  if (StatusOf(found).type == FileType::Missing) {
    if (auto match = MatchIgnoringCase(foundFolder, name)) found = foundFolder + *match;
  }
  located_[path] = found;
  return found;
}

// The first name in the folder, in byte order, that equals name but for ASCII case.
std::optional<Bytes> DataFolderTransaction::MatchIgnoringCase(const Bytes& folder,
                                                              const Bytes& name) {
  auto listed = folderEntries_.find(folder);
  if (listed == folderEntries_.end()) {
    auto entries = FolderEntries(folder);
    listed =
        folderEntries_.emplace(folder, entries ? std::move(*entries) : std::vector<Bytes>{}).first;
  }
  std::optional<Bytes> best;
  for (const Bytes& entry : listed->second) {
    if (SameNameIgnoringCase(entry, name) && (!best || entry < *best)) best = entry;
  }
  return best;
}

RunEnd RunInDataFolder(const Bytes& hostFolder, const RunOptions& options,
                       const std::function<void(CommentStore&)>& run) {
  DataFolderTransaction transaction(hostFolder, options);
  for (int attempt = 1;; ++attempt) {
    // Each attempt works anew from the input: a caller that showed the commit's phases shows the
    // import's again.
    if (options.phaseChanged) options.phaseChanged(RunPhase::Importing, {});
    std::exception_ptr stopped;
    try {
      run(transaction);
    } catch (const Error&) {
      stopped = std::current_exception();
    }
    const std::vector<Bytes> changed = transaction.Commit();
    if (transaction.Cancelled()) return RunEnd::Cancelled;
    if (changed.empty()) {
      if (stopped) std::rethrow_exception(stopped);
      return RunEnd::Finished;
    }
    if (attempt == kRunAttempts) throw Error(msg::Format(msg::ChangedMeanwhile(), changed.front()));
    transaction.Restart();
  }
}

}  // namespace orvane
