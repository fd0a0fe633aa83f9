#pragma once
// Helpers of the fuzz targets. A target checks what must hold for every input and aborts with a
// message when it does not, so that libFuzzer keeps the input; an orvane::Error is an answer the
// program gives the user, never a finding, and any other exception escapes as one.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "text/bytes.h"

namespace orvane::fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "invariant broken at %s:%d: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::orvane::fuzz::Fail(#condition, __FILE__, __LINE__))

inline std::string_view AsView(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The parts of an input between NUL bytes: a seed stays readable text, and the fuzzer can move
// bytes from one part to another.
inline std::vector<std::string_view> Sections(std::string_view data) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto end = data.find('\0');
    parts.push_back(data.substr(0, end));
    if (end == std::string_view::npos) return parts;
    data.remove_prefix(end + 1);
  }
}

inline std::string_view SectionOr(const std::vector<std::string_view>& parts, std::size_t i) {
  return i < parts.size() ? parts[i] : std::string_view{};
}

// A folder of this process in memory (/dev/shm), removed at exit.
struct OwnedFolder {
  std::filesystem::path path;
  ~OwnedFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

inline const std::filesystem::path& ScratchFolder() {
  static const OwnedFolder folder{[] {
    const auto base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                          : std::filesystem::temp_directory_path();
    auto path = base / ("orvane-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }()};
  return folder.path;
}

inline void EmptyScratchFolder() {
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
    std::filesystem::remove_all(entry.path());
  }
}

// Writes bytes with plain stdio, so that the code under test is not its own fixture writer.
inline void WriteRaw(const std::filesystem::path& path, std::string_view data) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(data.data(), 1, data.size(), file) == data.size());
  FUZZ_CHECK(std::fclose(file) == 0);
}

inline std::string ReadRaw(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  FUZZ_CHECK(file != nullptr);
  std::string data;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) data.append(buffer, n);
  std::fclose(file);
  return data;
}

// Every regular file under a folder.
inline std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files.push_back(entry.path());
  }
  return files;
}

}  // namespace orvane::fuzz
