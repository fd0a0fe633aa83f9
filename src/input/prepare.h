#pragma once
// Preparing an input file: the kind check by name, the archive, the lines of the text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "text/bytes.h"

namespace orvane {

// The five kinds of ZARN input, one per import command.
enum class InputKind { Odds, Horse, Information, Results, PreRace };

struct KindInfo {
  InputKind kind;
  const char* command;          // orvane-cli command name: odds, horse, info, results, prerace
  Bytes dialogTitle;            // title of the open-file dialog (CP932)
  std::vector<Bytes> prefixes;  // accepted name prefixes, compared byte for byte
  const Bytes* refusal;         // refusal message (CP932), from messages.h
};

// The table of the five kinds.
const std::vector<KindInfo>& Kinds();
const KindInfo& KindOf(InputKind kind);

// The kind whose prefix the name (without folder, CP932) begins with, or nothing.
std::optional<InputKind> KindOfName(const Bytes& name);

// The outcome of the preamble for one chosen file.
struct PreparedInput {
  bool refused = false;  // wrong kind: show KindOf(kind).refusal, write nothing
  Bytes chosenName;      // the chosen file's name without folder (CP932)
  // The input text, read once into one buffer on the heap, which stays where it is when the
  // PreparedInput moves; the records are views into it, split as SplitLines splits.
  std::shared_ptr<const char> text;
  std::vector<std::string_view> records;
  // The chosen file as read, as FingerprintOf (import_ledger.h) gives them: its size and the
  // ContentChecksum of its bytes (of the archive's, not its member's, for an LZH archive), taken
  // as the file was read. For a chosen file that stands for another text file, of the chosen file
  // itself; size 0 and no checksum when it does not exist.
  std::uint64_t inputSize = 0;
  Bytes inputChecksum;
};

// The text file a chosen file stands for: chosenFile without its last four bytes, then ".txt".
Bytes TextFileFor(const Bytes& chosenFile);

// The preamble of every import command for the file chosen in the open-file dialog (full path,
// CP932). The kind is checked first, on the name alone: a refused file is not even opened. An LZH
// archive (known by its content) gives its member read in memory (ExtractArchive, archive.h); any
// other file stands for its text file (TextFileFor), and a chosen ".txt" file (any case) for
// itself. Nothing is written or deleted. Throws Error (CannotOpenError with the text file's path
// when the text cannot be had, also when the archive is damaged or lacks the member).
PreparedInput PrepareInput(const Bytes& chosenFile, InputKind kind);

}  // namespace orvane
