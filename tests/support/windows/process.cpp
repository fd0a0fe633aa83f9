/*
 * Starts a program with CreateProcessW, its output and error sent to files through inherited
 * handles, waits for its end and reads the files back. Windows passes one command line instead of
 * an argument array, so each argument is widened from UTF-8 and quoted for the program to split
 * again.
 */
#include "support/process.h"

#include <stdlib.h>
#include <windows.h>

#include "support/temp_dir.h"

namespace orvane::test {
namespace {

// A path built from char8_t text is read as UTF-8, and its native form here is UTF-16.
std::wstring Wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).native();
}

// One argument quoted as CommandLineToArgvW reads it back: backslashes are literal except before
// a quote, where they and the quote are escaped.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, n backslashes become 2n+1: a\"b, with one, is written a\\\"b. Before another
    // character they stay as they are.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // The closing quote follows, so trailing backslashes are doubled; otherwise an odd number would
  // make that quote a literal one.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

HANDLE Inheritable(const std::filesystem::path& file) {
  // TRUE makes the handle inheritable; the child gets it because CreateProcessW is also told to
  // inherit handles.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProcessResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& folder,
                         const std::filesystem::path& stdoutPath) {
  std::wstring commandLine = Quoted(std::filesystem::absolute(program).native());
  for (const auto& a : args) commandLine += L" " + Quoted(Wide(a));
  TempDir streams;
  const std::filesystem::path out = streams.path() / "out", err = streams.path() / "err";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = Inheritable(stdoutPath.empty() ? out : stdoutPath);
  startup.hStdError = Inheritable(err);
  PROCESS_INFORMATION process{};
  // Made absolute against this process's current folder, not the folder the child starts in.
  const std::wstring application = std::filesystem::absolute(program).native();
  const bool started =
      ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       std::filesystem::absolute(folder).c_str(), &startup, &process);
  ::CloseHandle(startup.hStdOutput);
  ::CloseHandle(startup.hStdError);
  // A program that did not start leaves the status at -1 and both texts empty.
  ProcessResult result;
  if (!started) return result;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (::GetExitCodeProcess(process.hProcess, &code)) result.status = static_cast<int>(code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  result.out = ReadAll(out);
  result.err = ReadAll(err);
  return result;
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace orvane::test
