#pragma once
// Where the comment import reads and writes its comment files. The disk is the one real store;
// the memory store lets tests, benchmarks and fuzzers run the very same import loop without a
// file system.
#include <map>
#include <optional>
#include <vector>

#include "text/bytes.h"

namespace orvane {

class CommentStore {
 public:
  virtual ~CommentStore() = default;
  // The lines of the file at path, or nothing when there is none. May throw Error.
  virtual std::optional<Lines> Load(const Bytes& path) = 0;
  // Replaces the file at path with the lines. May throw Error; the file is then as it was.
  virtual void Save(const Bytes& path, const Lines& lines) = 0;
};

// Files on disk: ReadLinesIfExists and WriteLines (temporary file + rename; the folder is never
// created, so a missing folder throws CannotCreateError with the path).
class DiskCommentStore final : public CommentStore {
 public:
  std::optional<Lines> Load(const Bytes& path) override;
  void Save(const Bytes& path, const Lines& lines) override;
};

// Files as bytes in memory, read and written exactly as the disk would (SplitLines, JoinLines).
// Paths are used as given; every folder exists.
class MemoryCommentStore final : public CommentStore {
 public:
  std::optional<Lines> Load(const Bytes& path) override;
  void Save(const Bytes& path, const Lines& lines) override;

  std::map<Bytes, Bytes> files;  // path -> contents
  std::vector<Bytes> saves;      // the path of every save, in order
};

}  // namespace orvane
