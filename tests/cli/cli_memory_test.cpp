// Running out of memory in orvane-cli, in the process itself: this binary replaces operator new
// with one that refuses every allocation above a limit while a test sets one, so that reading a
// file of a few megabytes meets the std::bad_alloc that a full machine would give.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/temp_dir.h"

namespace {
std::atomic<std::size_t> allocationLimit{0};  // 0: no limit
}  // namespace

// The memory of these comes from malloc; sanitizers that pair allocations with their release
// would otherwise see the library's operator new[] and nothrow new released by this delete.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }
#endif

void* operator new(std::size_t size) {
  const std::size_t limit = allocationLimit.load();
  if (limit != 0 && size > limit) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using orvane::test::TempDir;
using orvane::test::WriteAll;

// A settings file as large as this cannot be read under the limit below.
constexpr std::size_t kLargeFile = std::size_t{4} << 20;
constexpr std::size_t kLimit = std::size_t{1} << 20;

struct Outcome {
  int status;
  std::string out, err;
};

Outcome RunLimited(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const auto& arg : args) argv.push_back(arg.c_str());
  const auto invocation = orvane::cli::ParseArguments(argv);
  std::ostringstream out, err;
  allocationLimit = kLimit;
  const int status = orvane::cli::Run(invocation, out, err);
  allocationLimit = 0;
  return {status, out.str(), err.str()};
}

// The settings are read before any FILE, outside the runs that report their own errors.
TEST(CliMemory, RunningOutOfMemoryOnTheSettingsIsTheJapaneseMessage) {
  const TempDir dir;
  fs::create_directories(dir.path() / "vortan" / "MDATA");
  WriteAll(dir.path() / "Orvane.ini", "0.30" + std::string(kLargeFile, 'a'));
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const std::string host = "--host=" + (dir.path() / "vortan").string();
  for (const auto& args :
       {std::vector<std::string>{"--ini", "Orvane.ini", host, "horse", "KYA061217.txt"},
        std::vector<std::string>{host, "horse", "KYA061217.txt"}}) {
    const Outcome o = RunLimited(args);
    EXPECT_EQ(o.status, 2) << args[0];
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "orvane-cli: メモリが足りないため、処理を中止しました。\n") << args[0];
  }
  fs::current_path(before);
  EXPECT_TRUE(fs::is_empty(dir.path() / "vortan" / "MDATA"));
}

}  // namespace
