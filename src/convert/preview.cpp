#include "convert/preview.h"

#include <chrono>
#include <map>
#include <set>
#include <span>

#include "convert/comment_file.h"
#include "convert/data_folder.h"
#include "convert/importers.h"
#include "text/error.h"
#include "text/lines.h"

namespace orvane {
namespace {

constexpr int kNameFirst = 19;
constexpr int kNameLast = 54;

// Reads through the data folder and keeps every save to itself.
class SavesInMemory final : public CommentStore {
 public:
  explicit SavesInMemory(CommentStore& folder) : folder_(folder) {}

  std::optional<Lines> Load(const Bytes& path) override {
    const auto found = saved.find(path);
    if (found != saved.end()) return found->second;
    return folder_.Load(path);
  }
  void Save(const Bytes& path, Lines lines) override { saved[path] = std::move(lines); }
  void SaveBytes(const Bytes& path, Bytes contents) override { saved[path] = SplitLines(contents); }

  std::map<Bytes, Lines> saved;

 private:
  CommentStore& folder_;
};

Bytes NameOf(std::string_view record) {
  Bytes name = Columns(record, kNameFirst, kNameLast);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

}  // namespace

bool WritesComments(InputKind kind) { return kind != InputKind::Odds; }

std::vector<HorseEntry> HorsesOf(const Lines& records, InputKind kind) {
  std::vector<HorseEntry> horses;
  std::set<Bytes> seen;
  for (const Bytes& record : records) {
    Bytes key = Columns(record, 1, kHorseKeyBytes);
    if (!seen.insert(key).second) continue;
    horses.push_back({std::move(key), kind == InputKind::PreRace ? Bytes() : NameOf(record)});
  }
  return horses;
}

Bytes PreviewComment(InputKind kind, const Lines& records, const Bytes& horseKey,
                     CommentKind commentKind, const Settings& settings) {
  const Bytes path =
      CommentFilePath(settings.hostFolder, commentKind, Columns(horseKey, 1, kMeetingKeyBytes));
  RunOptions options;
  options.dryRun = true;
  options.lockWait = std::chrono::milliseconds{0};
  DataFolderTransaction folder(settings.hostFolder, options);
  SavesInMemory store(folder);
  try {
    ImportFields(records, settings, FieldsOf(kind), store);
  } catch (const Error&) {
    if (!store.saved.contains(path)) throw;
  }
  const auto saved = store.saved.find(path);
  if (saved != store.saved.end()) {
    // The import appends the horse's line after all the others, so its last line is the one.
    for (auto line = saved->second.rbegin(); line != saved->second.rend(); ++line) {
      if (Columns(*line, 1, kHorseKeyBytes) == horseKey)
        return Columns(*line, kHorseKeyBytes + 2, static_cast<int>(line->size()));
    }
  }
  return Bytes(kCommentWidth, ' ');
}

}  // namespace orvane
