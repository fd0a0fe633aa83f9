#pragma once
// Synthetic input files of every kind and the comment files they meet, for the benchmarks.
// Everything is a pure function of the shape, so one seed always gives the same bytes.
#include <cstdint>
#include <map>
#include <string_view>

#include "input/prepare.h"
#include "text/bytes.h"

namespace orvane::bench {

// How much data and how it is laid out. A schedule of race days: each meeting (racecourse, year,
// meeting number) runs `days` days of `races` races with horsesMin..horsesMax runners each; every
// day three racecourses run. Records follow in date order, racecourse by racecourse within a day,
// as a year of daily files put end to end would.
struct Shape {
  long records = 10000;  // horse records (the odds file gets one record per race of them)
  std::uint64_t seed = 1;
  int races = 12;
  int horsesMin = 14;
  int horsesMax = 18;
  int days = 8;
  int coursesPerDay = 3;
  bool oneMeeting = false;  // every record in one meeting at one racecourse (days still change)
  long commentLines = -1;   // lines per existing comment file; -1: one per horse of the meeting
};

// Small deterministic generator (splitmix64), the same on every platform and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  int Uniform(int low, int high);  // low..high inclusive
  bool Chance(int percent);

 private:
  std::uint64_t state_;
};

// One race of the schedule: RaceKey (8 bytes) and its number of runners.
struct Race {
  Bytes key;
  int runners;
};

// The races whose horses make up shape.records records (the last race may be cut short).
std::vector<Race> Schedule(const Shape& shape);

// The records of one input kind. Odds: one record per race of the schedule.
Lines GenerateRecords(InputKind kind, const Shape& shape);

// The name the input file of a kind gets (prefix of the kind + six bytes + ".txt").
Bytes InputFileName(InputKind kind);

// The existing comment files of every meeting the schedule touches, as a previous import of
// another kind would have left them: path relative to the host folder ("MDATA/MD...DAT") ->
// contents. With commentLines >= 0 each file holds that many lines: the meeting's horses first,
// then lines of horses the input does not mention.
std::map<Bytes, Bytes> GenerateCommentFiles(const Shape& shape);

// "MD" or "MS" + key columns 3-5 + racecourse short name + ".DAT", written here on its own so
// that the generator does not lean on the code it measures.
Bytes CommentFileNameFor(bool result, std::string_view meetingKey);

}  // namespace orvane::bench
