#include "convert/data_folder.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string_view>

#include "text/checksum.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/folder_handle.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {

// The files of one commit, in the order of their last saves, each written and flushed under its
// temporary name; the batch that waits for their flushes points into files, which the plan owns
// with it (each file in its own allocation, so that moving the plan moves no file).
struct DataFolderTransaction::Plan {
  struct File {
    Bytes shown;  // the path found on disk, for messages
    Entry entry;  // as the run left it: what was read, and the new contents
    WriteTarget target;
    ReplacementFile temporary;
    Bytes writtenChecksum;  // ContentChecksum of what went into the temporary file
  };
  std::vector<std::unique_ptr<File>> files;
  ReplacementBatch flushes;
  // Why staging stopped before the last file, or the first flush that failed: the files before it
  // are still replaced, and then this is thrown.
  std::optional<Error> failure;
  bool cancelled = false;  // a stop was asked while the files were written

  // Replaces nothing: the temporary files go with the files.
  void Discard() {
    flushes = ReplacementBatch();
    files.clear();
  }
};

DataFolderTransaction::DataFolderTransaction(Bytes hostFolder, RunOptions options)
    : host_(std::move(hostFolder)),
      options_(std::move(options)),
      lock_(host_, options_.lockWait),
      names_(host_) {}

std::optional<Lines> DataFolderTransaction::Load(const Bytes& path) {
  const SharedBytes contents = LoadShared(path);
  if (!contents) return std::nullopt;
  return SplitLines(*contents);
}

std::optional<Bytes> DataFolderTransaction::LoadBytes(const Bytes& path) {
  const auto found = entries_.find(path);
  if (found != entries_.end() && found->second.saved >= 0) return *Saved(found->second);
  return Read(path);
}

SharedBytes DataFolderTransaction::LoadShared(const Bytes& path) {
  const auto found = entries_.find(path);
  if (found != entries_.end() && found->second.saved >= 0) return Saved(found->second);
  return Shared(Read(path));
}

// A file saved streamed is made again for each load, and not kept: it was streamed so as not to
// be held whole.
SharedBytes DataFolderTransaction::Saved(const Entry& entry) {
  if (entry.contents) return entry.contents;
  return std::make_shared<const Bytes>(JoinBlocks(entry.writer));
}

