#include "convert/import.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "convert/comment_file.h"
#include "convert/placement.h"
#include "text/error.h"
#include "text/messages.h"

namespace orvane {
namespace {

constexpr CommentKind kKinds[] = {CommentKind::Prediction, CommentKind::Result};
constexpr char kKindDigits[] = {'0', '1'};

// The comment files of one meeting, prediction first.
struct Meeting {
  Bytes key;
  Bytes paths[2];
  CommentFile files[2];
};

// How many meetings left are kept unsaved (Meetings).
constexpr std::size_t kKeptMeetings = 4;

Error UnsafeMeetingKeyError(std::string_view meetingKey) {
  Bytes shown;
  for (const char c : Columns(meetingKey, 3, 5)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return Error(msg::Format(msg::UnsafeMeetingKey(), shown));
}

// The meeting being processed and the meetings left that are not saved yet.
//
// A day's records go racecourse by racecourse and the next day comes back to the same files, so a
// run goes round a few meetings at a time. The last few meetings left are kept as they were left:
// coming back to one takes its files as they are instead of loading, splitting and indexing again
// the bytes it would have saved, and a meeting is saved only when it drops out of the kept ones or
// the run ends, so that no visit joins and saves files that a later visit saves again. The saves
// come in the order of the meetings' last leaves, each with the files as last left, which is
// what a store ends with after saves at every leave, and in the order of its last saves.
class Meetings {
 public:
  Meetings(const Settings& settings, CommentStore& store) : settings_(settings), store_(store) {}

  Meeting& Current() { return current_; }

  // Makes the meeting of the key the current one: a kept one, or else its files loaded.
  void Enter(Bytes key);
  // The current meeting joins the kept ones; beyond kKeptMeetings, the one left longest ago is
  // saved.
  void Leave();
  // Saves every kept meeting, in the order they were left.
  void SaveKept();
  // SaveKept after an Error: when the current meeting came from the kept ones, its last leave is
  // not saved yet, so it is saved as it was then, in its place; nothing done in it since is.
  void SaveKeptAfterError();

 private:
  static constexpr std::size_t kNotKept = static_cast<std::size_t>(-1);

  void Save(Meeting& meeting);

  const Settings& settings_;
  CommentStore& store_;
  Meeting current_;
  std::deque<Meeting> kept_;  // the meeting left last at the back
  // Where the current meeting stood among the kept ones, when it came from there.
  std::size_t keptAt_ = kNotKept;
};

void Meetings::Enter(Bytes key) {
  if (!IsSafeMeetingKey(key)) throw UnsafeMeetingKeyError(key);
  Bytes paths[2];
  for (int k = 0; k < 2; ++k) paths[k] = CommentFilePath(settings_.hostFolder, kKinds[k], key);
  const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Meeting& left) {
    return left.paths[0] == paths[0] && left.paths[1] == paths[1];
  });
  if (found != kept_.end()) {
    keptAt_ = static_cast<std::size_t>(found - kept_.begin());
    current_ = std::move(*found);
    kept_.erase(found);
    for (CommentFile& file : current_.files) file.Checkpoint();
  } else {
    for (int k = 0; k < 2; ++k) {
      auto contents = store_.LoadBytes(paths[k]);
      current_.files[k] = contents ? CommentFile::FromBytes(std::move(*contents)) : CommentFile();
      current_.paths[k] = std::move(paths[k]);
    }
  }
  current_.key = std::move(key);
}

void Meetings::Leave() {
  keptAt_ = kNotKept;
  kept_.push_back(std::move(current_));
  current_ = Meeting();
  if (kept_.size() > kKeptMeetings) {
    Meeting oldest = std::move(kept_.front());
    kept_.pop_front();
    Save(oldest);
  }
}

void Meetings::SaveKept() {
  while (!kept_.empty()) {
    Meeting oldest = std::move(kept_.front());
    kept_.pop_front();
    Save(oldest);
  }
}

void Meetings::SaveKeptAfterError() {
  if (keptAt_ != kNotKept) {
    for (CommentFile& file : current_.files) file.RollBack();
    kept_.insert(kept_.begin() + static_cast<std::ptrdiff_t>(keptAt_), std::move(current_));
    current_ = Meeting();
    keptAt_ = kNotKept;
  }
  SaveKept();
}

// With the file's figures when it counted them, so that nobody compares the files again. The file
// becomes bytes of their own (its buffer of lines put in, when they are all its lines) and is
// dropped at once: streaming it from its lines when the store writes it would keep every meeting's
// buffers, with the bytes of the lines taken out, until the commit (a peak of 742 MB against
// 460 MB for the horse data of 10^6 records).
void Meetings::Save(Meeting& meeting) {
  for (int k = 0; k < 2; ++k) {
    CommentFile file = std::move(meeting.files[k]);
    if (const auto counts = file.Counts()) {
      store_.SaveCountedBytes(meeting.paths[k], std::move(file).TakeBytes(), *counts);
    } else {
      store_.SaveBytes(meeting.paths[k], std::move(file).TakeBytes());
    }
  }
}

// The values a formatter gives for the codes of a field of one or two bytes, worked out at the
// first record with each code and looked up for the others: a formatter's value depends on the
// code and the settings alone, and the settings do not change during a run. A code that the
// formatter refuses is never noted, so that it throws at every record, as it did at the first.
class CodeValues {
 public:
  static constexpr int kMaxWidth = 2;

