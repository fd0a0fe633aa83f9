#include "input/prepare.h"

#include <memory>
#include <optional>

#include "input/archive.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"
#include "text/large_buffer.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

bool BeginsWith(const Bytes& name, const Bytes& prefix) {
  // compare clips to the name's length, so a name shorter than the prefix is simply unequal.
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
    // Checksummed piece by piece as it is read, while each piece is still in the cache.
    // Into a LargeBuffer: the input is the largest block a run holds, written once by the read.
    std::optional<LargeFileContents> read;
    Bytes checksum;
    try {
      read = ReadLargeFileIfExists(source, &checksum);
    } catch (const Error&) {
      throw CannotOpenError(textFile);
    }
    if (!read) throw CannotOpenError(textFile);
    const auto held = std::make_shared<const LargeBuffer>(std::move(read->data));
    prepared.text = std::shared_ptr<const char>(held, held->data());
    text = std::string_view(held->data(), held->size());
    if (chosenIsText) {
      prepared.inputSize = held->size();
      prepared.inputChecksum = std::move(checksum);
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
  // refusal keeps the address of the string that msg:: returns, so that string must outlive this
  // table.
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
  // None of the prefixes begins another, so the order of the rows does not affect the answer.
  for (const auto& info : Kinds()) {
    if (Accepts(info, name)) return info.kind;
  }
  return std::nullopt;
}

Bytes TextFileFor(const Bytes& chosenFile) {
  // The four bytes are cut whatever they are; a path shorter than that becomes just ".txt".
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
