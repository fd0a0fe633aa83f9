// orvane-bench: every import and the odds converter against the I/O floor, at three sizes, in one
// process and one run; then the peak memory of a large import and the start-up of orvane-cli.
//
//   orvane-bench [--quick] [--dir DIR] [--cli PATH] [--sizes N,N,...]
//
// Each case times the whole command (RunCommand: the preamble, then the importer or the odds
// converter) on the disk, against two floors that convert nothing. The floor of today reads the
// same input file with the same line code (ReadLines), loads and saves the same comment files in
// the same order with the same bytes (ReadLinesIfExists, WriteLines), or writes the same odds
// file. The job's floor does what no way of doing the job can leave out: the input read once,
// each comment file read once, each file written once with its final bytes, one flush. Every
// timed run starts from the same files on disk, put back untimed before it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/generator.h"
#include "bench/workload.h"
#include "convert/command.h"
#include "convert/comment_store.h"
#include "convert/data_folder.h"
#include "convert/history.h"
#include "convert/importers.h"
#include "convert/odds.h"
#include "settings/settings.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/lines.h"

extern char** environ;

namespace {

using namespace orvane;
using namespace orvane::bench;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The comment store of the disk, noting every load and save so that the floor can repeat them.
class RecordingStore final : public CommentStore {
 public:
  explicit RecordingStore(const Bytes& folder) : disk_(folder, {}) {}
  std::optional<Lines> Load(const Bytes& path) override {
    ops.push_back({path, std::nullopt});
    return disk_.Load(path);
  }
  void Save(const Bytes& path, Lines lines) override {
    ops.push_back({path, JoinLines(lines)});
    disk_.Save(path, std::move(lines));
  }
  void SaveBytes(const Bytes& path, Bytes contents) override {
    ops.push_back({path, contents});
    disk_.SaveBytes(path, std::move(contents));
  }
  void Commit() { disk_.Commit(); }

  std::vector<FileOp> ops;

 private:
  DataFolderTransaction disk_;
};

void ImportInto(InputKind kind, const Lines& lines, const Settings& settings, CommentStore& store) {
  switch (kind) {
    case InputKind::Horse: ImportHorseData(lines, settings, store); return;
    case InputKind::Information: ImportInformationData(lines, settings, store); return;
    case InputKind::Results: ImportResultsData(lines, settings, store); return;
    case InputKind::PreRace: ImportPreRaceData(lines, settings, store); return;
    case InputKind::Odds: return;
  }
}

// Runs a program and waits for it: its status, its wall time, and (with output, the file its
// standard output goes to) the timing and peak memory it reported.
struct Child {
  int status = -1;
  double seconds = 0;  // the whole process, start to end
  double cpu = 0;      // its processor time, user + system, as the kernel counted it
  Timing timing;       // as the child reported it
  long peakKb = 0;     // as the child reported it
};

Child RunChild(const std::vector<std::string>& argv, bool quiet, const std::string& output = {},
               const std::string& folder = {}) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (quiet) {
    if (output.empty()) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  Child child;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  child.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  child.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  child.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!output.empty()) {
    std::FILE* file = std::fopen(output.c_str(), "r");
    if (file && std::fscanf(file, "wall %lf cpu %lf peak-kB %ld", &child.timing.wall,
                            &child.timing.cpu, &child.peakKb) != 3) {
      child.peakKb = -1;
    }
    if (file) std::fclose(file);
  }
  return child;
}

fs::path SelfFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

struct Row {
  std::string name;
  InputKind kind;
  long size = 0;  // the size asked for; 0 for the one-meeting rows
  long records = 0;
  double inputMb = 0;
  double outputMb = 0;  // the files the run leaves, each counted once
  Timing floor;         // medians, seconds
  Timing jobFloor;
  Timing byteFloor;
  Timing time;
  double processCpu = 0;  // the command's whole process, start-up included
  long peakKb = 0;        // the command's, largest of its runs
};

// One case: the input and comment files of a shape, timed as floor and as the real command, each
// run in a process of its own (orvane-bench-data) that starts from the files as generated.
class Case {
 public:
  Case(InputKind kind, const Shape& shape, const Bytes& folder) : kind_(kind), folder_(folder) {
    const Lines records = GenerateRecords(kind, shape);
    records_ = static_cast<long>(records.size());
    const Bytes input = JoinLines(records);
    inputBytes_ = input.size();
    if (kind != InputKind::Odds) comments_ = GenerateCommentFiles(shape);
    WriteTree(folder_, {{InputFileName(kind), input}});
    Capture(records);
  }

