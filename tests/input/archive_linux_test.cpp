// A damaged archive whose decoder keeps asking for data must stop on its own. The child process
// runs under a processor-time limit (setrlimit), which only the Linux build has; the Windows
// build would show a hang as the test's time-out instead, so the check stays here.
#include <gtest/gtest.h>

#include "input/sandbox.h"
#include "support/cpu_budget.h"

namespace orvane {
namespace {

using test::Sandbox;
TEST(Archive, DecoderAskingPastItsDataIsStopped) {
  const std::string hex =
      "236e2d706d312d14000000000000100004010220000d4b59413036313231352e747874ca421fe00011b0506ef0d2"
      "428cf613f24aa41547b39800";
  Sandbox sandbox;
  const auto chosen = sandbox.Write("KYA061215.lzh", test::FromHex(hex));
  test::ExpectRefusedWithinCpuBudget(test::PathBytes(chosen), "KYA061215.txt");
}

}  // namespace
}  // namespace orvane
