#pragma once
// The figures of what a run changed in the files it wrote (FileChange in command.h), worked out
// from each file as it was before the run and as it is written.
#include <map>
#include <optional>
#include <vector>

#include "convert/command.h"
#include "convert/comment_store.h"
#include "text/bytes.h"

namespace orvane {

// The figures for one file: before is nothing when there was no file.
FileChange CountChange(Bytes path, const std::optional<Lines>& before, const Lines& after);

// "path: 変更 N頭、追加 N頭、そのまま N行" (CP932), one line of a run's summary.
Bytes ChangeLine(const FileChange& change);

// A store in front of another that keeps, for every file the run writes, what it held when the
// run first read it (or when it was first written, for a file the run did not read), and counts
// every write against that. A file written twice in a run keeps one entry, at its first write.
class ChangeRecorder final : public CommentStore {
 public:
  explicit ChangeRecorder(CommentStore& inner) : inner_(inner) {}

  std::optional<Lines> Load(const Bytes& path) override;
  void Save(const Bytes& path, Lines lines) override;
  void SaveBytes(const Bytes& path, Bytes contents) override;

  // One per file written, in the order of their first writes.
  const std::vector<FileChange>& Changes() const { return changes_; }

 private:
  struct Original {
    std::optional<Lines> lines;
    std::optional<std::size_t> change;  // index into changes_ once written
  };

  // Notes the write of after to path, whose contents before the run are looked up first.
  void Count(const Bytes& path, const Lines& after);

  CommentStore& inner_;
  std::map<Bytes, Original> originals_;
  std::vector<FileChange> changes_;
};

}  // namespace orvane