  long Records() const { return records_; }
  std::size_t InputBytes() const { return inputBytes_; }
  std::size_t OutputBytes() const { return outputBytes_; }

  Child TimeFloor() const { return Run("floor"); }
  Child TimeJobFloor() const { return Run("job-floor"); }
  Child TimeByteFloor() const { return Run("byte-floor"); }
  Child TimeOperation() const { return Run("command"); }

 private:
  // Puts every comment file back as generated, flushed to the disk, with no import history: the
  // history that earlier runs of every case leave would otherwise make a run's cost depend on
  // the cases before it (the daily file below measures a full history).
  void Reset() const {
    fs::remove_all(PathFromBytes(folder_ + Bytes(kHistoryFolderName)));
    ResetHost(folder_);
    WriteTree(folder_, comments_);
  }

  Child Run(const char* what) const {
    Reset();
    const std::string dir = PathFromBytes(folder_).string();
    const Child child =
        RunChild({(SelfFolder() / "orvane-bench-data").string(), what, KindOf(kind_).command, dir},
                 false, dir + "/report.txt");
    if (child.status != 0 || child.timing.wall <= 0)
      throw std::runtime_error(std::string(what) + " run failed");
    return child;
  }

  // One untimed run that notes what the floor must read and write.
  void Capture(const Lines& records) {
    Reset();
    const Settings settings = BenchSettings(folder_);
    std::vector<FileOp> ops;
    if (kind_ == InputKind::Odds) {
      DataFolderTransaction transaction(folder_, {});
      ConvertOdds(records, InputFileName(kind_), settings, transaction);
      transaction.Commit();
      const Bytes path = OddsFilePath(folder_, InputFileName(kind_));
      ops.push_back({path, ReadWholeFile(path)});
    } else {
      RecordingStore store(folder_);
      ImportInto(kind_, records, settings, store);
      store.Commit();
      ops = std::move(store.ops);
    }
    std::map<Bytes, std::size_t> last;
    for (const FileOp& op : ops) {
      if (op.saved) last[op.path] = op.saved->size();
    }
    for (const auto& [path, size] : last) outputBytes_ += size;
    WriteOps(OpsPath(folder_), ops);
  }

  InputKind kind_;
  Bytes folder_;
  std::map<Bytes, Bytes> comments_;
  long records_ = 0;
  std::size_t inputBytes_ = 0;
  std::size_t outputBytes_ = 0;
};

int Repetitions(long records, bool quick) {
  if (quick) return 1;
  if (records >= 500000) return 1;
  if (records >= 50000) return 3;
  return 7;
}

// The floors and the operation in turn, so that a slow patch of the machine hits all alike.
Row Measure(const std::string& name, InputKind kind, long size, const Case& c, bool quick) {
  std::vector<double> floors, jobFloors, byteFloors, times, floorCpus, jobFloorCpus, byteFloorCpus,
      cpus, processCpus;
  long peakKb = 0;
  const int repetitions = Repetitions(c.Records(), quick);
  if (repetitions > 1) c.TimeOperation();  // warms the page cache; not counted
  for (int r = 0; r < repetitions; ++r) {
    const Timing floor = c.TimeFloor().timing;
    const Timing jobFloor = c.TimeJobFloor().timing;
    const Timing byteFloor = c.TimeByteFloor().timing;
    const Child run = c.TimeOperation();
    peakKb = std::max(peakKb, run.peakKb);
    floors.push_back(floor.wall);
    floorCpus.push_back(floor.cpu);
    jobFloors.push_back(jobFloor.wall);
    jobFloorCpus.push_back(jobFloor.cpu);
    byteFloors.push_back(byteFloor.wall);
    byteFloorCpus.push_back(byteFloor.cpu);
    times.push_back(run.timing.wall);
    cpus.push_back(run.timing.cpu);
    processCpus.push_back(run.cpu);
  }
  const Row row = {name,
                   kind,
                   size,
                   c.Records(),
                   static_cast<double>(c.InputBytes()) / 1e6,
                   static_cast<double>(c.OutputBytes()) / 1e6,
                   {Median(floors), Median(floorCpus)},
                   {Median(jobFloors), Median(jobFloorCpus)},
                   {Median(byteFloors), Median(byteFloorCpus)},
                   {Median(times), Median(cpus)},
                   Median(processCpus),
                   peakKb};
  std::fprintf(stderr,
               "  %-24s %.2f x job floor, %.2f x byte floor; cpu %.2f x job, %.2f x byte "
               "(whole process %.2f x byte)\n",
               name.c_str(), row.time.wall / row.jobFloor.wall, row.time.wall / row.byteFloor.wall,
               row.time.cpu / row.jobFloor.cpu, row.time.cpu / row.byteFloor.cpu,
               row.processCpu / row.byteFloor.cpu);
  return row;
}

