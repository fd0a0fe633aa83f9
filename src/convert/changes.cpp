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

namespace {

using LineViews = std::vector<std::string_view>;

FileChange CountViews(Bytes path, const LineViews* before, const LineViews& after) {
  std::unordered_map<std::string_view, HorseLines> horses;
  const auto key = [](std::string_view line) { return line.substr(0, kHorseKeyBytes); };
  if (before) {
    for (const std::string_view line : *before) horses[key(line)].before.push_back(line);
  }
  for (const std::string_view line : after) horses[key(line)].after.push_back(line);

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

LineViews ViewsOf(const Lines& lines) { return LineViews(lines.begin(), lines.end()); }

}  // namespace

FileChange CountChange(Bytes path, const std::optional<Lines>& before, const Lines& after) {
  const auto beforeViews = before ? std::optional<LineViews>(ViewsOf(*before)) : std::nullopt;
  return CountViews(std::move(path), beforeViews ? &*beforeViews : nullptr, ViewsOf(after));
}

Bytes ChangeLine(const FileChange& change) {
  Bytes figures = msg::ChangeFigures();
  for (const int count : {change.changed, change.added, change.kept})
    figures = msg::Format(figures, IntToText(count));
  return change.path + ": " + figures;
}

std::optional<Lines> ChangeRecorder::Load(const Bytes& path) {
  if (originals_.contains(path)) return inner_.Load(path);
  auto contents = inner_.LoadBytes(path);
  NoteOriginal(path, &contents);
  if (!contents) return std::nullopt;
  return SplitLines(*contents);
}

std::optional<Bytes> ChangeRecorder::LoadBytes(const Bytes& path) {
  auto contents = inner_.LoadBytes(path);
  NoteOriginal(path, &contents);
  return contents;
}

void ChangeRecorder::Save(const Bytes& path, Lines lines) {
  NoteWrite(path);
  inner_.Save(path, std::move(lines));
}

void ChangeRecorder::SaveBytes(const Bytes& path, Bytes contents) {
  NoteWrite(path);
  inner_.SaveBytes(path, std::move(contents));
}

void ChangeRecorder::NoteOriginal(const Bytes& path, const std::optional<Bytes>* contents) {
  if (originals_.contains(path)) return;
  originals_.emplace(path, Original{contents ? *contents : inner_.LoadBytes(path)});
}

void ChangeRecorder::NoteWrite(const Bytes& path) {
  NoteOriginal(path, nullptr);
  Original& original = originals_.at(path);
  if (original.written) return;
  original.written = true;
  written_.push_back(path);
}

std::vector<FileChange> ChangeRecorder::Changes() {
  std::vector<FileChange> changes;
  changes.reserve(written_.size());
  for (const Bytes& path : written_) {
    const Original& original = originals_.at(path);
    const auto before = original.contents ? SplitLineViews(*original.contents) : LineViews{};
    const auto contents = inner_.LoadBytes(path);
    const LineViews after = contents ? SplitLineViews(*contents) : LineViews{};
    changes.push_back(CountViews(path, original.contents ? &before : nullptr, after));
  }
  return changes;
}

}  // namespace orvane
