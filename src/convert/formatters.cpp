#include "convert/formatters.h"

#include <algorithm>
#include <array>
#include <vector>

#include "text/cp932.h"
#include "text/integer.h"

namespace orvane {
namespace {

// Codes firstCode..lastCode select the entries firstEntry, firstEntry + 1, ... of one table.
struct CodeRange {
  int firstCode;
  int lastCode;
  TableId table;
  int firstEntry;
};

// Where a code's entry lies: its table and its first byte there (1-based).
struct CodeEntry {
  TableId table;
  int firstColumn;
};

// The parameters of one formatter.
struct CodeRule {
  std::vector<Bytes> blankCodes;
  int width;                      // bytes per entry
  std::vector<CodeRange> ranges;  // ascending and contiguous
  Bytes marker;                   // CP932
  // The entry of every code from 0 to the last one accepted, worked out once from the ranges, so
  // that a code costs one load: a code below the first accepted one falls on the first entry of
  // the first range.
  std::vector<CodeEntry> entries;
};

enum RuleId {
  kRunningStyle,
  kDistanceAptitude,
  kImprovement,
  kTrainingArrow,
  kStableRating,
  kHoof,
  kHeavyTrackAptitude,
  kRaceClass,
  kTrackCondition,
  kCoursePath,
  kBodyCondition,
  kDemeanour,
  kGearChange,
  kRuleCount
};

const std::vector<Bytes> kOneByteBlanks = {"0", " "};
const std::vector<Bytes> kTwoByteBlanks = {"00", "  "};

CodeRule Rule(const std::vector<Bytes>& blanks, int width, std::vector<CodeRange> ranges,
              const char* markerUtf8) {
  CodeRule rule{blanks, width, std::move(ranges), ToCp932(markerUtf8), {}};
  for (int n = 0; n <= rule.ranges.back().lastCode; ++n) {
    const CodeRange* range = &rule.ranges.front();
    for (const auto& r : rule.ranges) {
      if (n >= r.firstCode) range = &r;
    }
    const int entry = range->firstEntry + (n > range->firstCode ? n - range->firstCode : 0);
    rule.entries.push_back({range->table, (entry - 1) * width + 1});
  }
  return rule;
}

// A table whose N entries the codes 1 to N select.
CodeRule OneToN(const std::vector<Bytes>& blanks, TableId table, int width, int count,
                const char* markerUtf8) {
  return Rule(blanks, width, {{1, count, table, 1}}, markerUtf8);
}

std::array<CodeRule, kRuleCount> MakeRules() {
  return {
      OneToN(kOneByteBlanks, TableId::RunningStyle, 2, 6, "？"),
      OneToN(kOneByteBlanks, TableId::DistanceAptitude, 2, 6, "？"),
      OneToN(kOneByteBlanks, TableId::Improvement, 2, 5, "？"),
      OneToN(kOneByteBlanks, TableId::TrainingArrow, 2, 5, "？"),
      OneToN(kOneByteBlanks, TableId::StableRating, 2, 4, "？"),
      OneToN(kTwoByteBlanks, TableId::Hoof, 4, 12, "？？"),
      OneToN(kOneByteBlanks, TableId::HeavyTrackAptitude, 2, 3, "？"),
      Rule(kTwoByteBlanks, 5,
           {{1, 20, TableId::TurfClass, 1},
            {21, 40, TableId::DirtClass, 1},
            {41, 50, TableId::OtherClass, 1},
            {51, 62, TableId::JumpClass, 1}},
           "?????"),
      // Entry 3 x (tens - 1) + units + 1: each tens digit starts three entries further on, and
      // the units 3 to 9 run on into the entries after their group.
      Rule(kTwoByteBlanks, 4,
           {{10, 19, TableId::TrackCondition, 1},
            {20, 29, TableId::TrackCondition, 4},
            {30, 39, TableId::TrackCondition, 7},
            {40, 42, TableId::TrackCondition, 10}},
           "？？"),
      OneToN(kOneByteBlanks, TableId::CoursePath, 2, 5, "？"),
      OneToN(kOneByteBlanks, TableId::BodyCondition, 2, 6, "？"),
      OneToN(kOneByteBlanks, TableId::Demeanour, 4, 6, "？"),
      Rule({" "}, 1, {{0, 2, TableId::Gear, 1}}, "?"),
  };
}

// Built once; apart from that, a load, which the formatters ask for at every code.
const CodeRule& RuleOf(RuleId id) {
  static const std::array<CodeRule, kRuleCount> rules = MakeRules();
  return rules[id];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ParseInt, with a shortcut for the one or two digits that nearly every code is.
int CodeNumber(std::string_view code) {
  if (code.size() == 1 && IsDigit(code[0])) return code[0] - '0';
  if (code.size() == 2 && IsDigit(code[0]) && IsDigit(code[1]))
    return 10 * (code[0] - '0') + (code[1] - '0');
  return ParseInt(code);
}

// code == blank for codes of a byte or two, without a call to compare them.
bool IsBlankCode(std::string_view code, std::string_view blank) {
  if (code.size() != blank.size()) return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] != blank[i]) return false;
  }
  return true;
}

