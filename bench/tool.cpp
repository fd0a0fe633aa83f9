// orvane-bench-data: writes synthetic input and comment files, and runs one timed command or its
// floor on them, each in a process of its own, so that no run inherits another's heap.
//
//   orvane-bench-data generate KIND|all DIR [--records N] [--seed S] [--comment-lines L]
//                     [--one-meeting]
//   orvane-bench-data command KIND DIR   the command on DIR/<input file>, the host folder DIR
//   orvane-bench-data floor KIND DIR     the same reads and writes, as DIR/floor.ops lists them
//   orvane-bench-data job-floor KIND DIR the floor of the job: each file read once, written once,
//                                        one flush
//   orvane-bench-data byte-floor KIND DIR the same with bytes only: each file read into one
//                                        buffer, no lines
//   orvane-bench-data extract ARCHIVE MEMBER   the archive reader on one member
//
// The last four print "wall SECONDS cpu SECONDS peak-kB N".
// KIND is odds, horse, info, results or prerace. DIR gets the input file (named with the kind's
// prefix) and, for the comment kinds, MDATA/ with the comment files the input meets; HDATA/ is
// made for the odds file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/generator.h"
#include "bench/workload.h"
#include "convert/command.h"
#include "input/archive.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/lines.h"

namespace {

using namespace orvane;
using namespace orvane::bench;

int Usage() {
  std::fputs(
      "usage: orvane-bench-data generate KIND|all DIR [--records N] [--seed S] [--comment-lines L] "
      "[--one-meeting]\n"
      "       orvane-bench-data command|floor|job-floor|byte-floor KIND DIR\n"
      "       orvane-bench-data extract ARCHIVE MEMBER\n"
      "KIND: odds horse info results prerace\n",
      stderr);
  return 2;
}

std::vector<InputKind> ParseKinds(const std::string& name) {
  std::vector<InputKind> kinds;
  for (const InputKind kind : {InputKind::Horse, InputKind::Information, InputKind::Results,
                               InputKind::PreRace, InputKind::Odds}) {
    if (name == "all" || name == KindOf(kind).command) kinds.push_back(kind);
  }
  return kinds;
}

Bytes Folder(const std::string& dir) { return WithTrailingSeparator(dir); }

int Generate(const std::vector<InputKind>& kinds, const Bytes& folder,
             const std::vector<std::string>& options) {
  Shape shape;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const std::string& option = options[i];
    if (option == "--one-meeting") {
      shape.oneMeeting = true;
      continue;
    }
    if (i + 1 >= options.size()) return Usage();
    const std::string& value = options[++i];
    if (option == "--records")
      shape.records = std::stol(value);
    else if (option == "--seed")
      shape.seed = std::stoull(value);
    else if (option == "--comment-lines")
      shape.commentLines = std::stol(value);
    else
      return Usage();
  }
  std::map<Bytes, Bytes> files;
  bool comments = false;
  for (const InputKind kind : kinds) {
    files[InputFileName(kind)] = JoinLines(GenerateRecords(kind, shape));
    comments = comments || kind != InputKind::Odds;
  }
  if (comments) files.merge(GenerateCommentFiles(shape));
  ResetHost(folder);
  WriteTree(folder, files);
  return 0;
}

void Report(const Timing& timing) {
  std::printf("wall %.6f cpu %.6f peak-kB %ld\n", timing.wall, timing.cpu, PeakKb());
}

// The whole command, as the window and orvane-cli run it.
int Command(InputKind kind, const Bytes& folder) {
  const Settings settings = BenchSettings(folder);
  bool completed = false;
  const Timing timing = Time([&] {
    completed = RunCommand(kind, folder + InputFileName(kind), settings).outcome ==
                CommandOutcome::Completed;
  });
  if (!completed) {
    std::fputs("orvane-bench-data: the command refused its input\n", stderr);
    return 1;
  }
  Report(timing);
  return 0;
}

// The floor: the input read and the file operations of folder/floor.ops repeated, with the same
// line code and the same bytes, converting nothing. Each save's lines are split from the noted
// bytes off the clock, just before the save, so that the process holds no more than the command
// would; their freeing is timed, as the command's is.
int Floor(InputKind kind, const Bytes& folder) {
  std::vector<FileOp> ops = ReadOps(OpsPath(folder));
  Timing total = Time([&] { const Lines lines = ReadLines(folder + InputFileName(kind)); });
  const auto add = [&total](const Timing& timing) {
    total.wall += timing.wall;
    total.cpu += timing.cpu;
  };
  for (FileOp& op : ops) {
    if (!op.saved) {
      add(Time([&] { ReadLinesIfExists(op.path); }));
      continue;
    }
    auto lines = std::make_unique<Lines>(SplitLines(*op.saved));
    op.saved.reset();
    add(Time([&] {
      WriteLines(op.path, *lines);
      lines.reset();
    }));
  }
  Report(total);
  return 0;
}

// What the job cannot do without, from the operations of a real run: the comment files the run
// reads before it first saves them (a later load gives back what the run saved, which it could
// keep), and of every saved file only its last bytes.
struct JobFiles {
  std::vector<Bytes> reads;
  std::vector<std::pair<Bytes, Bytes>> writes;  // in the order of their first save
};