std::string SizeName(long n) {
  int power = 0;
  long rest = n;
  while (rest >= 10 && rest % 10 == 0) {
    rest /= 10;
    ++power;
  }
  return rest == 1 ? "10^" + std::to_string(power) : std::to_string(n);
}

std::string FileSystemOf(const fs::path& path) {
  struct statfs info {};
  if (statfs(path.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0x01021994UL: return "tmpfs (memory, not a real disk!)";
    case 0xEF53UL: return "ext2/3/4";
    case 0x58465342UL: return "xfs";
    case 0x9123683EUL: return "btrfs";
    case 0x794C7630UL: return "overlayfs";
    default: {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "0x%lx", static_cast<unsigned long>(info.f_type));
      return buffer;
    }
  }
}

struct Options {
  bool quick = false;
  std::string dir;
  std::string cli;
  std::vector<long> sizes = {10000, 100000, 1000000};
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--quick")
      options.quick = true;
    else if (arg == "--dir")
      options.dir = value();
    else if (arg == "--cli")
      options.cli = value();
    else if (arg == "--sizes") {
      options.sizes.clear();
      const std::string list = value();
      for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        options.sizes.push_back(std::stol(list.substr(start, end - start)));
        start = end + 1;
      }
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }
  return options;
}

constexpr InputKind kKinds[] = {InputKind::Horse, InputKind::Information, InputKind::Results,
                                InputKind::PreRace, InputKind::Odds};

// Wall time, then processor time, each against the three floors; the last column is the
// processor time of the command's whole process (start-up and settings included) against the
// byte floor.
void PrintRows(const std::vector<Row>& rows) {
  std::printf(
      "%-24s %8s %7s %7s | %8s %8s %8s %8s %6s %6s %6s %6s | %8s %8s %8s %8s %8s %6s %6s "
      "%6s %6s\n",
      "case", "records", "in MB", "out MB", "floor ms", "job ms", "byte ms", "time ms", "x fl",
      "x job", "x byte", "ns/rec", "fl cpu", "job cpu", "byte cpu", "cpu ms", "proc cpu", "x job",
      "x byte", "x proc", "ns/rec");
  for (const Row& row : rows) {
    const auto n = static_cast<double>(row.records);
    std::printf(
        "%-24s %8ld %7.1f %7.1f | %8.1f %8.1f %8.1f %8.1f %6.2f %6.2f %6.2f %6.0f | %8.1f %8.1f "
        "%8.1f %8.1f %8.1f %6.2f %6.2f %6.2f %6.0f\n",
        row.name.c_str(), row.records, row.inputMb, row.outputMb, row.floor.wall * 1e3,
        row.jobFloor.wall * 1e3, row.byteFloor.wall * 1e3, row.time.wall * 1e3,
        row.time.wall / row.floor.wall, row.time.wall / row.jobFloor.wall,
        row.time.wall / row.byteFloor.wall, row.time.wall * 1e9 / n, row.floor.cpu * 1e3,
        row.jobFloor.cpu * 1e3, row.byteFloor.cpu * 1e3, row.time.cpu * 1e3, row.processCpu * 1e3,
        row.time.cpu / row.jobFloor.cpu, row.time.cpu / row.byteFloor.cpu,
        row.processCpu / row.byteFloor.cpu, row.time.cpu * 1e9 / n);
  }
}

