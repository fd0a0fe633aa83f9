#pragma once
// Runs a built program as a user would, for the end-to-end tests. One implementation per system:
// posix/process.cpp (fork and execv), windows/process.cpp (CreateProcessW).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

struct ProcessResult {
  int status = -1;  // the exit status; -1 when the program could not start or was killed
  std::string out, err;
};

// Runs program with args (UTF-8 texts, given to it as they are, without a shell) in folder, and
// returns its exit status and the bytes it wrote to standard output and standard error. With
// stdoutPath, standard output goes to that file instead (out is then empty).
ProcessResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& folder,
                         const std::filesystem::path& stdoutPath = {});

// Sets an environment variable of this process, which the programs it runs inherit; no value
// removes it.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

}  // namespace orvane::test
