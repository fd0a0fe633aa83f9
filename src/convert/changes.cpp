#include "convert/changes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "convert/comment_file.h"
#include "text/integer.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

using LineViews = std::vector<std::string_view>;

// The lines common to two sorted lists of lines, as multisets.
std::size_t CommonCount(std::span<const std::string_view> a, std::span<const std::string_view> b) {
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

// A line's key (its first kHorseKeyBytes bytes, or the whole of a shorter line) and its place in
// its file, packed into two words that compare as integers in the order of the key's bytes: the
// first eight bytes in high, the first one uppermost; in low the next two bytes, the key's length
// (so that "AB" and "AB\0" differ) and the line's index. Sorting these moves 16 bytes and compares
// two words where sorting the lines themselves calls memcmp on text in another place.
struct KeyedLine {
  static constexpr int kIndexBits = 44;  // far more lines than the largest file read can hold

  std::uint64_t high = 0;
  std::uint64_t low = 0;

  std::size_t Index() const {
    return static_cast<std::size_t>(low & ((std::uint64_t{1} << kIndexBits) - 1));
  }
  bool operator<(const KeyedLine& other) const {
#ifdef __SIZEOF_INT128__
    __extension__ using Word = unsigned __int128;  // one compare with borrow, no branch
    return (Word{high} << 64 | low) < (Word{other.high} << 64 | other.low);
#else
    return high != other.high ? high < other.high : low < other.low;
#endif
  }
  bool operator==(const KeyedLine&) const = default;
  // Whether the key is less than other's, the lines' places aside.
  bool KeyBefore(const KeyedLine& other) const {
    return high != other.high ? high < other.high : (low >> kIndexBits) < (other.low >> kIndexBits);
  }
  bool SameKey(const KeyedLine& other) const {
    return high == other.high && (low >> kIndexBits) == (other.low >> kIndexBits);
  }
};

std::uint64_t Byte(std::string_view line, std::size_t i) {
  return static_cast<unsigned char>(line[i]);
}

// The first eight bytes of a line as one word, the first byte uppermost: one load, and on a
// little-endian machine a swap that compilers make one instruction.
std::uint64_t FirstWord(std::string_view line) {
  std::uint64_t word;
  std::memcpy(&word, line.data(), sizeof word);
  static_assert(std::endian::native == std::endian::little ||
                std::endian::native == std::endian::big);
  if constexpr (std::endian::native == std::endian::little) {
    word = (word & 0x00000000FFFFFFFFULL) << 32 | (word & 0xFFFFFFFF00000000ULL) >> 32;
    word = (word & 0x0000FFFF0000FFFFULL) << 16 | (word & 0xFFFF0000FFFF0000ULL) >> 16;
    word = (word & 0x00FF00FF00FF00FFULL) << 8 | (word & 0xFF00FF00FF00FF00ULL) >> 8;
  }
  return word;
}

KeyedLine KeyOf(std::string_view line, std::size_t index) {
  constexpr auto kKey = static_cast<std::size_t>(kHorseKeyBytes);
  static_assert(kKey == 10);  // eight bytes in high and two in low
  KeyedLine keyed;
  keyed.low = index;
  if (line.size() >= kKey) {  // nearly every line
    keyed.high = FirstWord(line);
    keyed.low |=
        Byte(line, 8) << 56 | Byte(line, 9) << 48 | std::uint64_t{kKey} << KeyedLine::kIndexBits;
    return keyed;
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i < 8) {
      keyed.high |= Byte(line, i) << (56 - 8 * i);
    } else {
      keyed.low |= Byte(line, i) << (56 - 8 * (i - 8));
    }
  }
  keyed.low |= std::uint64_t{line.size()} << KeyedLine::kIndexBits;
  return keyed;
}

// Keys already in order (a comment file that a run rewrote whole, for one) are not sorted again.
void Sort(std::vector<KeyedLine>& keys) {
  if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
}

// The end of the group of lines with the key of key, from first on.
std::size_t GroupEnd(const std::vector<KeyedLine>& keys, std::size_t first, const KeyedLine& key) {
  while (first < keys.size() && keys[first].SameKey(key)) ++first;
  return first;
}

