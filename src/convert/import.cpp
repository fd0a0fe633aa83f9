#include "convert/import.h"

#include <algorithm>
#include <cstdio>
#include <deque>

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

// How many meetings left are kept as they were saved. A day's records go racecourse by
// racecourse and the next day comes back to the same files, so a run goes round a few meetings
// at a time; coming back to one kept here takes its files as they are instead of loading, splitting
// and indexing again the bytes just saved, which give the very same lines. Only these few are
// kept: the store holds every file saved anyway.
constexpr std::size_t kKeptMeetings = 4;
using KeptMeetings = std::deque<Meeting>;  // the meeting left last at the back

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

// Saves the meeting's files and keeps it among the meetings left.
void Leave(Meeting& meeting, KeptMeetings& kept, CommentStore& store) {
  for (int k = 0; k < 2; ++k) store.SaveBytes(meeting.paths[k], meeting.files[k].ToBytes());
  kept.push_back(std::move(meeting));
  if (kept.size() > kKeptMeetings) kept.pop_front();
}

void Enter(Meeting& meeting, Bytes key, const Settings& settings, KeptMeetings& kept,
           CommentStore& store) {
  if (!IsSafeMeetingKey(key)) throw UnsafeMeetingKeyError(key);
  Bytes paths[2];
  for (int k = 0; k < 2; ++k) paths[k] = CommentFilePath(settings.hostFolder, kKinds[k], key);
  const auto found = std::find_if(kept.begin(), kept.end(), [&](const Meeting& left) {
    return left.paths[0] == paths[0] && left.paths[1] == paths[1];
  });
  if (found != kept.end()) {
    meeting = std::move(*found);
    kept.erase(found);
  } else {
    for (int k = 0; k < 2; ++k) {
      auto lines = store.Load(paths[k]);
      meeting.files[k] = lines ? CommentFile(std::move(*lines)) : CommentFile();
      meeting.paths[k] = std::move(paths[k]);
    }
  }
  meeting.key = std::move(key);
}

}  // namespace

RunEnd ImportComments(const Lines& records, const Settings& settings, int firstItem, int lastItem,
                      const ValueRule& value, CommentStore& store, const RunControl& control) {
  Meeting meeting;
  KeptMeetings kept;
  control.Report(0, records.size());
  for (std::size_t done = 0; done < records.size(); ++done) {
    const Bytes& record = records[done];
    Bytes key = Columns(record, 1, kMeetingKeyBytes);
    if (key != meeting.key) {
      if (!meeting.key.empty()) {
        Leave(meeting, kept, store);
        if (control.StopRequested()) return RunEnd::Cancelled;
      }
      Enter(meeting, std::move(key), settings, kept, store);
    }
    const Bytes horse = Columns(record, 1, kHorseKeyBytes);
    Bytes comments[2];
    for (int k = 0; k < 2; ++k) comments[k] = meeting.files[k].TakeComment(horse);
    for (int item = firstItem; item <= lastItem; ++item) {
      const Bytes itemValue = value(item, record);
      for (int k = 0; k < 2; ++k)
        PlaceItem(comments[k], settings.Layout(item, kKinds[k]), itemValue);
    }
    for (int k = 0; k < 2; ++k)
      meeting.files[k].PutComment(horse, kKindDigits[k], std::move(comments[k]));
    control.Report(done + 1, records.size());
  }
  if (!meeting.key.empty()) Leave(meeting, kept, store);
  return RunEnd::Finished;
}

}  // namespace orvane
