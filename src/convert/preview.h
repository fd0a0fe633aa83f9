#pragma once
// The comment of one horse as an import of a ZARN file would write it, worked out without
// writing anything: what the settings dialog previews with real data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "convert/run_control.h"
#include "input/prepare.h"
#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane {

// A horse of a ZARN file: its key (columns 1-10) and, in the kinds whose records carry it (horse,
// information and results data), its name (columns 19-54, trailing blanks dropped; empty for
// pre-race data, whose records hold none).
struct HorseEntry {
  Bytes key;
  Bytes name;
};

// A ZARN file chosen for the preview, held as little as a preview needs: of a file of 10^6
// records, which would take gigabytes as lines, only where each horse's first record begins is
// kept, and a horse's key, name and records are read from the file when they are asked for. The
// file stays open for as long as the object lives. An archive's member cannot be read in place:
// it is extracted and held in memory, as an import holds it.
class RealDataFile {
 public:
  // Reads through the chosen file (an archive's member, or the text file it stands for, as
  // PrepareInput finds them) once, for its horses. control's progress is in bytes of the text;
  // a stop it asks for ends the read: nothing is returned then. Throws Error as PrepareInput
  // does (CannotOpenError with the text file's path), TooLargeError for a file above kMaxFileSize.
  static std::unique_ptr<RealDataFile> Open(const Bytes& chosenFile, InputKind kind,
                                            const RunControl& control = {});
  ~RealDataFile();

  InputKind Kind() const { return kind_; }
  // The horses, each once, in the order of their first records.
  std::size_t HorseCount() const { return firstRecords_.size(); }
  // Read from its first record; throws CannotOpenError when the file can no longer be read.
  HorseEntry Horse(std::size_t index) const;
  // The records of the horse (its key, columns 1-10), in order, read through the file again;
  // nothing when control asked for a stop. Throws CannotOpenError as Horse does.
  std::optional<Lines> RecordsOf(const Bytes& horseKey, const RunControl& control = {}) const;

  struct Source;

 private:
  RealDataFile(InputKind kind, std::unique_ptr<Source> source);

  InputKind kind_;
  std::unique_ptr<Source> source_;
  std::vector<std::uint32_t> firstRecords_;  // byte offsets; a text is at most kMaxFileSize
};

// Whether a kind writes comments (every kind but the odds).
bool WritesComments(InputKind kind);

// The comment of the horse (key, columns 1-10) and the kind of comment, as the import of the
// records (InputKind, a comment kind) with the settings would write it over the comment files of
// settings.hostFolder as they are now: the whole import is run, each file read from the data
// folder as a run reads it (a dry-run DataFolderTransaction, which takes the folder's lock
// without waiting), every save kept in memory. 60 blanks when the horse ends up with no line.
//
// A preview needs only the horse's own records (RealDataFile::RecordsOf): the comment of a horse
// is made of its records and its line as the files hold it.
//
// Nothing is written. Throws Error as the import would (also msg::FolderBusy while another run
// holds the folder), unless the import had already saved the horse's file when it stopped: that
// save is what the import writes.
Bytes PreviewComment(InputKind kind, const Lines& records, const Bytes& horseKey,
                     CommentKind commentKind, const Settings& settings);

}  // namespace orvane