std::string_view FormatCode(RuleId id, const Settings& settings, std::string_view code) {
  const CodeRule& rule = RuleOf(id);
  for (const auto& blank : rule.blankCodes) {
    if (IsBlankCode(code, blank)) return rule.marker;
  }
  const int n = CodeNumber(code);
  if (n > rule.ranges.back().lastCode) return rule.marker;
  const CodeEntry& entry = rule.entries[static_cast<std::size_t>(std::max(n, 0))];
  return ColumnsView(settings.Table(entry.table), entry.firstColumn,
                     entry.firstColumn + rule.width - 1);
}

}  // namespace

std::string_view FormatRunningStyle(const Settings& settings, std::string_view code) {
  return FormatCode(kRunningStyle, settings, code);
}
std::string_view FormatDistanceAptitude(const Settings& settings, std::string_view code) {
  return FormatCode(kDistanceAptitude, settings, code);
}
std::string_view FormatImprovement(const Settings& settings, std::string_view code) {
  return FormatCode(kImprovement, settings, code);
}
std::string_view FormatTrainingArrow(const Settings& settings, std::string_view code) {
  return FormatCode(kTrainingArrow, settings, code);
}
std::string_view FormatStableRating(const Settings& settings, std::string_view code) {
  return FormatCode(kStableRating, settings, code);
}
std::string_view FormatHoof(const Settings& settings, std::string_view code) {
  return FormatCode(kHoof, settings, code);
}
std::string_view FormatHeavyTrackAptitude(const Settings& settings, std::string_view code) {
  return FormatCode(kHeavyTrackAptitude, settings, code);
}
std::string_view FormatRaceClass(const Settings& settings, std::string_view code) {
  return FormatCode(kRaceClass, settings, code);
}
std::string_view FormatTrackCondition(const Settings& settings, std::string_view code) {
  return FormatCode(kTrackCondition, settings, code);
}
std::string_view FormatCoursePath(const Settings& settings, std::string_view code) {
  return FormatCode(kCoursePath, settings, code);
}
std::string_view FormatBodyCondition(const Settings& settings, std::string_view code) {
  return FormatCode(kBodyCondition, settings, code);
}
std::string_view FormatDemeanour(const Settings& settings, std::string_view code) {
  return FormatCode(kDemeanour, settings, code);
}
std::string_view FormatGearChange(const Settings& settings, std::string_view code) {
  return FormatCode(kGearChange, settings, code);
}

std::string_view FormatLsRating(std::string_view code) {
  if (code == "0" || code == " ") return "?";
  return code;
}

}  // namespace orvane