  CodeValues(const Settings& settings, Formatter format, int width)
      : settings_(settings),
        format_(format),
        width_(static_cast<std::size_t>(width)),
        values_(new Value[std::size_t{1} << (8 * width)]),
        known_(std::size_t{1} << (8 * width), 0) {}

  // The formatter's value for the code; a code shorter than the field (the record ended early)
  // goes to the formatter every time.
  std::string_view Of(std::string_view code) {
    if (code.size() != width_) return format_(settings_, code);
    std::size_t index = static_cast<unsigned char>(code[0]);
    if (width_ == 2) index |= std::size_t{static_cast<unsigned char>(code[1])} << 8;
    Value& value = values_[index];
    if (!known_[index]) {
      const std::string_view formatted = format_(settings_, code);
      value = {formatted.data(), formatted.size()};
      known_[index] = 1;
    }
    return {value.data, value.size};
  }

 private:
  const Settings& settings_;
  Formatter format_;
  std::size_t width_;
  // Not filled first: only the entries of known codes are ever read.
  struct Value {
    const char* data;
    std::size_t size;
  };
  std::unique_ptr<Value[]> values_;
  std::vector<std::uint8_t> known_;  // bytes, not bits: a lookup is one load
};

// a == b for meeting keys, with no call of memcmp for a key of its full size: the loop compares
// every record's key with the current one.
bool SameMeetingKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() != kMeetingKeyBytes) return a == b;
  std::uint32_t a4 = 0;
  std::uint32_t b4 = 0;
  std::uint16_t a2 = 0;
  std::uint16_t b2 = 0;
  std::memcpy(&a4, a.data(), 4);
  std::memcpy(&b4, b.data(), 4);
  std::memcpy(&a2, a.data() + 4, 2);
  std::memcpy(&b2, b.data() + 4, 2);
  return a4 == b4 && a2 == b2;
}

// One row of the field table as the record loop runs it.
struct Step {
  FieldRow row;
  std::array<const ItemLayout*, 2> layouts;
  CodeValues* values;  // for a formatted field of one or two bytes
};

// The reports of a run's progress: the first, then one whenever the percentage of the records done
// changes, the last included, instead of one per record through the caller's functions, which show
// no finer step. Before an Error the records done so far are reported, so that the caller knows
// the record that failed.
class Progress {
 public:
  Progress(const RunControl& control, std::size_t total) : control_(control), total_(total) {
    Report(0);
  }
  void Done(std::size_t done) {
    if (done >= next_) Report(done);
  }
  void BeforeError(std::size_t done) {
    if (done != reported_) Report(done);
  }

 private:
  void Report(std::size_t done) {
    control_.Report(done, total_);
    reported_ = done;
    if (total_ == 0) return;
    // The first count of records past the next percentage.
    const std::size_t percent = done * 100 / total_;
    next_ = ((percent + 1) * total_ + 99) / 100;
  }

