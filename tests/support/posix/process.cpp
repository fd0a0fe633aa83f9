/*
 * Runs a program in a forked child whose standard output and error go to files, then reads them
 * back after its end; unlike a pipe, a file cannot fill up and block the child.
 */
#include "support/process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace orvane::test {

ProcessResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& folder,
                         const std::filesystem::path& stdoutPath) {
  std::vector<std::string> all{program.string()};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of all, which must stay unchanged until execv; execv
  // finds the end by the null.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  TempDir streams;
  const std::filesystem::path out = streams.path() / "out", err = streams.path() / "err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    // Opened after the chdir, so a relative stdoutPath is resolved against folder.
    const std::filesystem::path& outPath = stdoutPath.empty() ? out : stdoutPath;
    const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal has no exit status and gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace orvane::test
