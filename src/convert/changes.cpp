#include "convert/changes.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "convert/comment_file.h"
#include "text/integer.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

using LineViews = std::vector<std::string_view>;
using Range = std::span<const std::string_view>;

std::size_t CommonCount(Range a, Range b) {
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

std::string_view KeyOf(std::string_view line) { return line.substr(0, kHorseKeyBytes); }

// The lines from first on with the key of *first.
Range Group(Range lines, std::size_t first, std::string_view key) {
  std::size_t end = first;
  while (end < lines.size() && KeyOf(lines[end]) == key) ++end;
  return lines.subspan(first, end - first);
}

// Both sides are sorted whole: a key is a line's first bytes, so the lines of one horse lie
// together and the horses come in the order of their keys on both sides, and each horse's lines
// compare as multisets. Sorting views allocates nothing per horse, as a map of them would.
// A file that did not exist has no lines before, as an empty one.
FileChange CountViews(Bytes path, LineViews before, LineViews after) {
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  FileChange change{std::move(path)};
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < before.size() || j < after.size()) {
    const std::string_view key =
        j == after.size() || (i < before.size() && KeyOf(before[i]) < KeyOf(after[j]))
            ? KeyOf(before[i])
            : KeyOf(after[j]);
    const Range was = Group(before, i, key);
    const Range is = Group(after, j, key);
    i += was.size();
    j += is.size();
    change.kept += static_cast<int>(CommonCount(was, is));
    if (was.empty()) {
      change.added += 1;
    } else if (!std::equal(was.begin(), was.end(), is.begin(), is.end())) {
      change.changed += 1;
    }
  }
  return change;
}

LineViews ViewsOf(const Lines& lines) { return LineViews(lines.begin(), lines.end()); }

}  // namespace

FileChange CountChange(Bytes path, const std::optional<Lines>& before, const Lines& after) {
  return CountViews(std::move(path), before ? ViewsOf(*before) : LineViews{}, ViewsOf(after));
}

Bytes ChangeLine(const FileChange& change) {
  Bytes figures = msg::ChangeFigures();
  for (const int count : {change.changed, change.added, change.kept})
    figures = msg::Format(figures, IntToText(count));
  return change.path + ": " + figures;
}

std::optional<Lines> ChangeRecorder::Load(const Bytes& path) {
  if (originals_.contains(path)) return inner_.Load(path);
  const SharedBytes contents = LoadShared(path);
  if (!contents) return std::nullopt;
  return SplitLines(*contents);
}

std::optional<Bytes> ChangeRecorder::LoadBytes(const Bytes& path) {
  if (originals_.contains(path)) return inner_.LoadBytes(path);
  const SharedBytes contents = LoadShared(path);
  if (!contents) return std::nullopt;
  return *contents;
}

SharedBytes ChangeRecorder::LoadShared(const Bytes& path) {
  auto contents = inner_.LoadShared(path);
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

void ChangeRecorder::NoteOriginal(const Bytes& path, const SharedBytes* contents) {
  if (originals_.contains(path)) return;
  SharedBytes original = contents ? *contents : inner_.LoadShared(path);
  // A store that gives the files as first read again is asked for them when they are counted:
  // holding every file's old contents all through the run would double what the run holds.
  if (inner_.GivesOriginals()) original.reset();
  originals_.emplace(path, Original{std::move(original)});
  touched_.push_back(path);
}

void ChangeRecorder::NoteWrite(const Bytes& path) {
  NoteOriginal(path, nullptr);
  originals_.at(path).written = true;
}

std::vector<FileChange> ChangeRecorder::Changes() {
  std::vector<FileChange> changes;
  changes.reserve(touched_.size());
  for (const Bytes& path : touched_) {
    if (!originals_.at(path).written) continue;
    const SharedBytes before =
        inner_.GivesOriginals() ? inner_.Original(path) : originals_.at(path).contents;
    const SharedBytes contents = inner_.LoadShared(path);
    changes.push_back(CountViews(path, before ? SplitLineViews(*before) : LineViews{},
                                 contents ? SplitLineViews(*contents) : LineViews{}));
  }
  return changes;
}

}  // namespace orvane
