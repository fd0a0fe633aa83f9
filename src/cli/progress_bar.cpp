/*
 * Draws a progress bar by rewriting one terminal line with carriage returns. The constructor takes
 * the start time, and Update draws once enough time has passed, recording the width and time of
 * the drawing. The destructor blanks that width.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <string>
#include <utility>

namespace orvane::cli {
namespace {

constexpr std::chrono::milliseconds kDelay{500};
constexpr std::chrono::milliseconds kInterval{100};
constexpr std::size_t kBarWidth = 30;

// "[###########-------------------]  37% 1200/3240": ASCII only, so that it draws the same in any
// console code page.
std::string Line(std::size_t done, std::size_t total) {
  // A total of zero gives an empty bar instead of a division by zero, and done is capped at total.
  // For 1200 of 3240, 30 * 1200 / 3240 gives 11 marks.
  const std::size_t filled = total == 0 ? 0 : kBarWidth * std::min(done, total) / total;
  const std::size_t percent = total == 0 ? 0 : 100 * std::min(done, total) / total;
  std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] ";
  const std::string figure = std::to_string(percent);
  line += std::string(3 - std::min<std::size_t>(3, figure.size()), ' ') + figure + "% ";
  return line + std::to_string(done) + "/" + std::to_string(total);
}

}  // namespace

ProgressBar::ProgressBar(std::ostream& terminal, Clock now)
    : terminal_(terminal), now_(std::move(now)), start_(now_()) {}

ProgressBar::~ProgressBar() {
  if (width_ == 0) return;
  terminal_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
}

void ProgressBar::Update(std::size_t done, std::size_t total) {
  const auto now = now_();
  if (now - start_ < kDelay) return;
  if (width_ != 0 && now - drawn_ < kInterval) return;
  const std::string line = Line(done, total);
  // A shorter line than the last leaves none of it behind.
  const std::size_t pad = width_ > line.size() ? width_ - line.size() : 0;
  terminal_ << '\r' << line << std::string(pad, ' ') << std::flush;
  // The padding counts too, so the width never shrinks and the destructor blanks the widest line
  // drawn.
  width_ = line.size() + pad;
  drawn_ = now;
}

}  // namespace orvane::cli
