#pragma once
// What the benchmarks share: the settings they use and the files a run starts from.
#include <map>

#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane::bench {

// The defaults with a realistic choice of items enabled in both comments: a few of every
// importer, laid out one after the other with their default front texts, none past byte 59.
Settings BenchSettings(const Bytes& hostFolder);

// Writes files (path relative to folder -> contents) under folder, creating sub-folders, each
// flushed to the disk. This only sets the stage and is never timed.
void WriteTree(const Bytes& folder, const std::map<Bytes, Bytes>& files);

// Removes folder/MDATA and folder/HDATA and makes them again, empty.
void ResetHost(const Bytes& folder);

}  // namespace orvane::bench