// How the time of each case grows with a size ten times larger: 10 is linear.
void PrintGrowth(const std::vector<Row>& rows) {
  bool header = false;
  for (const Row& large : rows) {
    for (const Row& small : rows) {
      if (small.kind != large.kind || small.size == 0 || large.size != 10 * small.size) continue;
      if (!header) std::printf("\ngrowth of the time, size x 10 (10 is linear):\n");
      header = true;
      std::printf("  %-24s -> %-24s wall %6.2f x, cpu %6.2f x\n", small.name.c_str(),
                  large.name.c_str(), large.time.wall / small.time.wall,
                  large.time.cpu / small.time.cpu);
    }
  }
}

// Peak memory of every case of the largest size (each its own process), against its input and
// the files it leaves, and the same horse command on an empty input: what the program costs
// before it holds any data.
void PrintPeakMemory(const Bytes& folder, const std::vector<Row>& rows) {
  long largest = 0;
  for (const Row& row : rows) largest = std::max(largest, row.size);
  if (largest == 0) return;
  const std::string tool = (SelfFolder() / "orvane-bench-data").string();
  const std::string dir = PathFromBytes(folder).string();
  if (RunChild({tool, "generate", "horse", dir, "--records", "0"}, false).status != 0) {
    throw std::runtime_error("generator failed");
  }
  const Child empty = RunChild({tool, "command", "horse", dir}, false, dir + "/report.txt");
  if (empty.status != 0) throw std::runtime_error("empty run failed");
  const auto mb = [](long kb) { return static_cast<double>(kb) / 1e3; };
  std::printf("\npeak memory (VmHWM of the command's own process); on an empty input %.1f MB:\n",
              mb(empty.peakKb));
  std::printf("  %-24s %9s %9s %9s | %9s %11s %14s\n", "case", "input MB", "output MB", "peak MB",
              "x input", "x (in+out)", "1.5(in+out)+20");
  for (const Row& row : rows) {
    if (row.size != largest) continue;
    const double both = row.inputMb + row.outputMb;
    std::printf("  %-24s %9.1f %9.1f %9.1f | %9.2f %11.2f %14.1f\n", row.name.c_str(), row.inputMb,
                row.outputMb, mb(row.peakKb), mb(row.peakKb) / row.inputMb, mb(row.peakKb) / both,
                1.5 * both + 20);
  }
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  for (std::string rest = path ? path : ""; !rest.empty();) {
    const std::size_t colon = std::min(rest.find(':'), rest.size());
    if (fs::exists(fs::path(rest.substr(0, colon)) / program)) return true;
    rest.erase(0, colon + 1);
  }
  return false;
}

// The archive reader against `lhasa p` (liblhasa's own extractor, writing the member to
// /dev/null) on members of about 100 MB of horse data, one archive per method, made by jlha. Both
// are timed as whole processes.
void PrintArchives(const Bytes& folder, bool quick) {
  if (!OnPath("jlha") || !OnPath("lhasa")) {
    std::printf("\narchives: skipped (jlha from jlha-utils and lhasa are needed)\n");
    return;
  }
  const Bytes member = InputFileName(InputKind::Horse);
  const Bytes sub = folder + "lzh/";
  Shape shape;
  shape.records = 390000;
  WriteTree(sub, {{member, JoinLines(GenerateRecords(InputKind::Horse, shape))}});
  const std::string dir = PathFromBytes(sub).string();
  const std::string methods[] = {"5", "6", "7"};
  std::vector<std::thread> makers;
  for (const std::string& m : methods) {
    makers.emplace_back([&, m] {
      RunChild({"jlha", "-a2o" + m, "lh" + m + ".lzh", PathFromBytes(member).string()}, true, {},
               dir);
    });
  }
  for (std::thread& maker : makers) maker.join();
  const std::string tool = (SelfFolder() / "orvane-bench-data").string();
  const double memberMb = static_cast<double>(fs::file_size(dir + "/" + member)) / 1e6;
  std::printf("\narchives: member of %.1f MB, whole processes, median of %d runs:\n", memberMb,
              quick ? 1 : 3);
  std::printf("  %-6s %9s | %12s %12s | %15s %15s | %7s %7s\n", "method", "archive MB",
              "lhasa p ms", "lhasa cpu ms", "reader ms", "reader cpu ms", "x wall", "x cpu");
  for (const std::string& m : methods) {
    const std::string archive = dir + "/lh" + m + ".lzh";
    std::vector<double> theirs, theirCpu, ours, ourCpu;
    for (int r = 0; r < (quick ? 1 : 3); ++r) {
      const Child lhasa = RunChild({"lhasa", "p", archive}, true);
      const Child reader = RunChild({tool, "extract", archive, member}, true);
      if (lhasa.status != 0 || reader.status != 0)
        throw std::runtime_error("reading " + archive + " failed");
      theirs.push_back(lhasa.seconds);
      theirCpu.push_back(lhasa.cpu);
      ours.push_back(reader.seconds);
      ourCpu.push_back(reader.cpu);
    }
    std::printf("  -lh%s-  %9.1f | %12.1f %12.1f | %15.1f %15.1f | %7.2f %7.2f\n", m.c_str(),
                static_cast<double>(fs::file_size(archive)) / 1e6, Median(theirs) * 1e3,
                Median(theirCpu) * 1e3, Median(ours) * 1e3, Median(ourCpu) * 1e3,
                Median(ours) / Median(theirs), Median(ourCpu) / Median(theirCpu));
  }
  fs::remove_all(PathFromBytes(sub));
}

