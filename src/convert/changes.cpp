#include "convert/changes.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "convert/comment_file.h"
#include "text/integer.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

// The lines of one horse, before and after, sorted so that they compare as multisets.
struct HorseLines {
  std::vector<std::string_view> before;
  std::vector<std::string_view> after;
};

std::size_t CommonCount(const std::vector<std::string_view>& a,
                        const std::vector<std::string_view>& b) {
  std::size_t common = 0;
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i < *j) {
      ++i;
    } else if (*j < *i) {
      ++j;
    } else {
      ++common, ++i, ++j;
    }
  }
  return common;
}

}  // namespace

FileChange CountChange(Bytes path, const std::optional<Lines>& before, const Lines& after) {
  std::unordered_map<std::string_view, HorseLines> horses;
  const auto key = [](const Bytes& line) {
    return std::string_view(line).substr(0, kHorseKeyBytes);
  };
  if (before) {
    for (const Bytes& line : *before) horses[key(line)].before.push_back(line);
  }
  for (const Bytes& line : after) horses[key(line)].after.push_back(line);

  FileChange change{std::move(path)};
  for (auto& [horse, lines] : horses) {
    std::sort(lines.before.begin(), lines.before.end());
    std::sort(lines.after.begin(), lines.after.end());
    change.kept += static_cast<int>(CommonCount(lines.before, lines.after));
    if (lines.before.empty()) {
      change.added += 1;
    } else if (lines.before != lines.after) {
      change.changed += 1;
    }
  }
  return change;
}

Bytes ChangeLine(const FileChange& change) {
  Bytes figures = msg::ChangeFigures();
  for (const int count : {change.changed, change.added, change.kept})
    figures = msg::Format(figures, IntToText(count));
  return change.path + ": " + figures;
}

std::optional<Lines> ChangeRecorder::Load(const Bytes& path) {
  auto lines = inner_.Load(path);
  originals_.try_emplace(path, Original{lines, std::nullopt});
  return lines;
}

void ChangeRecorder::Save(const Bytes& path, Lines lines) {
  Count(path, lines);
  inner_.Save(path, std::move(lines));
}

void ChangeRecorder::SaveBytes(const Bytes& path, Bytes contents) {
  Count(path, SplitLines(contents));
  inner_.SaveBytes(path, std::move(contents));
}

void ChangeRecorder::Count(const Bytes& path, const Lines& after) {
  auto found = originals_.find(path);
  if (found == originals_.end()) {
    found = originals_.emplace(path, Original{inner_.Load(path), std::nullopt}).first;
  }
  Original& original = found->second;
  FileChange change = CountChange(path, original.lines, after);
  if (original.change) {
    changes_[*original.change] = std::move(change);
  } else {
    original.change = changes_.size();
    changes_.push_back(std::move(change));
  }
}

}  // namespace orvane
