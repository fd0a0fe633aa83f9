#include "input/prepare.h"

#include <algorithm>

#include "input/archive.h"
#include "text/checksum.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

bool BeginsWith(const Bytes& name, const Bytes& prefix) {
  return name.compare(0, prefix.size(), prefix) == 0;
}

bool Accepts(const KindInfo& info, const Bytes& name) {
  for (const auto& prefix : info.prefixes) {
    if (BeginsWith(name, prefix)) return true;
  }
  return false;
}

// Windows names a file without regard to case, so "X.TXT" is its own text file there.
bool HasTextExtension(const Bytes& path) {
  return path.size() >= 4 &&
         SameNameIgnoringCase(std::string_view(path).substr(path.size() - 4), ".txt");
}

// The bytes of a file, read whole.
struct TextBytes {
  std::shared_ptr<const char> data;
  std::size_t size = 0;
  Bytes checksum;  // ContentChecksum of them
};

// Reads the file at path into one buffer of the size it had when it was opened, and one byte more
// for the read that finds the end: straight into place, in pieces each checksummed right after
// it is read, while it is still in the cache. The buffer is not filled with zeros first; a file
// that grows meanwhile is read to its end all the same, into a larger buffer. Throws as ReadLines.
TextBytes ReadText(const Bytes& path) {
  ReadOnlyFile file;
  switch (file.Open(path)) {
    case OpenStatus::Opened: break;
    case OpenStatus::NotRegular: throw NotRegularFileError(path);
    case OpenStatus::Missing:
    case OpenStatus::Folder:
    case OpenStatus::Failed: throw CannotOpenError(path);
  }
  const std::uint64_t size = file.Status().stamp.size;
  if (size > kMaxFileSize) throw TooLargeError(path);
  constexpr std::size_t kPiece = std::size_t{512} << 10;
  std::size_t capacity = static_cast<std::size_t>(size) + 1;
  std::unique_ptr<char[]> buffer(new char[capacity]);
  ContentChecksummer checksummer;
  std::size_t done = 0;
  for (;;) {
    if (done == capacity) {
      if (done > kMaxFileSize) throw TooLargeError(path);
      const std::size_t larger = std::max(2 * capacity, kPiece);
      std::unique_ptr<char[]> grown(new char[larger]);
      std::copy(buffer.get(), buffer.get() + done, grown.get());
      buffer = std::move(grown);
      capacity = larger;
    }
    const long long n = file.ReadAt(buffer.get() + done, std::min(kPiece, capacity - done), done);
    if (n < 0) throw CannotOpenError(path);
    if (n == 0) break;
    checksummer.Add(std::string_view(buffer.get() + done, static_cast<std::size_t>(n)));
    done += static_cast<std::size_t>(n);
    if (done > kMaxFileSize) throw TooLargeError(path);
  }
  const std::shared_ptr<const char[]> shared(std::move(buffer));
  return {std::shared_ptr<const char>(shared, shared.get()), done, checksummer.Finish()};
}

// The input's text into prepared, with the chosen file's size and checksum.
void ReadInput(PreparedInput& prepared, const Bytes& chosenFile, const Bytes& textFile) {
  std::string_view text;
  if (IsLzhArchive(chosenFile)) {
    bool tooLarge = false;
    auto member = ExtractArchive(chosenFile, NamePart(textFile), &tooLarge);
    if (tooLarge) throw MemberTooLargeError(chosenFile, NamePart(textFile));
    if (!member) throw CannotOpenError(textFile);
    // The archive reader reads the file itself; an archive is small next to its member.
    const auto archive = ChecksumFileIfExists(chosenFile);
    if (!archive) throw CannotOpenError(textFile);
    prepared.inputSize = archive->size;
    prepared.inputChecksum = archive->checksum;
    const auto held = std::make_shared<const Bytes>(std::move(*member));
    prepared.text = std::shared_ptr<const char>(held, held->data());
    text = *held;
  } else {
    const bool chosenIsText = HasTextExtension(chosenFile);
    const Bytes& source = chosenIsText ? chosenFile : textFile;
    // The size is said as such: that the file cannot be opened would send the user looking for
    // another fault.
    if (const FileStatus status = StatusOf(source);
        status.type == FileType::Regular && status.stamp.size > kMaxFileSize)
      throw TooLargeError(textFile);
    TextBytes read;
    try {
      read = ReadText(source);
    } catch (const Error&) {
      throw CannotOpenError(textFile);
    }
    prepared.text = std::move(read.data);
    text = std::string_view(prepared.text.get(), read.size);
    if (chosenIsText) {
      prepared.inputSize = read.size;
      prepared.inputChecksum = std::move(read.checksum);
    } else {
      // Only to fingerprint it: a chosen file that cannot be read does not stop the import.
      try {
        if (const auto chosen = ChecksumFileIfExists(chosenFile)) {
          prepared.inputSize = chosen->size;
          prepared.inputChecksum = chosen->checksum;
        }
      } catch (const Error&) {
      }
    }
  }
  prepared.records = SplitLineViews(text);
}

}  // namespace

const std::vector<KindInfo>& Kinds() {
  static const std::vector<KindInfo> kinds = {
      {InputKind::Odds, "odds", msg::OpenOddsTitle(), {"OZ"}, &msg::NotOddsData()},
      {InputKind::Horse, "horse", msg::OpenHorseTitle(), {"KYA", "KYB"}, &msg::NotHorseData()},
      {InputKind::Information,
       "info",
       msg::OpenInformationTitle(),
       {"JO"},
       &msg::NotInformationData()},
      {InputKind::Results,
       "results",
       msg::OpenResultsTitle(),
       {"SEA", "ZEA"},
       &msg::NotResultsData()},
      {InputKind::PreRace, "prerace", msg::OpenPreRaceTitle(), {"TY"}, &msg::NotPreRaceData()},
  };
  return kinds;
}

const KindInfo& KindOf(InputKind kind) {
  for (const auto& info : Kinds()) {
    if (info.kind == kind) return info;
  }
  return Kinds().front();
}

std::optional<InputKind> KindOfName(const Bytes& name) {
  for (const auto& info : Kinds()) {
    if (Accepts(info, name)) return info.kind;
  }
  return std::nullopt;
}

Bytes TextFileFor(const Bytes& chosenFile) {
  return chosenFile.substr(0, chosenFile.size() >= 4 ? chosenFile.size() - 4 : 0) + ".txt";
}

PreparedInput PrepareInput(const Bytes& chosenFile, InputKind kind) {
  PreparedInput prepared;
  prepared.chosenName = NamePart(chosenFile);
  if (!Accepts(KindOf(kind), prepared.chosenName)) {
    prepared.refused = true;
    return prepared;
  }
  ReadInput(prepared, chosenFile, TextFileFor(chosenFile));
  return prepared;
}

}  // namespace orvane
