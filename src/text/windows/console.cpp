// The console on Windows: wide arguments and console output, UTF-8 to files and pipes.
#include "text/console.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <streambuf>

namespace orvane {

// _isatty also says yes for the null device, a character device like the console; only a console
// has a console mode.
bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::string UserLanguage() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? "ja" : "en";
}

bool DisplayAvailable() { return true; }

namespace {

std::string Utf8(const wchar_t* wide) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  out.pop_back();  // the terminating NUL
  return out;
}

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
  return out;
}

// Collects UTF-8 and hands it to the handle whole lines at a time, so that no character is split
// between two WriteConsoleW calls.
class HandleBuffer : public std::streambuf {
 public:
  explicit HandleBuffer(DWORD which) : handle_(::GetStdHandle(which)) {
    DWORD mode = 0;
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
               ::GetConsoleMode(handle_, &mode) != 0;
  }
  ~HandleBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (c == '\n' && sync() != 0) return traits_type::eof();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.find('\n') != std::string::npos && sync() != 0) return 0;
    return n;
  }
  int sync() override {
    if (pending_.empty()) return 0;
    const bool ok = console_ ? WriteConsole(pending_) : WriteBytes(pending_);
    pending_.clear();
    return ok ? 0 : -1;
  }

 private:
  bool WriteConsole(std::string_view utf8) const {
    const std::wstring wide = Wide(utf8);
    DWORD written = 0;
    return ::WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written,
                           nullptr) != 0;
  }
  bool WriteBytes(std::string_view bytes) const {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr) ||
          written == 0) {
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

  HANDLE handle_;
  bool console_ = false;
  std::string pending_;
};

// Unbuffered like std::cerr, so that an error shows before anything that follows it.
class ErrorStream : public std::ostream {
 public:
  explicit ErrorStream(std::streambuf* buffer) : std::ostream(buffer) { setf(std::ios::unitbuf); }
};

}  // namespace

std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) args.push_back(Utf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

std::ostream& StandardOutput() {
  static HandleBuffer buffer(STD_OUTPUT_HANDLE);
  static std::ostream stream(&buffer);
  return stream;
}

std::ostream& StandardError() {
  static HandleBuffer buffer(STD_ERROR_HANDLE);
  static ErrorStream stream(&buffer);
  return stream;
}

}  // namespace orvane
