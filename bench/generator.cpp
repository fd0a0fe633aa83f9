/*
 * Builds repeatable test data for the benchmark: importer and odds records, and the comment files
 * that go with them. Schedule turns a Shape into a list of races with their keys and runner
 * counts. GenerateRecords and GenerateCommentFiles each call it with the same Shape, so both get
 * the same races and the horse keys in the comment files match those in the input. After that,
 * each draws its contents from a separate Random whose seed is derived from the shape's. A change
 * to record contents therefore leaves the schedule and the comment files as they were.
 */
#include "bench/generator.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "text/cp932.h"

namespace orvane::bench {
namespace {

// Record lengths: the columns the importers read plus unread bytes around them, so that reading
// a file costs what a real one of this many records costs.
int RecordLength(InputKind kind) {
  switch (kind) {
    case InputKind::Horse: return 256;
    case InputKind::Information: return 120;
    case InputKind::Results: return 320;
    case InputKind::PreRace: return 64;
    case InputKind::Odds: return 955;
  }
  return 0;
}

// Columns count from 1, so column 11 starts at offset 10. The bytes are overwritten in place, and
// the record keeps its length only while the text ends within it.
void Put(Bytes& record, int column, std::string_view text) {
  record.replace(static_cast<std::size_t>(column - 1), text.size(), text);
}

// value right-aligned in width bytes.
Bytes Number(long value, int width) {
  char buffer[32];
  // The width is a minimum: a value with more digits comes out longer, and Put would then write it
  // over the columns that follow.
  std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
  return buffer;
}

// tenths as "ZZ9.9"-style text, right-aligned in width bytes.
Bytes Tenths(long tenths, int width) {
  char buffer[32];
  // The sign is kept apart because -5 / 10 is 0 in integer arithmetic, which would lose it. With
  // width 5, -5 becomes " -0.5" and 9999 becomes "999.9", which fills the field.
  const char* sign = tenths < 0 ? "-" : "";
  const long magnitude = tenths < 0 ? -tenths : tenths;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%s%ld.%ld", sign, magnitude / 10, magnitude % 10);
  std::snprintf(buffer, sizeof buffer, "%*s", width, digits);
  return buffer;
}

Bytes Digit(int value) { return Bytes(1, static_cast<char>('0' + value)); }

Bytes TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// Days 10 to 12 become a, b and c, so a day takes one column. The check in Schedule that days is
// at most 12 keeps the index inside the table.
char DayDigit(int day) { return "0123456789abc"[day]; }

// Katakana names and comment fragments, converted once.
const std::vector<Bytes>& Names() {
  // Converted on the first call and then shared. HorseName draws an index from 0 to 7, so its
  // range must change with the number of names.
  static const std::vector<Bytes> names = [] {
    std::vector<Bytes> out;
    for (const char* name : {"サクラヒカリ", "ミホノアオバ", "キタノカゼ", "トウカイスター",
                             "メジロハヤテ", "ナリタシンセイ", "ダイワフブキ", "エアグルーヴァ"}) {
      out.push_back(ToCp932(name));
    }
    return out;
  }();
  return names;
}

const std::vector<Bytes>& Fragments() {
  // Comment draws an index from 0 to 19, which must match the number of entries here.
  static const std::vector<Bytes> fragments = [] {
    std::vector<Bytes> out;
    for (const char* text : {"I 52.0", "逃",       "先",        "差",
                             "AA",     "B ",       "芝G3 ",     "ダ16A",
                             "◎",      "○",        "調 48.5",   "厩 51.2",
                             "速良",   "不良",     "前３Ｆ355", "メモ:叩き二走目",
                             "外枠",   "休み明け", "*",         "L 60.1"}) {
      out.push_back(ToCp932(text));
    }
    return out;
  }();
  return fragments;
}

// resize also cuts text longer than width, and could split a two-byte character. The callers pass
// text that already fits.
Bytes Padded(Bytes text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// 60 bytes of comment as an earlier import and the user would have left it.
Bytes Comment(Random& random) {
  Bytes comment;
  for (;;) {
    const auto& fragment = Fragments()[static_cast<std::size_t>(random.Uniform(0, 19))];
    // Stops at the first fragment that does not fit whole with its blank, so no two-byte character
    // is cut. With 45 bytes filled, a 15-byte fragment would need 61, so the loop ends and the
    // rest is padded with blanks.
    if (comment.size() + fragment.size() + 1 > 60) break;
    comment += fragment;
    comment += ' ';
  }
  return Padded(std::move(comment), 60);
}

Bytes HorseName(Random& random) {
  return Padded(Names()[static_cast<std::size_t>(random.Uniform(0, 7))], 36);
}

// A one-digit code: mostly within 1..last, now and then the blank code "0".
Bytes Code(Random& random, int last) {
  return Digit(random.Chance(5) ? 0 : random.Uniform(1, last));
}

// The order of the draws is part of the result: a draw added or moved changes each later value in
// the file for the same seed. Columns without a Put stay blank.
Bytes HorseRecord(Random& random, std::string_view horseKey) {
  Bytes r(static_cast<std::size_t>(RecordLength(InputKind::Horse)), ' ');
  Put(r, 1, horseKey);
  Put(r, 11, Number(random.Uniform(1000000, 2999999), 8));  // registration number
  Put(r, 19, HorseName(random));
  for (int column : {55, 60, 65, 85}) Put(r, column, Tenths(random.Uniform(-50, 850), 5));
  Put(r, 90, Code(random, 6));
  Put(r, 91, Code(random, 6));
  Put(r, 92, Code(random, 5));
  Put(r, 93, Number(random.Uniform(1, 52), 3));
  Put(r, 96, Tenths(random.Uniform(11, 9999), 5));
  Put(r, 101, Number(random.Uniform(1, 18), 2));
  Put(r, 103, Tenths(random.Uniform(10, 999), 5));
  Put(r, 108, Number(random.Uniform(1, 18), 2));
  // Ten fields of three bytes, columns 110 to 139, right up to the field at 140.
  for (int column = 110; column <= 137; column += 3)
    Put(r, column, Number(random.Uniform(0, 12), 3));
  Put(r, 140, Number(random.Uniform(0, 99999), 5));
  Put(r, 145, Tenths(random.Uniform(0, 999), 5));
  Put(r, 150, Tenths(random.Uniform(0, 999), 5));
  Put(r, 155, Code(random, 5));
  Put(r, 156, Code(random, 4));
  // This field has four bytes, so the range stops at 999: "99.9" fills it, and a larger value
  // would run into column 161.
  Put(r, 157, Tenths(random.Uniform(0, 999), 4));
  Put(r, 161, Number(random.Uniform(0, 120), 3));
  Put(r, 164, TwoDigits(random.Chance(5) ? 0 : random.Uniform(1, 12)));
  Put(r, 166, Code(random, 3));
  Put(r, 167, TwoDigits(random.Chance(5) ? 0 : random.Uniform(1, 62)));
  return r;
}

Bytes InformationRecord(Random& random, std::string_view horseKey) {
  Bytes r(static_cast<std::size_t>(RecordLength(InputKind::Information)), ' ');
  Put(r, 1, horseKey);
  Put(r, 11, Number(random.Uniform(1000000, 2999999), 8));
  Put(r, 19, HorseName(random));
  for (int column : {65, 70, 75}) Put(r, column, Tenths(random.Uniform(0, 999), 5));
  Put(r, 80, Number(random.Uniform(0, 120), 3));
  Put(r, 83, Tenths(random.Uniform(0, 999), 5));
  Put(r, 88, Bytes(1, "0ABCDE"[random.Uniform(0, 5)]));
  return r;
}

Bytes ResultsRecord(Random& random, std::string_view horseKey) {
  static constexpr int kTrackCodes[] = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
  Bytes r(static_cast<std::size_t>(RecordLength(InputKind::Results)), ' ');
  Put(r, 1, horseKey);
  Put(r, 11, Number(random.Uniform(1000000, 2999999), 8));
  Put(r, 19, HorseName(random));
  Put(r, 70, TwoDigits(kTrackCodes[random.Uniform(0, 11)]));
  // Eleven fields of three bytes, columns 183 to 215. The lowest value, -30, uses the full width.
  for (int column = 183; column <= 213; column += 3)
    Put(r, column, Number(random.Uniform(-30, 80), 3));
  Put(r, 216, Code(random, 5));
  Put(r, 217, Code(random, 5));
  Put(r, 218, TwoDigits(random.Chance(5) ? 0 : random.Uniform(1, 62)));
  Put(r, 220, Code(random, 6));
  Put(r, 221, Code(random, 6));
  Put(r, 222, Bytes(1, "HMS"[random.Uniform(0, 2)]));
  Put(r, 223, Bytes(1, "HMS"[random.Uniform(0, 2)]));
  for (int column = 224; column <= 239; column += 5)
    Put(r, column, Tenths(random.Uniform(-200, 600), 5));
  Put(r, 259, Number(random.Uniform(330, 390), 3));
  Put(r, 262, Number(random.Uniform(330, 400), 3));
  return r;
}

Bytes PreRaceRecord(Random& random, std::string_view horseKey) {
  Bytes r(static_cast<std::size_t>(RecordLength(InputKind::PreRace)), ' ');
  Put(r, 1, horseKey);
  Put(r, 11, Number(random.Uniform(1000000, 2999999), 8));
  for (int column : {26, 31, 36, 41}) Put(r, column, Tenths(random.Uniform(0, 999), 5));
  Put(r, 46, Digit(random.Chance(90) ? 0 : random.Uniform(1, 2)));
  return r;
}

// One record per race. Both single-horse tables and the pair table have room for 18 horses, and
// the places of horses that do not run stay blank.
Bytes OddsRecord(Random& random, const Race& race) {
  Bytes r(static_cast<std::size_t>(RecordLength(InputKind::Odds)), ' ');
  Put(r, 1, race.key);
  Put(r, 9, Number(race.runners, 2));
  for (int h = 0; h < race.runners && h < 18; ++h) {
    Put(r, 11 + 5 * h, Tenths(random.Uniform(11, 9999), 5));
    Put(r, 101 + 5 * h, Tenths(random.Uniform(10, 999), 5));
  }
  for (int x = 0; x < race.runners && x < 18; ++x) {
    for (int y = x + 1; y < race.runners && y < 18; ++y) {
      // Index of the pair in a list ordered by x, then y, always laid out for 18 horses whatever
      // the number of runners. Pair (0,1) gives 0, column 191; (1,2) gives 17, after the 17 pairs
      // of horse 0; (16,17) gives 152, column 951, whose five bytes end at 955, the record length.
      const int k = 17 * x + y - x * (x + 1) / 2 - 1;
      Put(r, 191 + 5 * k, Tenths(random.Uniform(15, 9999), 5));
    }
  }
  return r;
}

// The race key has eight bytes, so a horse key has ten and ends just before the registration
// number at column 11.
Bytes HorseKey(const Race& race, int horse) { return race.key + TwoDigits(horse); }

// The three racecourses of a meeting slot, distinct, from 01-10.
std::vector<int> Courses(Random& random, int count) {
  std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // A partial shuffle: step i swaps in an entry from position i onwards, so a chosen course cannot
  // come up again. The count must not exceed 10.
  for (int i = 0; i < count; ++i)
    std::swap(all[static_cast<std::size_t>(i)],
              all[static_cast<std::size_t>(random.Uniform(i, 9))]);
  all.resize(static_cast<std::size_t>(count));
  return all;
}

}  // namespace

// The SplitMix64 generator. The state only moves by a fixed odd step and the mixing is done on a
// copy, so a seed of zero works as well as another, and the unsigned overflow is well defined.
std::uint64_t Random::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Both ends are included, and low must not exceed high. The sequence is the same with every
// standard library, which std::uniform_int_distribution does not promise.
int Random::Uniform(int low, int high) {
  const auto span = static_cast<std::uint64_t>(high - low + 1);
  return low + static_cast<int>(Next() % span);
}

bool Random::Chance(int percent) { return Uniform(1, 100) <= percent; }

std::vector<Race> Schedule(const Shape& shape) {
  // These limits protect the fixed-width formats: days must fit DayDigit, races two digits,
  // runners the 18 places of an odds record, and courses the ten that Courses can pick from.
  if (shape.days < 1 || shape.days > 12 || shape.races < 1 || shape.races > 99 ||
      shape.horsesMin < 1 || shape.horsesMax > 18 || shape.horsesMin > shape.horsesMax ||
      shape.coursesPerDay < 1 || shape.coursesPerDay > 10) {
    throw std::invalid_argument("shape out of range");
  }
  Random random(shape.seed);
  std::vector<Race> races;
  long records = 0;
  for (int year = 0; records < shape.records; ++year) {
    for (int meeting = 1; meeting <= 5 && records < shape.records; ++meeting) {
      // A single meeting holds only its days times races times runners. Asking for more throws
      // here instead of starting a second meeting.
      if (shape.oneMeeting && (year > 0 || meeting > 1))
        throw std::invalid_argument("too many records for one meeting");
      // Drawn once per meeting, outside the day loop, so that all days of a meeting share their
      // courses and hence their comment files.
      const std::vector<int> courses =
          shape.oneMeeting ? std::vector<int>{5} : Courses(random, shape.coursesPerDay);
      for (int day = 1; day <= shape.days && records < shape.records; ++day) {
        for (const int course : courses) {
          for (int race = 1; race <= shape.races && records < shape.records; ++race) {
            // Course, year, meeting, day, race: course 5 in the first year, meeting 1, day 10,
            // race 3 gives "05261a03".
            const Bytes key = TwoDigits(course) + TwoDigits((26 + year) % 100) + Digit(meeting) +
                              Bytes(1, DayDigit(day)) + TwoDigits(race);
            // The last race is cut to what is left, even below horsesMin, so the runners add up to
            // exactly shape.records.
            const int runners = static_cast<int>(std::min<long>(
                random.Uniform(shape.horsesMin, shape.horsesMax), shape.records - records));
            races.push_back({key, runners});
            records += runners;
          }
        }
      }
    }
  }
  return races;
}

Lines GenerateRecords(InputKind kind, const Shape& shape) {
  const std::vector<Race> races = Schedule(shape);
  // Mixing in the kind gives each kind its own stream of values over the same races.
  Random random(shape.seed ^ (0x1000 + static_cast<std::uint64_t>(kind)));
  Lines lines;
  // For odds, shape.records still counts horses, while a line is written per race: 1600 horses at
  // 16 a race give 100 lines.
  if (kind == InputKind::Odds) {
    for (const Race& race : races) lines.push_back(OddsRecord(random, race));
    return lines;
  }
  lines.reserve(static_cast<std::size_t>(shape.records));
  for (const Race& race : races) {
    for (int horse = 1; horse <= race.runners; ++horse) {
      const Bytes key = HorseKey(race, horse);
      switch (kind) {
        case InputKind::Horse: lines.push_back(HorseRecord(random, key)); break;
        case InputKind::Information: lines.push_back(InformationRecord(random, key)); break;
        case InputKind::Results: lines.push_back(ResultsRecord(random, key)); break;
        case InputKind::PreRace: lines.push_back(PreRaceRecord(random, key)); break;
        case InputKind::Odds: break;
      }
    }
  }
  return lines;
}

Bytes InputFileName(InputKind kind) {
  switch (kind) {
    case InputKind::Odds: return "OZ261218.txt";
    case InputKind::Horse: return "KYA261218.txt";
    case InputKind::Information: return "JOA261218.txt";
    case InputKind::Results: return "SEA261218.txt";
    case InputKind::PreRace: return "TYB261218.txt";
  }
  return {};
}

// Only the first five columns of the key are read: "052611" gives MD261東.DAT, or MS261東.DAT for
// results. The first two must be digits, or std::stoi throws.
Bytes CommentFileNameFor(bool result, std::string_view meetingKey) {
  static const std::vector<Bytes> shortNames = [] {
    std::vector<Bytes> out;
    for (const char* name : {"札", "函", "福", "新", "東", "中", "名", "京", "阪", "小"})
      out.push_back(ToCp932(name));
    return out;
  }();
  const int course = std::stoi(Bytes(meetingKey.substr(0, 2)));
  const Bytes shortName =
      course >= 1 && course <= 10 ? shortNames[static_cast<std::size_t>(course - 1)] : Bytes();
  return Bytes(result ? "MS" : "MD") + Bytes(meetingKey.substr(2, 3)) + shortName + ".DAT";
}

std::map<Bytes, Bytes> GenerateCommentFiles(const Shape& shape) {
  // Horses of each comment file, in input order; a file serves all days of its meeting.
  std::map<Bytes, std::vector<Bytes>> horses;  // key columns 1-5 -> horse keys
  for (const Race& race : Schedule(shape)) {
    // The five columns are course, year and meeting. Day and race are left out, which gathers a
    // meeting's days into one list.
    auto& list = horses[race.key.substr(0, 5)];
    for (int horse = 1; horse <= race.runners; ++horse) list.push_back(HorseKey(race, horse));
  }
  Random random(shape.seed ^ 0xC0FFEE);
  std::map<Bytes, Bytes> files;
  for (auto& [meeting, keys] : horses) {
    // A negative commentLines keeps just the horses of the input. Otherwise each list is cut to
    // that many lines, or filled up to it.
    if (shape.commentLines >= 0) {
      keys.resize(std::min(keys.size(), static_cast<std::size_t>(shape.commentLines)));
      // Horses the input does not mention: race numbers its schedule never reaches.
      for (int race = 99; race > shape.races && static_cast<long>(keys.size()) < shape.commentLines;
           --race) {
        // Each unused race number adds up to 9 x 99 = 891 keys. Filling ends when these numbers
        // run out, even if the list is still short.
        for (int day = 1; day <= 9 && static_cast<long>(keys.size()) < shape.commentLines; ++day) {
          for (int horse = 1; horse <= 99 && static_cast<long>(keys.size()) < shape.commentLines;
               ++horse) {
            keys.push_back(meeting + Bytes(1, DayDigit(day)) + TwoDigits(race) + TwoDigits(horse));
          }
        }
      }
    }
    // Both files list the same horses in the same order, with different comments. The map is
    // walked in key order, so the random stream is used the same way on each run.
    for (const bool result : {false, true}) {
      Bytes contents;
      for (const Bytes& key : keys)
        contents += key + (result ? "1" : "0") + Comment(random) + "\r\n";
      files["MDATA/" + CommentFileNameFor(result, meeting + "1")] = std::move(contents);
    }
  }
  return files;
}

}  // namespace orvane::bench
