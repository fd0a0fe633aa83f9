// A damaged archive found by fuzzing: 58 bytes, a -pm1- member whose header claims far more data
// than the file holds. The decoder goes on asking for input past the end of the compressed data
// and, left alone, makes up output until the claimed size is reached: a tiny file cost seconds and
// a quarter of a gigabyte before the CRC refused it. The reader must give up once the compressed
// data is used up. The child process has a CPU budget a thousand times what a refusal takes;
// running out of it is the hang, not a performance figure.
#include <gtest/gtest.h>

#include <string_view>

#include "support/cpu_budget.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace orvane {
namespace {

// Level-0 header, -pm1-, 8 MB compressed (the file has 22 bytes), 256 MB original.
constexpr std::string_view kArchive =
    "23ce2d706d312df7027b00000000100004010220000d4b59413036313231352e747874ca421fe00011b0506ef0d2"
    "428cf613f24aa41547b39800";

TEST(DamagedArchive, AMemberClaimingMoreThanItsDataIsRefusedWithoutDecodingTheClaim) {
  test::TempDir dir;
  const auto path = dir.path() / "KYA061215.lzh";
  test::WriteAll(path, test::FromHex(kArchive));
  test::ExpectRefusedWithinCpuBudget(*BytesFromPath(path), "KYA061215.txt");
}

}  // namespace
}  // namespace orvane
