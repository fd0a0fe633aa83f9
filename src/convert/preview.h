#pragma once
// The comment of one horse as an import of a ZARN file would write it, worked out without
// writing anything: what the settings dialog previews with real data.
#include <optional>
#include <vector>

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

// The horses of the records, each once, in the order of their first records.
std::vector<HorseEntry> HorsesOf(const Lines& records, InputKind kind);

// Whether a kind writes comments (every kind but the odds).
bool WritesComments(InputKind kind);

// The comment of the horse (key, columns 1-10) and the kind of comment, as the import of the
// records (InputKind, a comment kind) with the settings would write it over the comment files of
// settings.hostFolder as they are now: the whole import is run, each file read from the data
// folder as a run reads it (a dry-run DataFolderTransaction, which takes the folder's lock
// without waiting), every save kept in memory. 60 blanks when the horse ends up with no line.
//
// Nothing is written. Throws Error as the import would (also msg::FolderBusy while another run
// holds the folder), unless the import had already saved the horse's file when it stopped: that
// save is what the import writes.
Bytes PreviewComment(InputKind kind, const Lines& records, const Bytes& horseKey,
                     CommentKind commentKind, const Settings& settings);

}  // namespace orvane