  const RunControl& control_;
  std::size_t total_;
  std::size_t reported_ = 0;
  std::size_t next_ = 0;
};

}  // namespace

std::vector<std::string_view> ViewsOf(const Lines& lines) {
  return std::vector<std::string_view>(lines.begin(), lines.end());
}

RunEnd ImportComments(const Lines& records, const Settings& settings,
                      std::span<const FieldRow> fields, CommentStore& store,
                      const RunControl& control) {
  return ImportComments(Records(ViewsOf(records)), settings, fields, store, control);
}

RunEnd ImportComments(Records records, const Settings& settings, std::span<const FieldRow> fields,
                      CommentStore& store, const RunControl& control) {
  Meetings meetings(settings, store);
  Bytes comments[2];  // the horse's comments, their buffers used again for every record
  // The rows that do anything: those with a formatter, whose value is computed also when no layout
  // is on (a code that a formatter refuses stops the import), and those with a layout on; a row
  // without either is left out. Each row's layouts in the two comments, those that are on.
  std::vector<Step> steps;
  steps.reserve(fields.size());
  for (const FieldRow& row : fields) {
    Step step{row, {}, nullptr};
    for (int k = 0; k < 2; ++k) {
      const ItemLayout& layout = settings.Layout(row.item, kKinds[k]);
      step.layouts[static_cast<std::size_t>(k)] = layout.enabled ? &layout : nullptr;
    }
    if (!row.format && !step.layouts[0] && !step.layouts[1]) continue;
    steps.push_back(step);
  }
  std::vector<CodeValues> caches;
  caches.reserve(steps.size());
  for (Step& step : steps) {
    if (step.row.format && step.row.width >= 1 && step.row.width <= CodeValues::kMaxWidth) {
      caches.emplace_back(settings, step.row.format, step.row.width);
      step.values = &caches.back();
    }
  }
  Progress progress(control, records.size());
  std::size_t done = 0;
  try {
    for (; done < records.size(); ++done) {
      const std::string_view record = records[done];
      const std::string_view key = ColumnsView(record, 1, kMeetingKeyBytes);
      if (!SameMeetingKey(key, meetings.Current().key)) {
        if (!meetings.Current().key.empty()) {
          meetings.Leave();
          if (control.StopRequested()) {
            meetings.SaveKept();
            return RunEnd::Cancelled;
          }
        }
        meetings.Enter(Bytes(key));
      }
      Meeting& meeting = meetings.Current();
      const std::string_view horse = ColumnsView(record, 1, kHorseKeyBytes);
      // The next record's lookups, started now: most records are of the same meeting as the one
      // before.
      if (done + 1 < records.size()) {
        const std::string_view next = records[done + 1];
        if (SameMeetingKey(ColumnsView(next, 1, kMeetingKeyBytes), key)) {
          const std::string_view nextHorse = ColumnsView(next, 1, kHorseKeyBytes);
          for (const CommentFile& file : meeting.files) file.Prefetch(nextHorse);
        }
      }
      for (int k = 0; k < 2; ++k) meeting.files[k].TakeComment(horse, comments[k]);
      for (const Step& step : steps) {
        const FieldRow& row = step.row;
        const std::string_view field = Field(record, row.firstColumn, row.width);
        const std::string_view itemValue = step.values  ? step.values->Of(field)
                                           : row.format ? row.format(settings, field)
                                                        : field;
        if (step.layouts[0]) PlaceItem(comments[0], *step.layouts[0], itemValue);
        if (step.layouts[1]) PlaceItem(comments[1], *step.layouts[1], itemValue);
      }
      for (int k = 0; k < 2; ++k) meeting.files[k].PutComment(horse, kKindDigits[k], comments[k]);
      progress.Done(done + 1);
    }
    if (!meetings.Current().key.empty()) meetings.Leave();
    meetings.SaveKept();
  } catch (const Error&) {
    progress.BeforeError(done);
    meetings.SaveKeptAfterError();
    throw;
  }
  return RunEnd::Finished;
}

}  // namespace orvane
