#pragma once
// Preparing an input file: the kind check by name, the archive, the lines of the text.
#include <cstdint>
#include <optional>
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
  Lines lines;           // the records of the input text
  // What the import ledger knows the input by: the size and ContentChecksum of the chosen file
  // (for an LZH archive, the archive's bytes). Empty checksum when the chosen file itself cannot
  // be read (a missing archive name standing for its text file).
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
