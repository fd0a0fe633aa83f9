#pragma once
// The bar orvane-cli draws on standard error while an import runs, when that is a terminal:
// nothing for the first half second, so that a quick run (nearly every one) shows nothing; then
// one line, drawn over again at most ten times a second; cleared when the run ends, so that the
// lines printed after it stand as they would without it.
#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>

namespace orvane::cli {

class ProgressBar {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // The run starts now.
  explicit ProgressBar(std::ostream& terminal, Clock now = std::chrono::steady_clock::now);
  // Clears the line when it was drawn.
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Records done of the records in the input (RunOptions::progress).
  void Update(std::size_t done, std::size_t total);

 private:
  std::ostream& terminal_;
  Clock now_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_;
  std::size_t width_ = 0;  // of the line drawn last, 0 when none is
};

}  // namespace orvane::cli