JobFiles JobFilesOf(std::vector<FileOp> ops) {
  JobFiles job;
  std::map<Bytes, std::size_t> saved;  // path -> its place in writes
  std::set<Bytes> read;
  for (FileOp& op : ops) {
    if (!op.saved) {
      if (!saved.contains(op.path) && read.insert(op.path).second) job.reads.push_back(op.path);
      continue;
    }
    const auto [at, added] = saved.try_emplace(op.path, job.writes.size());
    if (added) job.writes.emplace_back(op.path, Bytes());
    job.writes[at->second].second = std::move(*op.saved);
    op.saved.reset();
  }
  return job;
}

void Check(bool ok, const Bytes& path) {
  if (!ok) throw std::runtime_error("cannot write " + PathFromBytes(path).string());
}

// Every file to a temporary file of its own, one flush of them all, the renames, and a flush of
// each folder that got a file: the fewest flushes that still leave every file old or new. The
// flush starts the write-back of every file at once and then waits for each; it costs what one
// syncfs costs, but unlike syncfs it does not also wait for what other programs have written.
void WriteOnce(const std::vector<std::pair<Bytes, Bytes>>& writes) {
  std::vector<std::string> temps;
  std::set<std::string> folders;
  for (const auto& [path, bytes] : writes) {
    const auto target = PathFromBytes(path);
    std::string temp = target.native() + ".orvane-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    Check(fd >= 0, path);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      Check(n > 0, path);
      done += static_cast<std::size_t>(n);
    }
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    Check(::close(fd) == 0, path);
    temps.push_back(std::move(temp));
    folders.insert(target.parent_path().native());
  }
  // Any descriptor of a file flushes it; keeping them all open would need one per file.
  for (std::size_t i = 0; i < temps.size(); ++i) {
    const int fd = ::open(temps[i].c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0 && ::fdatasync(fd) == 0, writes[i].first);
    ::close(fd);
  }
  for (std::size_t i = 0; i < writes.size(); ++i) {
    Check(::rename(temps[i].c_str(), PathFromBytes(writes[i].first).c_str()) == 0, writes[i].first);
  }
  for (const std::string& folder : folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(fd >= 0 && ::fsync(fd) == 0, folder);
    ::close(fd);
  }
}

// The floor of the job itself: the input read once, each comment file read once, each file
// written once with the bytes the run leaves in it, one flush. The bytes to write are ready
// before the clock starts, as the import has them ready when it writes.
int JobFloor(InputKind kind, const Bytes& folder) {
  const JobFiles job = JobFilesOf(ReadOps(OpsPath(folder)));
  const Timing timing = Time([&] {
    const Lines lines = ReadLines(folder + InputFileName(kind));
    for (const Bytes& path : job.reads) ReadLinesIfExists(path);
    WriteOnce(job.writes);
  });
  Report(timing);
  return 0;
}

// A whole file by read(2) into one buffer that nothing else touches first (no zero fill), as any
// program that reads a file whole must at least do.
std::size_t ReadRaw(const Bytes& path) {
  const int fd = ::open(PathFromBytes(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;  // a comment file the run finds missing
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw std::runtime_error("cannot read " + path);
  const auto size = static_cast<std::size_t>(info.st_size);
  const std::unique_ptr<char[]> buffer(new char[size + 1]);
  std::size_t done = 0;
  while (done <= size) {  // one byte more than the size: the read that finds the end
    const ssize_t n = ::read(fd, buffer.get() + done, size + 1 - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return done;
}

// The job's floor in bytes: the files read and written as JobFloor does, but each read into one
// buffer and left there, no lines split. Unlike JobFloor (the line code of today) it is the same
// floor an independent program that only copies bytes would reach.
int ByteFloor(InputKind kind, const Bytes& folder) {
  const JobFiles job = JobFilesOf(ReadOps(OpsPath(folder)));
  std::size_t read = 0;
  const Timing timing = Time([&] {
    read += ReadRaw(folder + InputFileName(kind));
    for (const Bytes& path : job.reads) read += ReadRaw(path);
    WriteOnce(job.writes);
  });
  if (read == 0) throw std::runtime_error("nothing read");
  Report(timing);
  return 0;
}

// The archive reader on one member, as the preamble calls it.
int Extract(const Bytes& archive, const Bytes& member) {
  std::size_t size = 0;
  const Timing timing = Time([&] {
    const auto data = ExtractArchive(archive, member);
    size = data ? data->size() : 0;
  });
  if (size == 0) {
    std::fputs("orvane-bench-data: the member could not be read\n", stderr);
    return 1;
  }
  Report(timing);
  return 0;
}

int Run(const std::string& command, char** args, int count) {
  if (command == "extract") return count == 2 ? Extract(args[0], args[1]) : Usage();
  const std::vector<InputKind> kinds = ParseKinds(args[0]);
  const Bytes folder = Folder(args[1]);
  const std::vector<std::string> options(args + 2, args + count);
  if (kinds.empty()) return Usage();
  const bool one = kinds.size() == 1 && options.empty();
  if (command == "generate") return Generate(kinds, folder, options);
  if (command == "command" && one) return Command(kinds[0], folder);
  if (command == "floor" && one) return Floor(kinds[0], folder);
  if (command == "job-floor" && one) return JobFloor(kinds[0], folder);
  if (command == "byte-floor" && one) return ByteFloor(kinds[0], folder);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  try {
    return Run(argv[1], argv + 2, argc - 2);
  } catch (const Error& e) {
    std::fprintf(stderr, "orvane-bench-data: %s\n", e.Utf8().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane-bench-data: %s\n", e.what());
  }
  return 1;
}
