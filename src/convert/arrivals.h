#pragma once
// The ZARN files of a download folder, and those of them that have arrived whole: what
// orvane-cli --new and watch take from a folder.
#include <map>
#include <optional>
#include <vector>

#include "input/prepare.h"
#include "text/bytes.h"
#include "text/file_system.h"

namespace orvane {

// The names of the ZARN files in folder (ending in one separator) that a command of kind takes
// (any kind when none is given): a regular file whose name begins as the kind's do and ends in
// ".txt" or ".lzh" in any case, in name order (byte order). Throws CannotOpenError(folder) when
// the folder cannot be listed.
std::vector<Bytes> ZarnFilesIn(const Bytes& folder, const std::optional<InputKind>& kind);

// The files of a watched folder that have stopped growing. Looked at again and again, a file is
// handed out once its stamp (size, time, identity) is the same at two looks in a row, which a
// download still being written does not give; it is handed out again only when it changes (a
// file of the same name that arrives later).
class Arrivals {
 public:
  // The names, in name order, of the files settled since the last look; now is the folder's
  // files with their stamps at this look.
  std::vector<Bytes> Settled(const std::map<Bytes, FileStamp>& now);
  // Whether a file of the last look is yet to be handed out (it may still be growing).
  bool Pending() const;

 private:
  std::map<Bytes, FileStamp> last_;    // at the last look
  std::map<Bytes, FileStamp> handed_;  // as handed out
};

// One look at folder for Arrivals: its ZARN files (ZarnFilesIn) with their stamps.
std::map<Bytes, FileStamp> LookAt(const Bytes& folder, const std::optional<InputKind>& kind);

}  // namespace orvane
