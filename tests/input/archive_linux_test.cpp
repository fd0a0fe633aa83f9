// A damaged archive whose decoder keeps asking for data must stop on its own. The child process
// runs under a processor-time limit (setrlimit), which only the Linux build has; the Windows
// build would show a hang as the test's time-out instead, so the check stays here.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "input/archive.h"
#include "input/sandbox.h"

namespace orvane {
namespace {

using test::Sandbox;
TEST(Archive, DecoderAskingPastItsDataIsStopped) {
  const std::string hex =
      "236e2d706d312d14000000000000100004010220000d4b59413036313231352e747874ca421fe00011b0506ef0d2"
      "428cf613f24aa41547b39800";
  std::string archive;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    archive += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  Sandbox sandbox;
  const auto chosen = sandbox.Write("KYA061215.lzh", archive);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit budget{5, 5};
    ::setrlimit(RLIMIT_CPU, &budget);
    ::_exit(ExtractArchive(test::PathBytes(chosen), "KYA061215.txt") ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace orvane