// Both sides' keys are sorted, so the lines of one horse lie together and the horses come in the
// same order on both sides; each horse's lines compare as multisets. Nearly every horse has one
// line on each side, two lines to compare; only a horse with more lines has its lines sorted.
// A file that did not exist has no lines before, as an empty one.
FileChange CountViews(Bytes path, const LineViews& before, const LineViews& after) {
  // Both sides are read once, front to back, for the keys and for whether each line is the one
  // at the same place on the other side. An odds file written again keeps its lines in their
  // places, in race order and not in the order of its keys: comparing them here saves the walk
  // below, in the order of the keys, from jumping about in both files to compare them.
  std::vector<KeyedLine> was;
  std::vector<KeyedLine> afterKeys;
  was.reserve(before.size());
  afterKeys.reserve(after.size());
  std::vector<bool> samePlace(std::min(before.size(), after.size()));
  for (std::size_t k = 0; k < std::max(before.size(), after.size()); ++k) {
    if (k < before.size()) was.push_back(KeyOf(before[k], k));
    if (k < after.size()) afterKeys.push_back(KeyOf(after[k], k));
    if (k < samePlace.size()) samePlace[k] = before[k] == after[k];
  }
  // A file written again with its keys in the same places needs one sort.
  const bool sameKeys = was == afterKeys;
  Sort(was);
  if (!sameKeys) Sort(afterKeys);
  const std::vector<KeyedLine>& is = sameKeys ? was : afterKeys;
  FileChange change{std::move(path)};
  LineViews wasGroup;
  LineViews isGroup;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < was.size() || j < is.size()) {
    const KeyedLine& key =
        j == is.size() || (i < was.size() && was[i].KeyBefore(is[j])) ? was[i] : is[j];
    const std::size_t wasEnd = GroupEnd(was, i, key);
    const std::size_t isEnd = GroupEnd(is, j, key);
    const std::size_t wasCount = wasEnd - i;
    const std::size_t isCount = isEnd - j;
    std::size_t common = 0;
    if (wasCount == 1 && isCount == 1) {
      const std::size_t b = was[i].Index();
      const std::size_t a = is[j].Index();
      common = (a == b ? samePlace[a] : before[b] == after[a]) ? 1 : 0;
    } else if (wasCount > 0 && isCount > 0) {
      wasGroup.clear();
      isGroup.clear();
      for (std::size_t k = i; k < wasEnd; ++k) wasGroup.push_back(before[was[k].Index()]);
      for (std::size_t k = j; k < isEnd; ++k) isGroup.push_back(after[is[k].Index()]);
      std::sort(wasGroup.begin(), wasGroup.end());
      std::sort(isGroup.begin(), isGroup.end());
      common = CommonCount(wasGroup, isGroup);
    }
    change.kept += static_cast<int>(common);
    if (wasCount == 0) {
      change.added += 1;
    } else if (common != wasCount || common != isCount) {  // the lines differ as multisets
      change.changed += 1;
    }
    i = wasEnd;
    j = isEnd;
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
  if (originals_.contains(path)) {
    NoteLoad(path);
    return inner_.Load(path);
  }
  const SharedBytes contents = LoadNoted(path);
  if (!contents) return std::nullopt;
  return SplitLines(*contents);
}

std::optional<Bytes> ChangeRecorder::LoadBytes(const Bytes& path) {
  if (originals_.contains(path)) {
    NoteLoad(path);
    return inner_.LoadBytes(path);
  }
  // Nothing is kept from a store that gives the originals again: the caller gets the bytes
  // themselves, not a copy of shared ones.
  if (inner_.GivesOriginals()) {
    auto contents = inner_.LoadBytes(path);
    const SharedBytes none;
    NoteOriginal(path, &none);
    NoteLoad(path);
    return contents;
  }
  const SharedBytes contents = LoadNoted(path);
  if (!contents) return std::nullopt;
  return *contents;
}

SharedBytes ChangeRecorder::LoadShared(const Bytes& path) { return LoadNoted(path); }

SharedBytes ChangeRecorder::LoadNoted(const Bytes& path) {
  auto contents = inner_.LoadShared(path);
  NoteOriginal(path, &contents);
  NoteLoad(path);
  return contents;
}

void ChangeRecorder::Save(const Bytes& path, Lines lines) {
  NoteWrite(path).counts.reset();
  inner_.Save(path, std::move(lines));
}

void ChangeRecorder::SaveBytes(const Bytes& path, Bytes contents) {
  NoteWrite(path).counts.reset();
  inner_.SaveBytes(path, std::move(contents));
}

void ChangeRecorder::SaveCountedBytes(const Bytes& path, Bytes contents, const SaveCounts& counts) {
  NoteCountedWrite(path, counts);
  inner_.SaveBytes(path, std::move(contents));
}

void ChangeRecorder::SaveStreamed(const Bytes& path, ContentsWriter write,
                                  std::optional<SaveCounts> counts) {
  NoteCountedWrite(path, counts);
  inner_.SaveStreamed(path, std::move(write), std::nullopt);
}

void ChangeRecorder::NoteCountedWrite(const Bytes& path, const std::optional<SaveCounts>& counts) {
  const auto found = originals_.find(path);
  const bool first = found == originals_.end() || !found->second.written;
  Original& original = NoteWrite(path);
  if (counts && first && original.loads <= 1) {
    original.counts = counts;
    original.countedAgainstNothing = original.loads == 0;
  } else {
    original.counts.reset();
  }
}

void ChangeRecorder::NoteOriginal(const Bytes& path, const SharedBytes* contents) {
  if (originals_.contains(path)) return;
  SharedBytes original = contents ? *contents : inner_.LoadShared(path);
  // A store that gives the files as first read again is asked for them when they are counted:
  // holding every file's old contents all through the run would double what the run holds.
  if (inner_.GivesOriginals()) original.reset();
  Original noted;
  noted.contents = std::move(original);
  originals_.emplace(path, std::move(noted));
  touched_.push_back(path);
}

ChangeRecorder::Original& ChangeRecorder::NoteWrite(const Bytes& path) {
  NoteOriginal(path, nullptr);
  Original& original = originals_.at(path);
  original.written = true;
  return original;
}

FileChange ChangeRecorder::CountFile(const Bytes& path, const Original& original) {
  const auto figures = [&path](const SaveCounts& counts) {
    return FileChange{path, counts.changed, counts.added, counts.kept};
  };
  if (original.counts && !original.countedAgainstNothing) return figures(*original.counts);
  const SharedBytes before = inner_.GivesOriginals() ? inner_.Original(path) : original.contents;
  if (original.counts && !before) return figures(*original.counts);
  const SharedBytes contents = inner_.LoadShared(path);
  return CountViews(path, before ? SplitLineViews(*before) : LineViews{},
                    contents ? SplitLineViews(*contents) : LineViews{});
}

std::vector<FileChange> ChangeRecorder::Changes() {
  std::vector<FileChange> changes;
  changes.reserve(touched_.size());
  for (const Bytes& path : touched_) {
    const Original& original = originals_.at(path);
    if (original.written) changes.push_back(CountFile(path, original));
  }
  return changes;
}

}  // namespace orvane
