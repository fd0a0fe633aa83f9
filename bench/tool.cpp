// orvane-bench-data: writes synthetic input and comment files, and runs one timed command or its
// floor on them, each in a process of its own, so that no run inherits another's heap.
//
//   orvane-bench-data generate KIND|all DIR [--records N] [--seed S] [--comment-lines L]
//                     [--one-meeting]
//   orvane-bench-data command KIND DIR   the command on DIR/<input file>, the host folder DIR
//   orvane-bench-data floor KIND DIR     the same reads and writes, as DIR/floor.ops lists them
//
// The last two print "wall SECONDS cpu SECONDS peak-kB N".
// KIND is odds, horse, info, results or prerace. DIR gets the input file (named with the kind's
// prefix) and, for the comment kinds, MDATA/ with the comment files the input meets; HDATA/ is
// made for the odds file.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/generator.h"
#include "bench/workload.h"
#include "convert/command.h"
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
      "       orvane-bench-data command|floor KIND DIR\n"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string command = argv[1];
  const std::vector<InputKind> kinds = ParseKinds(argv[2]);
  const Bytes folder = Folder(argv[3]);
  const std::vector<std::string> options(argv + 4, argv + argc);
  if (kinds.empty()) return Usage();
  try {
    if (command == "generate") return Generate(kinds, folder, options);
    if (command == "command" && kinds.size() == 1 && options.empty())
      return Command(kinds[0], folder);
    if (command == "floor" && kinds.size() == 1 && options.empty()) return Floor(kinds[0], folder);
    return Usage();
  } catch (const Error& e) {
    std::fprintf(stderr, "orvane-bench-data: %s\n", e.Utf8().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane-bench-data: %s\n", e.what());
  }
  return 1;
}
