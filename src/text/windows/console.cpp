// The console on Windows: wide arguments and console output; files and pipes in the console's
// code page or in UTF-8 (RedirectedEncoding).
#include "text/console.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <atomic>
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

std::atomic<RedirectedEncoding> redirectedEncoding{RedirectedEncoding::System};

// The code page that cmd's type and find, and a batch file's echo >> log, use: the console's,
// which chcp may have changed; a process without a console (Task Scheduler) has the default.
UINT RedirectedCodePage() {
  const UINT console = ::GetConsoleOutputCP();
  return console != 0 ? console : ::GetOEMCP();
}

// wide in code page cp. No best fit: a character the code page lacks becomes its replacement
// character ('?' in CP932) rather than a look-alike that says something else.
std::string Narrow(const std::wstring& wide, UINT cp) {
  if (wide.empty()) return std::string();
  const DWORD flags = cp == CP_UTF8 || cp == CP_UTF7 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int size = static_cast<int>(wide.size());
  const int n = ::WideCharToMultiByte(cp, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(cp, flags, wide.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

// How many bytes at the end of utf8 begin a character that the next write completes.
std::size_t IncompleteTail(std::string_view utf8) {
  for (std::size_t back = 1; back <= 3 && back <= utf8.size(); ++back) {
    const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
    if ((byte & 0xC0) != 0x80) {  // the lead byte: does its sequence end within utf8?
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return length > back ? back : 0;
    }
  }
  return 0;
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
    bool ok = true;
    if (console_) {
      ok = WriteConsole(pending_);
      pending_.clear();
    } else if (redirectedEncoding.load() == RedirectedEncoding::Utf8) {
      ok = WriteBytes(pending_);
      pending_.clear();
    } else {
      // A character cut between two writes is converted once it is whole.
      const std::size_t tail = IncompleteTail(pending_);
      const std::string_view whole = std::string_view(pending_).substr(0, pending_.size() - tail);
      ok = WriteBytes(Narrow(Wide(WithCrLf(whole)), RedirectedCodePage()));
      pending_.erase(0, whole.size());
    }
    return ok ? 0 : -1;
  }

 private:
  // Every LF as CR LF, also where a line was written in two parts.
  std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
      if (c == '\n' && last_ != '\r') out += '\r';
      out += c;
      last_ = c;
    }
    return out;
  }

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
  char last_ = '\0';  // the last character converted, for WithCrLf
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

void SetRedirectedEncoding(RedirectedEncoding encoding) { redirectedEncoding.store(encoding); }

}  // namespace orvane
