#include "convert/comment_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/cp932.h"
#include "text/integer.h"
#include "text/large_buffer.h"
#include "text/lines.h"

namespace orvane {
namespace {

const Bytes& BlankComment() {
  static const Bytes blank(kCommentWidth, ' ');
  return blank;
}

// The same bytes as a constant, for the compare of every comment put back: no guard of a static
// to pass on the way.
constexpr auto kBlanks = [] {
  std::array<char, kCommentWidth> blanks{};
  for (char& c : blanks) c = ' ';
  return blanks;
}();

// Whether N bytes (8 to 64) at a and b are the same, compared sixteen or eight at a time with no
// call: the sizes here are known, and a call of memcmp for a comment costs more than the compare.
template <std::size_t N>
bool SameBytes(const char* a, const char* b) {
  static_assert(N >= 8 && N <= 64);
#if defined(__SSE2__)
  if constexpr (N >= 16) {
    // Four loads, the last ending at N, overlapping the one before where N is not a multiple.
    const auto load = [](const char* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    constexpr std::size_t kLast = N - 16;
    __m128i same = _mm_cmpeq_epi8(load(a + kLast), load(b + kLast));
    for (std::size_t i = 0; i + 16 <= kLast; i += 16)
      same = _mm_and_si128(same, _mm_cmpeq_epi8(load(a + i), load(b + i)));
    return _mm_movemask_epi8(same) == 0xFFFF;
  }
#endif
  std::uint64_t diff = 0;
  for (std::size_t i = 0;; i += 8) {
    const std::size_t at = i + 8 <= N ? i : N - 8;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    diff |= x ^ y;
    if (at + 8 >= N) break;
  }
  return diff == 0;
}

// a == b, without a call for the sizes of a horse key and of a comment.
inline bool Same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  switch (a.size()) {
    case kHorseKeyBytes: return SameBytes<kHorseKeyBytes>(a.data(), b.data());
    case kCommentWidth: return SameBytes<kCommentWidth>(a.data(), b.data());
    default: return a == b;
  }
}

// Room for count elements of T, in whole steps of 64 KB from 16 KB on: a meeting's vectors are
// dropped when it is saved and the next meeting's are of about the same size, so that with the
// room rounded up they fit the room left by an earlier one instead of taking new pages.
template <class T>
std::size_t RoomFor(std::size_t count) {
  constexpr std::size_t kStep = (std::size_t{1} << 16) / sizeof(T);
  return count < kStep / 4 ? count : (count + kStep - 1) / kStep * kStep;
}

}  // namespace

Bytes RacecourseShortName(std::string_view code) {
  static const std::array<Bytes, 10> names = {
      ToCp932("札"), ToCp932("函"), ToCp932("福"), ToCp932("新"), ToCp932("東"),
      ToCp932("中"), ToCp932("名"), ToCp932("京"), ToCp932("阪"), ToCp932("小"),
  };
  if (code == "  ") return {};
  const int n = ParseInt(code);
  if (n < 1 || n > static_cast<int>(names.size())) return {};
  return names[static_cast<std::size_t>(n - 1)];
}

Bytes CommentFileName(CommentKind kind, std::string_view meetingKey) {
  const char* prefix = kind == CommentKind::Prediction ? "MD" : "MS";
  return prefix + Columns(meetingKey, 3, 5) + RacecourseShortName(Columns(meetingKey, 1, 2)) +
         ".DAT";
}

Bytes CommentFilePath(const Bytes& hostFolder, CommentKind kind, std::string_view meetingKey) {
  return hostFolder + "MDATA" + kPathSeparator + CommentFileName(kind, meetingKey);
}

bool IsSafeMeetingKey(std::string_view meetingKey) {
  for (const char c : Columns(meetingKey, 3, 5)) {
    // Where char is signed, a byte from 0x80 up would be negative and count as a control byte, so
    // double-byte characters would be refused.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '/' || byte == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

CommentFile::CommentFile(const Lines& lines) {
  std::size_t size = 0;
  for (const Bytes& line : lines) size += line.size();
  text_.reserve(size);
  lines_.reserve(lines.size());
  for (const Bytes& line : lines) Append(line);
  IndexAll();
  originals_ = tally_.loaded = lines_.size();
}

CommentFile CommentFile::FromBytes(Bytes contents) {
  CommentFile file;
  file.text_ = std::move(contents);
  // With the room IndexAll asks for at once, so that it does not move the lines.
  file.lines_.reserve(RoomFor<Line>(2 * (file.text_.size() / 64 + 1)));
  file.lines_ = SplitLineSpans(file.text_, std::move(file.lines_));
  file.IndexAll();
  file.originals_ = file.tally_.loaded = file.lines_.size();
  return file;
}

void CommentFile::Append(std::string_view line) {
  lines_.push_back({text_.size(), line.size()});
  text_ += line;
}

// The table is made at once as large as the lines need, not doubled on the way (each doubling
// places every chain again), and the per-line vectors with room for as many lines put again, as an
// import puts back about as many lines as a file has.
void CommentFile::IndexAll() {
  const std::size_t room = 2 * lines_.size();
  lines_.reserve(RoomFor<Line>(room));
  present_.reserve(room);
  present_.assign(lines_.size(), true);
  next_.clear();
  next_.reserve(RoomFor<std::size_t>(room));
  chains_.clear();
  chains_.reserve(RoomFor<Chain>(lines_.size()));
  std::size_t size = 16;
  while (size < 2 * (lines_.size() + 1)) size *= 2;
  table_.assign(size, 0);
  for (std::size_t i = 0; i < lines_.size(); ++i) Index(i);
}

void CommentFile::Compact() {
  std::size_t size = 0;
  std::size_t originals = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (present_[i]) size += lines_[i].size;
    if (present_[i] && i < originals_) ++originals;
  }
  if (tally_.pending) tally_.exact = false;
  tally_.pending = false;
  CommentFile compact;
  compact.text_.reserve(size);
  compact.lines_.reserve(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (present_[i]) compact.Append(View(i));
  }
  compact.IndexAll();
  compact.originals_ = originals;
  compact.tally_ = std::move(tally_);
  compact.checkpointTally_ = std::move(checkpointTally_);
  *this = std::move(compact);
}

CommentFile::PackedKey CommentFile::Pack(std::string_view key) {
  PackedKey packed;
  if (key.size() == kHorseKeyBytes) {  // nearly every key: loads of a fixed size are cheaper
    std::uint16_t last = 0;
    std::memcpy(&packed.first, key.data(), sizeof packed.first);
    std::memcpy(&last, key.data() + sizeof packed.first, sizeof last);
    packed.second = last;
  } else {
    for (std::size_t i = 0; i < key.size(); ++i) {
      (i < 8 ? packed.first : packed.second) |= std::uint64_t{static_cast<unsigned char>(key[i])}
                                                << (8 * (i % 8));
    }
  }
  // The length keeps apart a short key and the same key followed by zero bytes, which would
  // otherwise pack alike.
  packed.second |= std::uint64_t{key.size()} << 56;
  return packed;
}

namespace {

// The splitmix64 finalizer: keys of one meeting share their first bytes, so every bit of the key
// has to reach the low bits that pick the slot.
std::size_t Mix(std::uint64_t h) {
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<std::size_t>(h ^ (h >> 31));
}

}  // namespace

std::size_t CommentFile::FirstSlot(const PackedKey& key) const {
  return Mix(key.first ^ (key.second * 0x9E3779B97F4A7C15ULL)) & (table_.size() - 1);
}

void CommentFile::Prefetch(std::string_view horseKey) const {
#if defined(__GNUC__)
  if (table_.empty() || horseKey.size() > kHorseKeyBytes) return;
  __builtin_prefetch(&table_[FirstSlot(Pack(horseKey))]);
#else
  (void)horseKey;
#endif
}

std::size_t CommentFile::FindChain(const PackedKey& key, std::size_t* slot) const {
  if (table_.empty()) return kNone;
  const std::size_t mask = table_.size() - 1;
  for (std::size_t i = FirstSlot(key);; i = (i + 1) & mask) {
    const std::uint32_t entry = table_[i];
    if (entry == 0 || chains_[entry - 1].key == key) {
      if (slot != nullptr) *slot = i;
      return entry == 0 ? kNone : entry - 1;
    }
  }
}

std::size_t CommentFile::FindHorse(std::string_view horseKey) const {
  return horseKey.size() > kHorseKeyBytes ? kNone : FindChain(Pack(horseKey));
}

void CommentFile::GrowTable() {
  // With 100 lines loaded the first call goes straight to 128 slots, and once 64 keys are chained
  // the next line makes it 256.
  std::size_t size = 16;
  while (size < 2 * (chains_.size() + 1) || size < lines_.size()) size *= 2;
  if (size <= table_.size()) return;
  table_.assign(size, 0);
  for (std::size_t c = 0; c < chains_.size(); ++c) {
    std::size_t slot = 0;
    FindChain(chains_[c].key, &slot);
    table_[slot] = static_cast<std::uint32_t>(c + 1);
  }
}

void CommentFile::Index(std::size_t position) {
  next_.push_back(kNone);
  const PackedKey key = Pack(View(position).substr(0, kHorseKeyBytes));
  // Growing has to come before FindChain: it moves the entries, and a slot found earlier could be
  // the wrong one.
  if (2 * (chains_.size() + 1) > table_.size()) GrowTable();
  std::size_t slot = 0;
  const std::size_t found = FindChain(key, &slot);
  if (found == kNone) {
    chains_.push_back({position, position, key});
    table_[slot] = static_cast<std::uint32_t>(chains_.size());
    return;
  }
  Chain& chain = chains_[found];
  // An emptied chain starts again at the new line; its tail still names a line taken out, and
  // linking from there would leave head at kNone.
  if (chain.head == kNone) {
    chain.head = position;
  } else {
    next_[chain.tail] = position;
  }
  chain.tail = position;
}

Bytes CommentFile::TakeComment(std::string_view horseKey) {
  Bytes comment;
  TakeComment(horseKey, comment);
  return comment;
}

void CommentFile::TakeComment(std::string_view horseKey, Bytes& comment) {
  const std::size_t found = FindHorse(horseKey);
  if (found == kNone || chains_[found].head == kNone) {
    // A chain without lines is a key whose lines were taken out before.
    if (found != kNone) tally_.exact = false;
    NoteTake(kNone, horseKey);
    tally_.pendingChain = found;
    comment = BlankComment();
    return;
  }
  Chain& chain = chains_[found];
  const std::size_t position = chain.head;
  chain.head = next_[position];
  if (chain.head != kNone) tally_.exact = false;  // a key with more than one line
  NoteTake(position, horseKey);
  tally_.pendingChain = found;
  present_[position] = false;
  if (position < checkpointLines_) taken_.push_back(position);
  const std::string_view line = View(position);
  takenBytes_ += line.size();
  constexpr std::size_t kWidth = kCommentWidth;
  constexpr std::size_t kFrom = kHorseKeyBytes + 1;
  if (line.size() == kFrom + kWidth && comment.size() == kWidth) {
    // Nearly every take: a whole line into the buffer of the comment before, a copy of a known
    // size with no call.
    std::memcpy(comment.data(), line.data() + kFrom, kWidth);
    return;
  }
  comment.assign(
      line.substr(std::min<std::size_t>(line.size(), kHorseKeyBytes + 1), kCommentWidth));
}

void CommentFile::NoteTake(std::size_t position, std::string_view horseKey) {
  Tally& tally = tally_;
  if (tally.pending || horseKey.size() != kHorseKeyBytes) tally.exact = false;
  tally.pending = true;
  tally.pendingLine = position;
  if (position != kNone) {
    if (position >= originals_) tally.exact = false;  // a line put in during this count
    ++tally.taken;
  } else if (!tally.emptied.empty() &&
             std::binary_search(tally.emptied.begin(), tally.emptied.end(), Pack(horseKey))) {
    tally.exact = false;
  }
}

void CommentFile::NotePut(std::string_view horseKey, char kindDigit, std::string_view comment,
                          bool blank) {
  Tally& tally = tally_;
  if (!tally.pending) {
    tally.exact = false;
    return;
  }
  tally.pending = false;
  if (tally.pendingLine == kNone) {
    if (!blank) ++tally.counts.added;
    return;
  }
  const std::string_view old = View(tally.pendingLine);
  const bool same = !blank && old.size() == horseKey.size() + 1 + comment.size() &&
                    Same(old.substr(0, horseKey.size()), horseKey) &&
                    old[horseKey.size()] == kindDigit &&
                    Same(old.substr(horseKey.size() + 1), comment);
  ++(same ? tally.counts.kept : tally.counts.changed);
}

std::optional<SaveCounts> CommentFile::Counts() const {
  if (!tally_.exact || tally_.pending) return std::nullopt;
  SaveCounts counts = tally_.counts;
  counts.kept += static_cast<int>(tally_.loaded - tally_.taken);
  return counts;
}

void CommentFile::PutComment(std::string_view horseKey, char kindDigit, std::string_view comment) {
  const bool blank = Same(comment, std::string_view(kBlanks.data(), kBlanks.size()));
  // The chain the comment was just taken from, when it was: the line goes on it without a lookup.
  const std::size_t chain = tally_.pending ? tally_.pendingChain : kNone;
  NotePut(horseKey, kindDigit, comment, blank);
  if (blank) return;
  const std::size_t position = lines_.size();
  const std::size_t size = horseKey.size() + 1 + comment.size();
  // An import puts back about as many lines as a file has: room for that many at the first, so
  // that the buffer does not grow by copying itself.
  const std::size_t end = added_.size() + size + 2;
  if (end > added_.capacity()) {
    added_.reserve(std::max(end, std::max(2 * added_.capacity(), text_.size() + text_.size() / 8)));
    broughtIn_ = added_.size();
  }
  if (end > broughtIn_) {
    // The next stretch of the room, brought in at once rather than a fault per page as the lines
    // reach it; a stretch at a time, and no further than the size of the file as read, where the
    // lines put back usually end, so that room the lines never reach stays address space.
    constexpr std::size_t kStretch = std::size_t{256} << 10;
    std::size_t ahead = added_.size() + kStretch;
    if (end <= text_.size()) ahead = std::min(ahead, text_.size());
    ahead = std::min(added_.capacity(), std::max(end, ahead));
    BringInForWriting(added_.data() + added_.size(), ahead - added_.size());
    broughtIn_ = ahead;
  }
  lines_.push_back({kAdded | added_.size(), size});
  if (horseKey.size() == kHorseKeyBytes && comment.size() == kCommentWidth) {
    // Nearly every line: its pieces copied at their fixed sizes straight into its place, within
    // the room reserved above. Not made in a local array first and appended: the copy's wide
    // loads from the array would wait for the narrower stores that made it, which the processor
    // cannot forward.
    constexpr std::size_t kLine = kHorseKeyBytes + 1 + kCommentWidth + 2;
    const std::size_t at = added_.size();
    added_.resize(at + kLine);
    char* const line = added_.data() + at;
    std::memcpy(line, horseKey.data(), kHorseKeyBytes);
    line[kHorseKeyBytes] = kindDigit;
    std::memcpy(line + kHorseKeyBytes + 1, comment.data(), kCommentWidth);
    line[kLine - 2] = '\r';
    line[kLine - 1] = '\n';
  } else {
    added_.append(horseKey).append(1, kindDigit).append(comment).append("\r\n");
  }
  present_.push_back(true);
  if (chain == kNone || horseKey.size() != kHorseKeyBytes || chains_[chain].key != Pack(horseKey)) {
    Index(position);
    return;
  }
  next_.push_back(kNone);
  Chain& taken = chains_[chain];
  if (taken.head == kNone) {
    taken.head = position;
  } else {
    next_[taken.tail] = position;
  }
  taken.tail = position;
}

Bytes CommentFile::ToBytes() const {
  std::size_t size = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (present_[i]) size += lines_[i].size + 2;
  }
  Bytes out;
  out.reserve(size);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (!present_[i]) continue;
    out += View(i);
    out += "\r\n";
  }
  return out;
}