// The file read from disk. The first read of a file in the run notes its stamp, which Commit
// checks it by, and its checksum, which the hook gets; a run saves a file before it loads it
// again, so the bytes go to the caller and are not kept.
std::optional<Bytes> DataFolderTransaction::Read(const Bytes& path) {
  Entry& entry = entries_[path];
  Bytes checksum;
  bool noLink = false;
  const Bytes located = names_.Locate(path, &noLink);
  auto contents = ReadFileIfExists(Trusted(located, noLink), entry.read ? nullptr : &checksum);
  if (!entry.read) {
    entry.read = true;
    entry.stamp = FileStatus{};
    if (contents) {
      entry.stamp.type = FileType::Regular;
      entry.stamp.stamp = contents->stamp;
      entry.checksum = std::move(checksum);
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
    Bytes checksum;
    auto contents = ReadFileIfExists(names_.Locate(path), &checksum);
    if (contents && contents->stamp == entry.stamp.stamp && checksum == entry.checksum)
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
  entry.writer = nullptr;
  entry.saved = saves_++;
}

void DataFolderTransaction::SaveStreamed(const Bytes& path, ContentsWriter write,
                                         std::optional<SaveCounts>) {
  Entry& entry = entries_[path];
  entry.contents = nullptr;
  entry.writer = std::move(write);
  entry.saved = saves_++;
}

void DataFolderTransaction::Restart() {
  entries_.clear();
  names_.Forget();
  leftovers_.Forget();
  saves_ = 0;
}

// The checks are made twice: by the stamps before the hook, so that a file already changed costs
// no backup, and after the hook and the flushes, the last things that take time, by the contents
// and then once more by the stamps, right before the renames.
std::vector<Bytes> DataFolderTransaction::Commit() {
  cancelled_ = false;
  Plan plan = Stage();
  if (plan.cancelled) {
    cancelled_ = true;
    return {};
  }
  if (auto changed = Changed(plan, Check::Stamps); !changed.empty()) return changed;
  if (options_.dryRun) {
    if (plan.failure) throw Error(*plan.failure);
    return {};
  }

  const bool hooked = options_.beforeReplacing && !plan.files.empty();
  if (hooked) CallHook(plan);
  const auto abandon = [&] {
    plan.Discard();
    if (hooked && options_.replacingAbandoned) options_.replacingAbandoned();
  };
  bool flushed = true;
  try {
    flushed = plan.flushes.Finish([this] { return StopRequested(); });
  } catch (const Error& e) {
    plan.failure = e;
  }
  if (!flushed) {
    cancelled_ = true;
    abandon();
    return {};
  }
  if (auto changed = Changed(plan, Check::Contents); !changed.empty()) {
    abandon();
    return changed;
  }
  if (StopRequested()) {
    cancelled_ = true;
    abandon();
    return {};
  }
  if (options_.phaseChanged) options_.phaseChanged(RunPhase::Replacing, {});
  if (auto changed = Changed(plan, Check::Stamps); !changed.empty()) {
    abandon();
    return changed;
  }
  Replace(plan);
  if (hooked && options_.afterReplacing) options_.afterReplacing();
  return {};
}

bool DataFolderTransaction::StopRequested() const {
  return options_.cancelRequested && options_.cancelRequested();
}

// The new files, in the order of the last saves, up to the first that cannot be written; in a
// dry run only the checks. They are written and their flushes started, all at once, but waited
// for only after the hook: the disk writes them while the stamps are checked and the hook keeps
// its backup.
DataFolderTransaction::Plan DataFolderTransaction::Stage() {
  std::vector<std::pair<const Bytes*, const Entry*>> order;
  for (const auto& [path, entry] : entries_) {
    if (entry.saved >= 0) order.emplace_back(&path, &entry);
  }
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.second->saved < b.second->saved; });
  Plan plan;
  for (const auto& [path, entry] : order) {
    try {
      auto file = std::make_unique<Plan::File>();
      file->shown = names_.Locate(*path);
      // Entered before the stop is asked, so that a caller can tell a stop the run took at a
      // change of meeting from one asked for while the files are written.
      if (options_.phaseChanged) options_.phaseChanged(RunPhase::Saving, file->shown);
      if (StopRequested()) {
        plan.Discard();
        plan.cancelled = true;
        break;
      }
      file->entry = *entry;
      file->target = TrustedTarget(file->shown);
      if (!options_.dryRun) {
        if (lock_.Held()) leftovers_.RemoveFor(file->target.path, names_);
        file->writtenChecksum =
            entry->writer
                ? plan.flushes.Add(file->temporary, file->target, entry->writer, file->shown)
                : plan.flushes.Add(file->temporary, file->target, *entry->contents, file->shown);
      } else if (StatusOf(FolderPart(file->target.path)).type != FileType::Folder) {
        // The one failure of staging that a dry run can see without writing: no folder to
        // stage in (the folder is never created). A real run would stop here too.
        throw CannotCreateError(file->shown);
      }
      plan.files.push_back(std::move(file));
    } catch (const Error& e) {
      plan.failure = e;
      break;
    }
  }
  return plan;
}

