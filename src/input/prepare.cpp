#include "input/prepare.h"

#include "input/archive.h"
#include "text/cp932.h"
#include "text/error.h"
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

Lines TextLines(const Bytes& chosenFile, const Bytes& textFile) {
  if (IsLzhArchive(chosenFile)) {
    bool tooLarge = false;
    const auto member = ExtractArchive(chosenFile, NamePart(textFile), &tooLarge);
    if (tooLarge) throw MemberTooLargeError(chosenFile, NamePart(textFile));
    if (!member) throw CannotOpenError(textFile);
    return SplitLines(*member);
  }
  const Bytes& source = HasTextExtension(chosenFile) ? chosenFile : textFile;
  // The size is said as such: that the file cannot be opened would send the user looking for
  // another fault.
  if (const FileStatus status = StatusOf(source);
      status.type == FileType::Regular && status.stamp.size > kMaxFileSize)
    throw TooLargeError(textFile);
  try {
    return ReadLines(source);
  } catch (const Error&) {
    throw CannotOpenError(textFile);
  }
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
  prepared.lines = TextLines(chosenFile, TextFileFor(chosenFile));
  try {
    if (const auto read = ChecksumFileIfExists(chosenFile)) {
      prepared.inputSize = read->size;
      prepared.inputChecksum = read->checksum;
    }
  } catch (const Error&) {
    // Known to the ledger by nothing: the lines are what the run needs.
  }
  return prepared;
}

}  // namespace orvane
