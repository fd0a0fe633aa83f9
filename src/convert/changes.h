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
// run first read it (or when it was first written, for a file the run did not read); from an
// inner store that gives those again (GivesOriginals), it takes them only when counting. Changes
// gives each file's figures once: those its one save came with (SaveCountedBytes), when the file
// was loaded at most once before it, and only once; else its last contents in the inner store
// counted against what it held (a file saved without a load is counted so only when it did not
// exist before). A meeting saved at every visit costs one count, not one per save. The files come
// in the order in which the run first read or wrote them: an import that saves a meeting some time
// after it left it has read its files before any other meeting's, as when it saves at every leave.
class ChangeRecorder final : public CommentStore {
 public:
  explicit ChangeRecorder(CommentStore& inner) : inner_(inner) {}

  std::optional<Lines> Load(const Bytes& path) override;
  std::optional<Bytes> LoadBytes(const Bytes& path) override;
  SharedBytes LoadShared(const Bytes& path) override;
  void Save(const Bytes& path, Lines lines) override;
  void SaveBytes(const Bytes& path, Bytes contents) override;
  void SaveCountedBytes(const Bytes& path, Bytes contents, const SaveCounts& counts) override;
  void SaveStreamed(const Bytes& path, ContentsWriter write,
                    std::optional<SaveCounts> counts) override;

  // One per file written, in the order of their first reads or writes, counted on the files as
  // the inner store holds them now. May throw Error as the inner store's LoadShared.
  std::vector<FileChange> Changes();

 private:
  struct Original {
    // Null when there was no file, or when the inner store gives it again; shared with the inner
    // store.
    SharedBytes contents;
    bool written = false;
    int loads = 0;
    // The figures the one save came with; nothing when it came without or there was more.
    std::optional<SaveCounts> counts;
    bool countedAgainstNothing = false;  // the save came before any load
  };

  // Keeps what path holds before the run, once: contents when the caller has just read them.
  void NoteOriginal(const Bytes& path, const SharedBytes* contents);
  // Notes the write of path, after keeping what it held before; returns its original.
  Original& NoteWrite(const Bytes& path);
  // NoteWrite of a save that came with counts (or none).
  void NoteCountedWrite(const Bytes& path, const std::optional<SaveCounts>& counts);
  // A load through this store, after NoteOriginal.
  SharedBytes LoadNoted(const Bytes& path);
  void NoteLoad(const Bytes& path) { ++originals_.at(path).loads; }
  // The figures of a file written, from its save or by comparing.
  FileChange CountFile(const Bytes& path, const Original& original);

  CommentStore& inner_;
  std::map<Bytes, Original> originals_;
  std::vector<Bytes> touched_;  // in the order of first reads or writes
};

}  // namespace orvane