// The whole orvane-cli process on a daily file, against the durable model of the same run
// (orvane-durable-model: the same temporary files, hard-linked backups, manifest and flushes,
// converting nothing), `cat` of the same file (to /dev/null) and a process that does nothing.
// Every run starts from the comment files as generated, and the history is full from the start,
// as it is after a month of daily imports.
void PrintStartUp(const Bytes& folder, const std::string& cli) {
  if (cli.empty() || !fs::exists(cli)) {
    std::printf("\nstart-up: skipped (no orvane-cli given with --cli)\n");
    return;
  }
  constexpr int kRuns = 30;
  Shape shape;
  shape.records = 600;
  WriteTree(folder, {{InputFileName(InputKind::Horse),
                      JoinLines(GenerateRecords(InputKind::Horse, shape))}});
  const std::map<Bytes, Bytes> comments = GenerateCommentFiles(shape);
  const auto reset = [&] {
    ResetHost(folder);
    WriteTree(folder, comments);
  };
  const Bytes ini = folder + "Orvane.ini";
  SaveSettings(BenchSettings(folder), ini);
  const std::string dir = PathFromBytes(folder).string();
  const std::string input = PathFromBytes(folder + InputFileName(InputKind::Horse)).string();
  const std::vector<std::string> command = {
      cli, "--ini", PathFromBytes(ini).string(), "--host", dir, "horse", input};
  const auto runCli = [&] {
    const Child child = RunChild(command, true);
    if (child.status != 0)
      throw std::runtime_error("orvane-cli failed with status " + std::to_string(child.status));
    return child;
  };
  // What the run leaves in the comment folder is what the model writes there.
  for (int r = 0; r < kRuns; ++r) {
    reset();
    runCli();
  }
  const fs::path made = fs::path(dir) / "model-new";
  fs::remove_all(made);
  fs::create_directories(made);
  std::vector<std::string> model = {(SelfFolder() / "orvane-durable-model").string(), dir, input,
                                    made.string()};
  for (const auto& entry : fs::directory_iterator(fs::path(dir) / "MDATA")) {
    fs::copy_file(entry.path(), made / entry.path().filename());
    model.push_back(entry.path().filename().string());
  }
  // The same with the ledger and the pruning of a full history, its history full from the start.
  std::vector<std::string> keptModel = model;
  keptModel.insert(keptModel.begin() + 1, {"--kept", std::to_string(kHistoryKept)});
  const auto runModel = [](const std::vector<std::string>& args) {
    const Child child = RunChild(args, false);
    if (child.status != 0) throw std::runtime_error("orvane-durable-model failed");
    return child;
  };
  for (int r = 0; r < kHistoryKept; ++r) {
    reset();
    runModel(keptModel);
  }
  std::vector<double> runs, runCpus, models, modelCpus, keptModels, keptModelCpus, cats, nothing;
  for (int r = 0; r < kRuns; ++r) {
    reset();
    const Child child = runCli();
    runs.push_back(child.seconds);
    runCpus.push_back(child.cpu);
    reset();
    const Child modelled = runModel(model);
    models.push_back(modelled.seconds);
    modelCpus.push_back(modelled.cpu);
    reset();
    const Child keptModelled = runModel(keptModel);
    keptModels.push_back(keptModelled.seconds);
    keptModelCpus.push_back(keptModelled.cpu);
    cats.push_back(RunChild({"cat", input}, true).seconds);
    nothing.push_back(RunChild({"/bin/true"}, true).seconds);
  }
  std::printf(
      "\ndaily file: orvane-cli horse, 600 records, %zu comment files, whole processes, median of "
      "%d runs:\n",
      model.size() - 4, kRuns);
  std::printf("  orvane-cli      %6.2f ms (min %.2f), cpu %6.2f ms\n", Median(runs) * 1e3,
              *std::min_element(runs.begin(), runs.end()) * 1e3, Median(runCpus) * 1e3);
  std::printf(
      "  durable model   %6.2f ms (min %.2f), cpu %6.2f ms: orvane-cli %.2f x, cpu %.2f x\n",
      Median(models) * 1e3, *std::min_element(models.begin(), models.end()) * 1e3,
      Median(modelCpus) * 1e3, Median(runs) / Median(models), Median(runCpus) / Median(modelCpus));
  std::printf(
      "  the same, with ledger and pruning %6.2f ms (min %.2f), cpu %6.2f ms: orvane-cli %.2f x, "
      "cpu %.2f x\n",
      Median(keptModels) * 1e3, *std::min_element(keptModels.begin(), keptModels.end()) * 1e3,
      Median(keptModelCpus) * 1e3, Median(runs) / Median(keptModels),
      Median(runCpus) / Median(keptModelCpus));
  std::printf("  cat of the file %6.2f ms: orvane-cli %.2f x; /bin/true %.2f ms\n",
              Median(cats) * 1e3, Median(runs) / Median(cats), Median(nothing) * 1e3);
}

