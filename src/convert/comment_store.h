#pragma once
// Where an import reads and writes the files of the data folder: the comment files, and the odds
// file of the odds converter. The disk is the one real store, a DataFolderTransaction
// (data_folder.h) that writes everything once at the end of a run; the memory store lets tests,
// benchmarks and fuzzers run the very same import loop without a file system.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "text/bytes.h"
#include "text/lines.h"

namespace orvane {

// Contents that several holders read at once and none changes: a file as first read, kept by the
// store and by whoever counts the run's changes against it, without a copy.
using SharedBytes = std::shared_ptr<const Bytes>;

// The bytes, shared without a copy; null for nothing.
inline SharedBytes Shared(std::optional<Bytes> contents) {
  return contents ? std::make_shared<const Bytes>(std::move(*contents)) : nullptr;
}

// What a file saved holds against the file its caller loaded (or against no file, for a caller
// that loaded none), in the figures of FileChange (command.h): counted by the caller as it went,
// so that nobody need read, split and compare the two files again.
struct SaveCounts {
  int changed = 0;
  int added = 0;
  int kept = 0;
};

class CommentStore {
 public:
  virtual ~CommentStore() = default;
  // The lines of the file at path, or nothing when there is none. May throw Error.
  virtual std::optional<Lines> Load(const Bytes& path) = 0;
  // What Load gives, as bytes whose SplitLines are those lines: for a caller that only reads
  // them, which a store that holds bytes hands over without splitting them.
  virtual std::optional<Bytes> LoadBytes(const Bytes& path);
  // What LoadBytes gives, shared: a store that keeps the bytes hands out its own, a caller keeps
  // them as long as it needs without copying them. Null when there is no file. The bytes stay as
  // they are when the file is saved later (a save replaces them, it does not write into them).
  virtual SharedBytes LoadShared(const Bytes& path);
  // Whether Original gives, at the end of a run, what a file held when the run first read it, so
  // that a caller who needs that only then need not hold every file all along. The disk does (it
  // reads the file again, and the stamps show whether it is still so); a store in memory does not.
  virtual bool GivesOriginals() const { return false; }
  // What path held when the run first read it: null when there was no file. Only for a store whose
  // GivesOriginals() is true; may throw Error as LoadShared.
  virtual SharedBytes Original(const Bytes& path);
  // Replaces the file at path with the lines, each followed by CR LF (JoinLines). May throw
  // Error; the file is then as it was.
  virtual void Save(const Bytes& path, Lines lines) = 0;
  // Replaces the file at path with the bytes as they are. May throw Error, as Save.
  virtual void SaveBytes(const Bytes& path, Bytes contents) = 0;
  // SaveBytes, with what the contents hold against what the caller loaded (SaveCounts), for a
  // store that reports them.
  virtual void SaveCountedBytes(const Bytes& path, Bytes contents, const SaveCounts& counts) {
    static_cast<void>(counts);
    SaveBytes(path, std::move(contents));
  }
  // SaveBytes (SaveCountedBytes with counts) of the contents that write makes block by block: a
  // store that writes files may call write only when it writes the file, after this returns, and
  // more than once (to read the file back before then); whatever write reads must live until the
  // store is done. Here the blocks are joined and saved at once.
  virtual void SaveStreamed(const Bytes& path, ContentsWriter write,
                            std::optional<SaveCounts> counts);
};

// The contents that write makes, joined.
Bytes JoinBlocks(const ContentsWriter& write);

// Files as bytes in memory, read and written exactly as the disk would (SplitLines, JoinLines).
// Paths are used as given; every folder exists.
class MemoryCommentStore final : public CommentStore {
 public:
  std::optional<Lines> Load(const Bytes& path) override;
  std::optional<Bytes> LoadBytes(const Bytes& path) override;
  void Save(const Bytes& path, Lines lines) override;
  void SaveBytes(const Bytes& path, Bytes contents) override;

  std::map<Bytes, Bytes> files;  // path -> contents
  std::vector<Bytes> saves;      // the path of every save, in order
};

}  // namespace orvane
