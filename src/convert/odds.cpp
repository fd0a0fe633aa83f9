#include "convert/odds.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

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

// The lines go straight into the one buffer that is written, reserved in full beforehand: no line
// is held on its own, and the buffer never grows by copying itself. The reservation only reads
// the runner counts; a record without one fails when its turn comes, as before.
RunEnd ConvertOdds(const Lines& lines, const Bytes& chosenName, const Settings& settings,
                   CommentStore& store, const RunControl& control) {
  const Bytes path = OddsFilePath(settings.hostFolder, chosenName);
  std::size_t size = 0;
  for (const Bytes& record : lines) {
    const auto n = TryParseInt(Columns(record, 9, 10));
    size += static_cast<std::size_t>(std::max(n.value_or(0), 0)) * (kFullLineBytes + 2);
  }
  Bytes output;
  output.reserve(size);
  control.Report(0, lines.size());
  for (std::size_t done = 0; done < lines.size(); ++done) {
    if (done > 0 && control.StopRequested()) return RunEnd::Cancelled;
    const Bytes& record = lines[done];
    const int n = RunnerCount(record);
    for (int h = 1; h <= n; ++h) {
      LineWriter line;
      PutOddsLine(line, record, h, n);
      output += line.View();
      output += "\r\n";
    }
    control.Report(done + 1, lines.size());
  }
  store.SaveBytes(path, std::move(output));
  return RunEnd::Finished;
}

}  // namespace orvane
