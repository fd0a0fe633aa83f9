#pragma once
// What the benchmarks run: the settings they use, one import of a kind, and the files a run
// starts from.
#include <map>

#include "input/prepare.h"
#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane::bench {

// The defaults with a realistic choice of items enabled in both comments: a few of every
// importer, laid out one after the other with their default front texts, none past byte 59.
Settings BenchSettings(const Bytes& hostFolder);

// The kind's importer, or the odds converter (chosenName is used only by the odds converter), on
// the disk under settings.hostFolder.
void RunImport(InputKind kind, const Lines& lines, const Bytes& chosenName, const Settings& settings);

// Writes files (path relative to folder -> contents) under folder, creating sub-folders. Plain
// writes: this only sets the stage and is never timed.
void WriteTree(const Bytes& folder, const std::map<Bytes, Bytes>& files);

// Removes folder/MDATA and folder/HDATA and makes them again, empty.
void ResetHost(const Bytes& folder);

const char* KindName(InputKind kind);

}  // namespace orvane::bench
