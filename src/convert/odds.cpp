#include "convert/odds.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "text/cp932.h"
#include "text/error.h"
#include "text/integer.h"
#include "text/messages.h"

namespace orvane {
namespace {

constexpr int kMaxRunners = 18;
constexpr int kFirstBlock = 11;
constexpr int kSecondBlock = 101;
constexpr int kPairBlock = 191;
constexpr int kOddsWidth = 5;
constexpr int kFieldWidth = 7;
constexpr std::string_view kNoOdds = "    0.0";
constexpr int kTrailingNoOdds = 8;
constexpr std::size_t kFullLineBytes = 284;

Bytes Repeat(char c, int count) { return Bytes(static_cast<std::size_t>(count), c); }

// What a record holds of `width` bytes from 1-based column `first`, as Field gives it.
std::string_view FieldView(std::string_view record, int first, int width) {
  const auto begin = static_cast<std::size_t>(first - 1);
  return begin < record.size() ? record.substr(begin, static_cast<std::size_t>(width))
                               : std::string_view();
}

// One line built in a fixed array: no field becomes a string of its own, and the pieces that
// every line has many of are copied with a size known when compiling, which needs no library
// call. Nothing is written past the array, though no line of the converter is longer than it.
class LineWriter {
 public:
  void Put(std::string_view piece) {
    piece = piece.substr(0, bytes_.size() - size_);
    if (piece.empty()) return;  // its data may be null, which memcpy does not take
    std::memcpy(bytes_.data() + size_, piece.data(), piece.size());
    size_ += piece.size();
  }
  template <std::size_t N>
  void PutFixed(const char* from) {
    if (bytes_.size() - size_ < N) return;
    std::memcpy(bytes_.data() + size_, from, N);
    size_ += N;
  }
  void Fill(char c, std::size_t count) {
    count = std::min(count, bytes_.size() - size_);
    std::memset(bytes_.data() + size_, c, count);
    size_ += count;
  }
  // PadWithBlanks, for a width above 0.
  void Padded(std::string_view text, std::size_t width) {
    if (text.size() > width) return;
    Fill(' ', width - text.size());
    Put(text);
  }
  void Comma() { PutFixed<1>(","); }
  void NoOdds() { PutFixed<kNoOdds.size()>(kNoOdds.data()); }
  std::string_view View() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, kFullLineBytes> bytes_;
  std::size_t size_ = 0;
};

// Five bytes of odds from a record, as Field gives them, padded with blanks in front to seven.
void PutOdds(LineWriter& line, std::string_view record, std::size_t begin) {
  if (begin + kOddsWidth <= record.size()) {
    line.PutFixed<2>("  ");
    line.PutFixed<kOddsWidth>(record.data() + begin);
  } else {
    line.Padded(begin < record.size() ? record.substr(begin) : std::string_view(), kFieldWidth);
  }
}

void PutHorseOdds(LineWriter& line, std::string_view record, int block, int h) {
  PutOdds(line, record, static_cast<std::size_t>(block - 1 + kOddsWidth * (h - 1)));
}

void PutPairField(LineWriter& line, std::string_view record, int i, int j) {
  if (i == j) return line.NoOdds();
  const int x = std::min(i, j);
  const int y = std::max(i, j);
  const int k = 17 * x + y - x * (x + 1) / 2 - 1;
  const auto first = static_cast<std::size_t>(kPairBlock + kOddsWidth * k - 1);
  if (first < record.size() && record.substr(first, kOddsWidth) == "     ") return line.NoOdds();
  if (first + kOddsWidth <= record.size()) return PutOdds(line, record, first);
  // A record that ends within the field: what it holds of it, after two blanks.
  line.PutFixed<2>("  ");
  line.Put(first < record.size() ? record.substr(first) : std::string_view());
}

// Only a folder separator standing as a character of its own moves the file elsewhere; a 0x5C
// that is the second byte of a double-byte character does not.
bool IsSafeNamePart(const Bytes& part) {
  for (const unsigned char b : part) {
    if (b < 0x20 || b == 0x7F) return false;
  }
  return NamePart(part) == part;
}

}  // namespace

Bytes PadWithZeros(std::string_view text, int width) {
  if (!TryParseInt(text)) return {};
  Bytes padded = PadWithBlanks(text, width);
  for (std::size_t i = 0; i + text.size() < padded.size(); ++i) padded[i] = '0';
  return padded;
}

Bytes PadWithBlanks(std::string_view text, int width) {
  if (width <= 0 || text.size() > static_cast<std::size_t>(width)) return {};
  return Repeat(' ', width - static_cast<int>(text.size())) + Bytes(text);
}

int BracketNumber(int h, int n) {
  if (n <= 8) return h;
  if (n <= 16) {
    const int k = 16 - n;
    return h <= k ? h : k + 1 + (h - k - 1) / 2;
  }
  if (h <= 14) return (h + 1) / 2;
  if (h >= 16) return 8;
  if (n == 17) return 8;
  return n == 18 ? 7 : 0;
}

Bytes PairField(std::string_view record, int i, int j) {
  LineWriter line;
  PutPairField(line, record, i, j);
  return Bytes(line.View());
}

namespace {

void PutOddsLine(LineWriter& line, std::string_view record, int h, int n) {
  char digits[12];
  const auto number = [&digits](int value) {
    return std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  const std::string_view hText = number(h);
  line.Put(FieldView(record, 1, 8));
  if (hText.size() <= 2) {  // PadWithZeros(hText, 2)
    line.Fill('0', 2 - hText.size());
    line.Put(hText);
  }
  line.Comma();
  line.Padded(FieldView(record, 9, 2), 3);
  line.Put(", 5,    ,");
  line.Padded(hText, 2);
  line.Comma();
  line.Padded(number(BracketNumber(h, n)), 2);
  line.Put(",                  ,");
  PutHorseOdds(line, record, kFirstBlock, h);
  for (int copy = 0; copy < 2; ++copy) {
    line.Comma();
    PutHorseOdds(line, record, kSecondBlock, h);
  }
  for (int j = 1; j <= kMaxRunners; ++j) {
    line.Comma();
    PutPairField(line, record, h - 1, j - 1);
  }
  for (int f = 0; f < kTrailingNoOdds; ++f) {
    line.Comma();
    line.NoOdds();
  }
  line.Put(",0900");
}

int RunnerCount(std::string_view record) { return ParseInt(Columns(record, 9, 10)); }

}  // namespace

Bytes OddsLine(std::string_view record, int h, int n) {
  LineWriter line;
  PutOddsLine(line, record, h, n);
  return Bytes(line.View());
}

Lines OddsLines(std::string_view record) {
  const int n = RunnerCount(record);
  Lines lines;
  for (int h = 1; h <= n; ++h) lines.push_back(OddsLine(record, h, n));
  return lines;
}

Bytes OddsFilePath(const Bytes& hostFolder, const Bytes& chosenName) {
  const Bytes part = Columns(chosenName, 3, 8);
  if (!IsSafeNamePart(part)) throw Error(msg::Format(msg::UnsafeOddsName(), chosenName));
  return hostFolder + "HDATA" + kPathSeparator + "OD" + part + ".CSV";
}

namespace {

// A record that holds every field (the last pair ends at byte 955) and 1 to 18 runners gives lines
// of one shape: 284 bytes in which only the fields of the record and the horse change. Such a
// line is the template with those fields patched in at their fixed places, which is what
// PutOddsLine builds piece by piece.
constexpr std::size_t kFullRecordBytes = kPairBlock - 1 + kOddsWidth * 153;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kRecordKeyAt = 0;  // columns 1-8, then the horse's two digits
constexpr std::size_t kRunnersAt = 12;   // columns 9-10, after one blank
constexpr std::size_t kHorseAt = 23;
constexpr std::size_t kBracketAt = 26;
constexpr std::size_t kFirstOddsAt = 48;
constexpr std::size_t kSecondOddsAt[] = {56, 64};
constexpr std::size_t kPairsAt = 72;  // then every 8 bytes

constexpr std::array<char, kFullLineBytes + kLineEnd.size()> LineTemplate() {
  std::array<char, kFullLineBytes + kLineEnd.size()> line{};
  std::size_t at = 0;
  const auto put = [&](std::string_view piece) {
    for (const char c : piece) line[at++] = c;
  };
  for (const std::string_view piece :
       {"0000000000,", "   ", ", 5,    ,", "  ", ",", "  ", ",                  ,"})
    put(piece);
  put("    0.0");
  for (int f = 0; f < 2 + kMaxRunners + kTrailingNoOdds; ++f) put(",    0.0");
  put(",0900");
  put(kLineEnd);
  return line;
}
constexpr auto kLineTemplate = LineTemplate();
static_assert(kFirstOddsAt + kFieldWidth + 1 == kSecondOddsAt[0] &&
              kPairsAt - 1 + 8 * (kMaxRunners + kTrailingNoOdds) + 5 == kFullLineBytes);

// Where in a record the odds of horses x and y (0-based, x != y) lie: the pair block holds each
// pair once, 1-2, 1-3, ..., 17-18, five bytes each.
constexpr auto kPairOffsets = [] {
  std::array<std::array<std::uint16_t, kMaxRunners>, kMaxRunners> offsets{};
  for (int x = 0; x < kMaxRunners; ++x) {
    for (int y = 0; y < kMaxRunners; ++y) {
      const int low = std::min(x, y);
      const int high = std::max(x, y);
      const int k = 17 * low + high - low * (low + 1) / 2 - 1;
      offsets[x][y] = static_cast<std::uint16_t>(x == y ? 0 : kPairBlock - 1 + kOddsWidth * k);
    }
  }
  return offsets;
}();

bool IsFullRecord(std::string_view record, int n) {
  return record.size() >= kFullRecordBytes && n >= 1 && n <= kMaxRunners;
}

// Two bytes of a number of at most two digits, blank in front (Padded(text, 2)).
void PatchNumber(char* at, int value) {
  at[0] = value >= 10 ? static_cast<char>('0' + value / 10) : ' ';
  at[1] = static_cast<char>('0' + value % 10);
}

// Seven bytes: two blanks and five bytes of odds (PutOdds on a record that holds them).
void PatchOdds(char* at, const char* odds) { std::memcpy(at + 2, odds, kOddsWidth); }

// The lines of a full record, appended to output: the template for every horse, then its fields.
void AppendFullRecord(Bytes& output, std::string_view record, int n) {
  const char* bytes = record.data();
  for (int h = 1; h <= n; ++h) {
    output.append(kLineTemplate.data(), kLineTemplate.size());
    char* line = output.data() + output.size() - kLineTemplate.size();
    std::memcpy(line + kRecordKeyAt, bytes, 8);
    line[8] = static_cast<char>('0' + h / 10);
    line[9] = static_cast<char>('0' + h % 10);
    std::memcpy(line + kRunnersAt, bytes + 8, 2);
    PatchNumber(line + kHorseAt, h);
    PatchNumber(line + kBracketAt, BracketNumber(h, n));
    const auto horse = static_cast<std::size_t>(kOddsWidth * (h - 1));
    line[kFirstOddsAt] = line[kFirstOddsAt + 1] = ' ';
    PatchOdds(line + kFirstOddsAt, bytes + kFirstBlock - 1 + horse);
    for (const std::size_t at : kSecondOddsAt) {
      line[at] = line[at + 1] = ' ';
      PatchOdds(line + at, bytes + kSecondBlock - 1 + horse);
    }
    const auto x = static_cast<std::size_t>(h - 1);
    for (std::size_t y = 0; y < kMaxRunners; ++y) {
      if (y == x) continue;  // the horse with itself: no odds, as in the template
      const char* odds = bytes + kPairOffsets[x][y];
      if (std::memcmp(odds, "     ", kOddsWidth) == 0) continue;  // left blank: no odds
      char* field = line + kPairsAt + 8 * y;
      field[0] = field[1] = field[2] = field[3] = ' ';
      PatchOdds(field, odds);
    }
  }
}

// Whether the lines' keys (their first 10 bytes, or the whole of a shorter line) are all
// different: then, against no file, every line is a horse added. The lines of full records have
// their record's first 8 bytes and the horse's two digits, so for them it is enough that no full
// record's first 8 bytes come twice, which is checked once at the end on one word per record. The
// lines of other records (rare) are checked as they come, by order: each key after the one before.
class DistinctKeys {
 public:
  void FullRecord(std::string_view record) {
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word = word << 8 | static_cast<unsigned char>(record[i]);
    records_.push_back(word);
  }
  void OtherLine(std::string_view line) {
    const std::string_view key = line.substr(0, kKeyBytes);
    if (others_ && key <= std::string_view(last_.data(), size_)) ordered_ = false;
    std::memcpy(last_.data(), key.data(), key.size());
    size_ = key.size();
    others_ = true;
  }
  bool AllDistinct() {
    if (others_) return ordered_ && records_.empty();
    std::sort(records_.begin(), records_.end());
    return std::adjacent_find(records_.begin(), records_.end()) == records_.end();
  }

