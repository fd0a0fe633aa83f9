#include "convert/import.h"

#include <cstdio>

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
  CommentFile files[2];
};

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

// The files are moved out: a meeting that has been saved is always entered again or left.
void Save(Meeting& meeting, const Settings& settings, CommentStore& store) {
  for (int k = 0; k < 2; ++k) {
    store.Save(CommentFilePath(settings.hostFolder, kKinds[k], meeting.key),
               std::move(meeting.files[k]).ToLines());
  }
}

void Enter(Meeting& meeting, Bytes key, const Settings& settings, CommentStore& store) {
  if (!IsSafeMeetingKey(key)) throw UnsafeMeetingKeyError(key);
  for (int k = 0; k < 2; ++k) {
    auto lines = store.Load(CommentFilePath(settings.hostFolder, kKinds[k], key));
    meeting.files[k] = lines ? CommentFile(std::move(*lines)) : CommentFile();
  }
  meeting.key = std::move(key);
}

}  // namespace

RunEnd ImportComments(const Lines& records, const Settings& settings, int firstItem, int lastItem,
                      const ValueRule& value, CommentStore& store, const RunControl& control) {
  Meeting meeting;
  control.Report(0, records.size());
  for (std::size_t done = 0; done < records.size(); ++done) {
    const Bytes& record = records[done];
    Bytes key = Columns(record, 1, kMeetingKeyBytes);
    if (key != meeting.key) {
      if (!meeting.key.empty()) {
        Save(meeting, settings, store);
        if (control.StopRequested()) return RunEnd::Cancelled;
      }
      Enter(meeting, std::move(key), settings, store);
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
  if (!meeting.key.empty()) Save(meeting, settings, store);
  return RunEnd::Finished;
}

}  // namespace orvane