// The lines put in lie in added_ in the order of the file, each with its CR LF: when they are all
// there and no line read is, they are the file.
Bytes CommentFile::TakeBytes() && {
  bool onlyPut = true;
  for (std::size_t i = 0; i < lines_.size() && onlyPut; ++i)
    onlyPut = present_[i] == ((lines_[i].offset & kAdded) != 0);
  Bytes bytes = onlyPut ? std::move(added_) : ToBytes();
  *this = CommentFile();
  return bytes;
}

// The tally keeps those keys, so that a later take of one is still known as a second take. A
// count with many of them is given up rather than carried from checkpoint to checkpoint.
void CommentFile::NoteEmptied() {
  constexpr std::size_t kMostEmptied = 4096;
  if (!tally_.exact) return;
  for (const Chain& chain : chains_) {
    if (chain.head == kNone) tally_.emptied.push_back(chain.key);
  }
  if (tally_.emptied.size() > kMostEmptied) {
    tally_.exact = false;
    tally_.emptied.clear();
  }
  std::sort(tally_.emptied.begin(), tally_.emptied.end());
}

void CommentFile::Checkpoint() {
  if (takenBytes_ > (text_.size() + added_.size()) / 2) {
    NoteEmptied();
    Compact();
  }
  checkpointLines_ = lines_.size();
  checkpointAdded_ = added_.size();
  taken_.clear();
  checkpointTally_ = tally_;
}

void CommentFile::RollBack() {
  for (const std::size_t position : taken_) present_[position] = true;
  lines_.resize(checkpointLines_);
  present_.resize(checkpointLines_);
  added_.resize(checkpointAdded_);
  tally_ = checkpointTally_;
  Compact();
}

}  // namespace orvane