 private:
  static constexpr std::size_t kKeyBytes = 10;
  std::vector<std::uint64_t> records_;
  std::array<char, kKeyBytes> last_{};
  std::size_t size_ = 0;
  bool others_ = false;
  bool ordered_ = true;
};

}  // namespace

namespace {

// The lines of the records, made into blocks of about kBlock bytes that go to put one by one:
// a block is reserved once and never grows by copying itself.
constexpr std::size_t kBlock = std::size_t{1} << 20;

void WriteOddsLines(std::span<const std::string_view> records, const BlockSink& put) {
  Bytes block;
  block.reserve(kBlock);
  for (const std::string_view record : records) {
    const int n = RunnerCount(record);
    if (block.size() + static_cast<std::size_t>(std::max(n, 0)) * kLineTemplate.size() > kBlock &&
        !block.empty()) {
      put(block);
      block.clear();
    }
    if (IsFullRecord(record, n)) {
      AppendFullRecord(block, record, n);
      continue;
    }
    for (int h = 1; h <= n; ++h) {
      LineWriter line;
      PutOddsLine(line, record, h, n);
      block += line.View();
      block += kLineEnd;
    }
  }
  if (!block.empty()) put(block);
}

}  // namespace

// Every record is checked first (its runner count, which is all that can fail), and the keys of
// the lines noted, so that the figures of a new file need no look at it; the lines are made only
// when the store writes the file, straight into it in blocks, so that the 5 times larger output
// is never held whole.
namespace {

// ConvertOdds, with what the store's writer keeps alive for the records (null: nothing).
RunEnd Convert(std::span<const std::string_view> records, std::shared_ptr<const void> keep,
               const Bytes& chosenName, const Settings& settings, CommentStore& store,
               const RunControl& control) {
  const Bytes path = OddsFilePath(settings.hostFolder, chosenName);
  DistinctKeys keys;
  int made = 0;
  control.Report(0, records.size());
  for (std::size_t done = 0; done < records.size(); ++done) {
    if (done > 0 && control.StopRequested()) return RunEnd::Cancelled;
    const std::string_view record = records[done];
    const int n = RunnerCount(record);
    if (IsFullRecord(record, n)) {
      keys.FullRecord(record);
    } else {
      for (int h = 1; h <= n; ++h) {
        LineWriter line;
        PutOddsLine(line, record, h, n);
        keys.OtherLine(line.View());
      }
    }
    made += std::max(n, 0);
    control.Report(done + 1, records.size());
  }
  std::optional<SaveCounts> counts;
  if (keys.AllDistinct()) counts = SaveCounts{0, made, 0};
  store.SaveStreamed(
      path,
      [records, keep = std::move(keep)](const BlockSink& put) { WriteOddsLines(records, put); },
      counts);
  return RunEnd::Finished;
}

}  // namespace

RunEnd ConvertOdds(std::span<const std::string_view> records, const Bytes& chosenName,
                   const Settings& settings, CommentStore& store, const RunControl& control) {
  return Convert(records, nullptr, chosenName, settings, store, control);
}

RunEnd ConvertOdds(const Lines& lines, const Bytes& chosenName, const Settings& settings,
                   CommentStore& store, const RunControl& control) {
  const auto views =
      std::make_shared<const std::vector<std::string_view>>(lines.begin(), lines.end());
  return Convert(*views, views, chosenName, settings, store, control);
}

}  // namespace orvane
