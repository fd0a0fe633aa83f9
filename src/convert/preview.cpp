#include "convert/preview.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <span>
#include <string_view>

#include "convert/comment_file.h"
#include "convert/data_folder.h"
#include "convert/importers.h"
#include "input/archive.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"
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
    // A file saved earlier in the run must win over the folder's copy, or a later load would lose
    // the lines already changed.
    const auto found = saved.find(path);
    if (found != saved.end()) return found->second;
    return folder_.Load(path);
  }
  void Save(const Bytes& path, Lines lines) override { saved[path] = std::move(lines); }
  void SaveBytes(const Bytes& path, Bytes contents) override { saved[path] = SplitLines(contents); }

  std::map<Bytes, Lines> saved;

 private:
  // Held by reference, so the folder store must outlive this object; PreviewComment declares the
  // transaction first for that reason.
  CommentStore& folder_;
};

Bytes NameOf(std::string_view record) {
  Bytes name = Columns(record, kNameFirst, kNameLast);
  // For an all-blank name the search gives npos, and npos + 1 wraps to 0, so the whole name is
  // erased.
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// Windows names a file without regard to case, so "X.TXT" is its own text file there.
bool HasTextExtension(const Bytes& path) {
  return path.size() >= 4 &&
         SameNameIgnoringCase(std::string_view(path).substr(path.size() - 4), ".txt");
}

// How much of the text is read at a time, and how many lines go between two looks at the stop.
constexpr std::size_t kPiece = std::size_t{1} << 20;
constexpr std::size_t kLinesBetweenLooks = 4096;

}  // namespace

// The text of the chosen file: the open text file, or an archive's member in memory.
struct RealDataFile::Source {
  Bytes textFile;  // the path errors name
  ReadOnlyFile file;
  std::optional<Bytes> member;
  std::uint64_t size = 0;

  // Up to size bytes from offset, fewer only at the end.
  std::string_view Read(char* buffer, std::size_t length, std::uint64_t offset) const {
    if (member) {
      if (offset >= member->size()) return {};
      return std::string_view(*member).substr(static_cast<std::size_t>(offset), length);
    }
    const long long n = file.ReadAt(buffer, length, offset);
    if (n < 0) throw CannotOpenError(textFile);
    return {buffer, static_cast<std::size_t>(n)};
  }