int Main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  fs::path root;
  if (!options.dir.empty()) {
    root = options.dir;
    fs::create_directories(root);
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvane-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    root = pattern;
  }
  root = fs::absolute(root);
  const auto folder = BytesFromPath(root);
  if (!folder) throw std::runtime_error("folder name not CP932");
  const Bytes host = WithTrailingSeparator(*folder);
  std::printf("orvane-bench: files in %s (%s); every flush of the program is timed\n", root.c_str(),
              FileSystemOf(root).c_str());
  std::fflush(stdout);

  std::vector<Row> rows;
  std::vector<std::string> skipped;
  for (const long size : options.sizes) {
    for (const InputKind kind : kKinds) {
      Shape shape;
      shape.records = size;
      const std::string name = std::string(KindOf(kind).command) + " " + SizeName(size) +
                               (kind == InputKind::Odds ? " (races)" : "");
      // A case the program refuses (an input over the size it reads) is left out, not the run.
      try {
        const Case c(kind, shape, host);
        rows.push_back(Measure(name, kind, size, c, options.quick));
      } catch (const Error& e) {
        std::fprintf(stderr, "  %-24s left out: %s\n", name.c_str(), e.Utf8().c_str());
        skipped.push_back(name);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "  %-24s left out: %s\n", name.c_str(), e.what());
        skipped.push_back(name);
      }
    }
  }
  // One meeting, all its days, with 20,000 lines in each of its two comment files.
  for (const InputKind kind : {InputKind::Horse, InputKind::PreRace}) {
    Shape shape;
    shape.oneMeeting = true;
    shape.records = 8 * 12 * 16;
    shape.horsesMin = shape.horsesMax = 16;
    shape.commentLines = 20000;
    const Case c(kind, shape, host);
    rows.push_back(
        Measure(std::string(KindOf(kind).command) + " 1 meeting 20k", kind, 0, c, options.quick));
  }
  std::printf("\n");
  PrintRows(rows);
  for (const std::string& name : skipped)
    std::printf("%-24s left out: the run failed\n", name.c_str());
  PrintGrowth(rows);
  PrintPeakMemory(host, rows);
  PrintArchives(host, options.quick);
  PrintStartUp(host, options.cli);
  if (options.dir.empty()) fs::remove_all(root);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const Error& e) {
    std::fprintf(stderr, "orvane-bench: %s\n", e.Utf8().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane-bench: %s\n", e.what());
  }
  return 1;
}