// A file that the run read is handed over as it was read: Changed() has just shown it to be still
// so on disk. Only a file saved without being read is read here, one at a time.
void DataFolderTransaction::CallHook(const Plan& plan) const {
  std::vector<ReplacedFile> changes;
  for (const auto& file : plan.files) {
    const Entry& entry = file->entry;
    ReplacedFile change{file->target.path, false, {}, file->writtenChecksum, file->shown};
    if (entry.read) {
      change.existed = entry.stamp.type == FileType::Regular;
      change.beforeChecksum = entry.checksum;
    } else if (const auto contents = ChecksumFileIfExists(file->target.path)) {
      change.existed = true;
      change.beforeChecksum = contents->checksum;
    }
    changes.push_back(std::move(change));
  }
  options_.beforeReplacing(changes);
}

// The renames in order, up to the first file that failed its flush or its rename, then a flush
// of every folder renamed in; the waits for the flushes were made before the last checks. The
// files after a failure stay under their temporary names, which go with the plan. Throws the
// failure that stopped the commit: a rename's, else staging's or a flush's, else a folder's flush.
void DataFolderTransaction::Replace(const Plan& plan) {
  const auto& files = plan.files;
  std::size_t renamed = 0;
  for (; renamed < plan.flushes.Done(); ++renamed) {
    if (!files[renamed]->temporary.ReplaceWithRename()) break;
  }
  std::optional<Error> failure = plan.failure;
  if (renamed < plan.flushes.Done()) failure = CannotCreateError(files[renamed]->shown);
  std::map<Bytes, Bytes> folders;  // folder -> the first file replaced in it
  for (std::size_t i = 0; i < renamed; ++i)
    folders.emplace(FolderPart(files[i]->target.path), files[i]->shown);
  for (const auto& [folder, shown] : folders) {
    if (!SyncFolder(folder) && !failure) failure = CannotCreateError(shown);
  }
  if (failure) throw Error(*failure);
}

// The files read in this run that are no longer as they were read: by their stamps, or also by
// their contents, which tell a rewrite in place that kept the size and the time (set back, or
// within one tick of a coarse clock).
std::vector<Bytes> DataFolderTransaction::Changed(const Plan& plan, Check check) {
  std::vector<Bytes> changed;
  for (const auto& file : plan.files) {
    const Entry& entry = file->entry;
    if (!entry.read) continue;
    bool same = !entry.changedSince;
    if (same && check == Check::Contents && entry.stamp.type == FileType::Regular) {
      try {
        const auto contents = ChecksumFileIfExists(file->target.path);
        same = contents && contents->stamp == entry.stamp.stamp &&
               contents->checksum == entry.checksum;
      } catch (const Error&) {
        same = false;  // no longer a file that can be read: not the one the run read
      }
    } else if (same) {
      const FileStatus now = StampOf(file->target.path);
      same = now.type == entry.stamp.type &&
             (now.type != FileType::Regular || now.stamp == entry.stamp.stamp);
    }
    if (!same) changed.push_back(file->shown);
  }
  return changed;
}

// A link in the data folder leads out of it only to a file of the link's own owner: anyone who may
// write the folder can make a link, and the run (root's perhaps) must not read or write through
// it what its maker could not. Every file is looked at on its own, folders on the way included,
// right before it is read or written: the owner of the data folder may swap a folder for a link
// at any moment. Only the look at the file's own name is spared when the caller's look has just
// found no link there (noLink).
const Bytes& DataFolderTransaction::Trusted(const Bytes& located, bool noLink) const {
  const auto link =
      noLink ? LinkToAnotherOwner(host_, FolderPart(located)) : LinkToAnotherOwner(host_, located);
  if (link) throw Error(msg::Format(msg::ForeignLink(), *link));
  return located;
}

// The target of a write of a file of the run, trusted as Trusted says: the look of TargetOfWrite
// at the file's name tells whether it is a link, so that the name needs no look of its own. A
// foreign link is said before any other refusal, as Trusted first would.
WriteTarget DataFolderTransaction::TrustedTarget(const Bytes& located) const {
  WriteTarget target;
  try {
    target = TargetOfWrite(located);
  } catch (const Error&) {
    Trusted(located);
    throw;
  }
  Trusted(located, target.path == located);
  return target;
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