  // Every line of the text with the offset it begins at, split as SplitLines splits (CR, LF or
  // CR LF ends a line; the last needs none); each returns false to stop. False when stopped.
  bool EachLine(const RunControl& control,
                const std::function<bool(std::string_view line, std::uint64_t at)>& each) const {
    std::vector<char> buffer(kPiece);
    Bytes open;  // a line begun in an earlier piece
    std::uint64_t openAt = 0;
    bool afterCr = false;  // the last piece ended in a CR, which an LF may complete
    std::size_t lines = 0;
    const auto line = [&](std::string_view text, std::uint64_t at) {
      if (++lines % kLinesBetweenLooks == 0 && control.StopRequested()) return false;
      return each(text, at);
    };
    std::uint64_t offset = 0;
    control.Report(0, static_cast<std::size_t>(size));
    for (;;) {
      const std::string_view piece = Read(buffer.data(), buffer.size(), offset);
      if (piece.empty()) break;
      std::size_t start = 0;
      if (afterCr && piece[0] == '\n') start = 1;
      afterCr = false;
      while (start < piece.size()) {
        const char* from = piece.data() + start;
        const std::size_t left = piece.size() - start;
        const void* cr = std::memchr(from, '\r', left);
        const void* lf = std::memchr(from, '\n', left);
        const char* end = piece.data() + piece.size();
        if (cr) end = static_cast<const char*>(cr);
        if (lf && static_cast<const char*>(lf) < end) end = static_cast<const char*>(lf);
        const std::string_view text(from, static_cast<std::size_t>(end - from));
        if (end == piece.data() + piece.size()) {
          if (open.empty()) openAt = offset + start;
          open += text;
          break;
        }
        bool go;
        if (open.empty()) {
          go = line(text, offset + start);
        } else {
          open += text;
          go = line(open, openAt);
          open.clear();
        }
        if (!go) return false;
        std::size_t next = static_cast<std::size_t>(end - piece.data()) + 1;
        if (*end == '\r') {
          if (next < piece.size()) {
            if (piece[next] == '\n') ++next;
          } else {
            afterCr = true;
          }
        }
        start = next;
      }
      offset += piece.size();
      control.Report(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    }
    if (!open.empty() && !line(open, openAt)) return false;
    // A stop asked for is a stop, however soon the text ended.
    return !control.StopRequested();
  }
};

RealDataFile::RealDataFile(InputKind kind, std::unique_ptr<Source> source)
    : kind_(kind), source_(std::move(source)) {}

RealDataFile::~RealDataFile() = default;

std::unique_ptr<RealDataFile> RealDataFile::Open(const Bytes& chosenFile, InputKind kind,
                                                 const RunControl& control) {
  auto source = std::make_unique<Source>();
  source->textFile = TextFileFor(chosenFile);
  if (IsLzhArchive(chosenFile)) {
    source->member = ExtractArchive(chosenFile, NamePart(source->textFile));
    if (!source->member) throw CannotOpenError(source->textFile);
    source->size = source->member->size();
  } else {
    const Bytes& path = HasTextExtension(chosenFile) ? chosenFile : source->textFile;
    if (source->file.Open(path) != OpenStatus::Opened) throw CannotOpenError(source->textFile);
    source->size = source->file.Status().stamp.size;
  }
  if (source->size > kMaxFileSize) throw TooLargeError(source->textFile);

  // Each record's key and where it begins; sorted by key, the first of each key is kept, in the
  // order of the file.
  struct Start {
    std::uint32_t at;
    std::uint8_t length;
    std::array<char, kHorseKeyBytes> key;
    std::string_view Key() const { return {key.data(), length}; }
  };
  std::vector<Start> starts;
  const bool read = source->EachLine(control, [&](std::string_view line, std::uint64_t at) {
    Start start{static_cast<std::uint32_t>(at), 0, {}};
    const std::string_view key = line.substr(0, kHorseKeyBytes);
    start.length = static_cast<std::uint8_t>(key.size());
    std::copy(key.begin(), key.end(), start.key.begin());
    starts.push_back(start);
    return true;
  });
  if (!read) return nullptr;
  std::vector<std::uint32_t> order(starts.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return starts[a].Key() < starts[b].Key();
  });
  std::vector<bool> first(starts.size(), false);
  for (std::size_t i = 0; i < order.size(); ++i)
    first[order[i]] = i == 0 || starts[order[i]].Key() != starts[order[i - 1]].Key();
  order = {};
  std::unique_ptr<RealDataFile> data(new RealDataFile(kind, std::move(source)));
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (first[i]) data->firstRecords_.push_back(starts[i].at);
  }
  data->firstRecords_.shrink_to_fit();
  return data;
}

HorseEntry RealDataFile::Horse(std::size_t index) const {
  std::array<char, kNameLast + 2> buffer;
  std::string_view record = source_->Read(buffer.data(), buffer.size(), firstRecords_.at(index));
  record = record.substr(0, std::min(record.find('\r'), record.find('\n')));
  const Bytes key = Columns(record, 1, kHorseKeyBytes);
  return {key, kind_ == InputKind::PreRace ? Bytes() : NameOf(record)};
}

std::optional<Lines> RealDataFile::RecordsOf(const Bytes& horseKey,
                                             const RunControl& control) const {
  Lines records;
  const bool read = source_->EachLine(control, [&](std::string_view line, std::uint64_t) {
    if (line.substr(0, kHorseKeyBytes) == horseKey) records.emplace_back(line);
    return true;
  });
  if (!read) return std::nullopt;
  return records;
}

bool WritesComments(InputKind kind) { return kind != InputKind::Odds; }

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
      // The key fills columns 1-10 and column 11 is skipped, so the comment runs from column 12 to
      // the line's end.
      if (Columns(*line, 1, kHorseKeyBytes) == horseKey)
        return Columns(*line, kHorseKeyBytes + 2, static_cast<int>(line->size()));
    }
  }
  return Bytes(kCommentWidth, ' ');
}

}  // namespace orvane
