#pragma once
// For the Linux-only hang guards of the archive reader: a damaged archive must be refused, and a
// reader that never stops shows up as a child process killed by its processor-time limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "input/archive.h"
#include "text/bytes.h"

namespace orvane::test {

// The bytes written as hexadecimal digits, two a byte.
inline std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

// Extracts member from the archive at path in a child process with five seconds of processor
// time, a thousand times what a refusal takes, and expects the archive to be refused in time.
inline void ExpectRefusedWithinCpuBudget(const Bytes& path, const Bytes& member) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit budget{5, 5};
    ::setrlimit(RLIMIT_CPU, &budget);
    ::_exit(ExtractArchive(path, member) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace orvane::test
