#pragma once
// What the benchmark and its data command share: the settings, the files a run starts from, the
// list of file operations the floor repeats, and the timing of one run.
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "input/prepare.h"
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

// One file operation of a run: a load of a comment file, or a save with the bytes written.
struct FileOp {
  Bytes path;
  std::optional<Bytes> saved;
};

// All bytes of a file, read without the program's readers and their size limit: the files of the
// largest runs (the noted operations, an odds file) are larger than any file the program reads.
Bytes ReadWholeFile(const Bytes& path);

// The operations of a run, kept in folder/floor.ops for the floor to repeat.
Bytes OpsPath(const Bytes& folder);
void WriteOps(const Bytes& path, const std::vector<FileOp>& ops);
std::vector<FileOp> ReadOps(const Bytes& path);

// Wall time, and the processor time of this process (user + system), in seconds. The processor
// time leaves out the waits for the disk, so it is the steadier of the two on a shared machine.
struct Timing {
  double wall = 0;
  double cpu = 0;
};
Timing Time(const std::function<void()>& run);

// The peak resident set of this process since its exec, in kB (VmHWM; unlike ru_maxrss it does not
// inherit the size of the process that started it).
long PeakKb();

}  // namespace orvane::bench
