// orvane-bench-data: writes synthetic input and comment files, and runs one import on them (the
// process whose peak memory the benchmark measures).
//
//   orvane-bench-data generate KIND|all DIR [--records N] [--seed S] [--comment-lines L]
//                     [--one-meeting]
//   orvane-bench-data import KIND DIR     (prints its peak memory: peak-kB N)
//
// KIND is odds, horse, info, results or prerace. DIR gets the input file (named with the kind's
// prefix) and, for the comment kinds, MDATA/ with the comment files the input meets; HDATA/ is
// made for the odds file.
#include <cstdio>
#include <cstdlib>
#include <exception>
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
      "       orvane-bench-data import KIND DIR\n"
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

int Generate(const std::vector<InputKind>& kinds, const Bytes& folder, const std::vector<std::string>& options) {
  Shape shape;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const std::string& option = options[i];
    if (option == "--one-meeting") {
      shape.oneMeeting = true;
      continue;
    }
    if (i + 1 >= options.size()) return Usage();
    const std::string& value = options[++i];
    if (option == "--records") shape.records = std::stol(value);
    else if (option == "--seed") shape.seed = std::stoull(value);
    else if (option == "--comment-lines") shape.commentLines = std::stol(value);
    else return Usage();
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

// The peak resident set of this process since its exec, in kB (VmHWM; unlike ru_maxrss it does not
// inherit the size of the process that started it).
long PeakKb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return kb;
}

// Prints "peak-kB N" when done, for the benchmark to read.
int Import(InputKind kind, const Bytes& folder) {
  if (RunCommand(kind, folder + InputFileName(kind), BenchSettings(folder)).outcome != CommandOutcome::Completed) {
    std::fputs("orvane-bench-data: the command refused its input\n", stderr);
    return 1;
  }
  std::printf("peak-kB %ld\n", PeakKb());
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
    if (command == "import" && kinds.size() == 1 && options.empty()) return Import(kinds[0], folder);
    return Usage();
  } catch (const Error& e) {
    std::fprintf(stderr, "orvane-bench-data: %s\n", e.Utf8().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane-bench-data: %s\n", e.what());
  }
  return 1;
}
