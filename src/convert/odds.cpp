#include "convert/odds.h"

#include <algorithm>

#include "text/cp932.h"
#include "text/error.h"
#include "text/integer.h"
#include "text/lines.h"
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

Bytes HorseOdds(std::string_view record, int block, int h) {
  return PadWithBlanks(Field(record, block + kOddsWidth * (h - 1), kOddsWidth), kFieldWidth);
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
  if (i == j) return Bytes(kNoOdds);
  const int x = std::min(i, j);
  const int y = std::max(i, j);
  const int k = 17 * x + y - x * (x + 1) / 2 - 1;
  const auto first = static_cast<std::size_t>(kPairBlock + kOddsWidth * k - 1);
  const std::string_view odds =
      first < record.size() ? record.substr(first, kOddsWidth) : std::string_view();
  if (odds == "     ") return Bytes(kNoOdds);
  Bytes field = "  ";
  field += odds;
  return field;
}

namespace {

void AppendOddsLine(Bytes& line, std::string_view record, int h, int n) {
  const Bytes hText = IntToText(h);
  const Bytes secondOdds = HorseOdds(record, kSecondBlock, h);
  const auto add = [&line](std::string_view field) {
    line += ',';
    line += field;
  };
  line += Columns(record, 1, 8);
  line += PadWithZeros(hText, 2);
  add(PadWithBlanks(Columns(record, 9, 10), 3));
  add(" 5");
  add("    ");
  add(PadWithBlanks(hText, 2));
  add(PadWithBlanks(IntToText(BracketNumber(h, n)), 2));
  add("                  ");
  add(HorseOdds(record, kFirstBlock, h));
  add(secondOdds);
  add(secondOdds);
  for (int j = 1; j <= kMaxRunners; ++j) add(PairField(record, h - 1, j - 1));
  for (int f = 0; f < kTrailingNoOdds; ++f) add(kNoOdds);
  add("0900");
}

int RunnerCount(std::string_view record) { return ParseInt(Columns(record, 9, 10)); }

}  // namespace

Bytes OddsLine(std::string_view record, int h, int n) {
  Bytes line;
  line.reserve(kFullLineBytes);
  AppendOddsLine(line, record, h, n);
  return line;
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
// is held on its own, and the buffer never grows by copying itself.
void ConvertOdds(const Lines& lines, const Bytes& chosenName, const Settings& settings) {
  const Bytes path = OddsFilePath(settings.hostFolder, chosenName);
  std::size_t size = 0;
  for (const Bytes& record : lines)
    size += static_cast<std::size_t>(std::max(RunnerCount(record), 0)) * (kFullLineBytes + 2);
  Bytes output;
  output.reserve(size);
  for (const Bytes& record : lines) {
    const int n = RunnerCount(record);
    for (int h = 1; h <= n; ++h) {
      AppendOddsLine(output, record, h, n);
      output += "\r\n";
    }
  }
  WriteFileBytes(path, output);
}

}  // namespace orvane
