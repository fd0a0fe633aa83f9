// A damaged archive found by fuzzing: 58 bytes, a -pm1- member whose header claims far more data
// than the file holds. The decoder goes on asking for input past the end of the compressed data
// and, left alone, makes up output until the claimed size is reached: a tiny file cost seconds and
// a quarter of a gigabyte before the CRC refused it. The reader must give up once the compressed
// data is used up. The child process has a CPU budget a thousand times what a refusal takes;
// running out of it is the hang, not a performance figure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "input/archive.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace orvane {
namespace {

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

// Level-0 header, -pm1-, 8 MB compressed (the file has 22 bytes), 256 MB original.
constexpr std::string_view kArchive =
    "23ce2d706d312df7027b00000000100004010220000d4b59413036313231352e747874ca421fe00011b0506ef0d2"
    "428cf613f24aa41547b39800";

TEST(DamagedArchive, AMemberClaimingMoreThanItsDataIsRefusedWithoutDecodingTheClaim) {
  test::TempDir dir;
  const auto path = dir.path() / "KYA061215.lzh";
  test::WriteAll(path, FromHex(kArchive));
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit budget{5, 5};
    ::setrlimit(RLIMIT_CPU, &budget);
    ::_exit(ExtractArchive(*BytesFromPath(path), "KYA061215.txt") ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace orvane
