#pragma once
// The comment files of the host program: one per meeting and comment kind, in the MDATA folder of
// its data folder, one line per horse: HorseKey (10 bytes), the kind digit, the comment.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "convert/comment_store.h"
#include "settings/catalogue.h"
#include "text/bytes.h"

namespace orvane {

inline constexpr int kHorseKeyBytes = 10;
inline constexpr int kMeetingKeyBytes = 6;

// The short name of a racecourse code (columns 1-2 of a key): "01" to "10" (read as a number,
// so " 5" and "+5" count) give one double-byte character, two blanks and other numbers give
// nothing, anything else throws NotANumberError with the code.
Bytes RacecourseShortName(std::string_view code);

// "MD" or "MS" + columns 3-5 of the key + RacecourseShortName(columns 1-2) + ".DAT". The day
// (column 6) is not part of it. Throws as RacecourseShortName.
Bytes CommentFileName(CommentKind kind, std::string_view meetingKey);

// hostFolder (ending with one separator) + "MDATA" + separator + CommentFileName.
Bytes CommentFilePath(const Bytes& hostFolder, CommentKind kind, std::string_view meetingKey);

// Whether columns 3-5 of a key are fit to go into a file name: no folder separator (neither "/"
// nor the byte 0x5C, wherever it stands, even as the second byte of a double-byte character), no
// control byte (below 0x20, or 0x7F).
bool IsSafeMeetingKey(std::string_view meetingKey);

// One comment file held whole. Lines keep the order of the file; a line is found by its first 10
// bytes alone, the first such line winning; lines that are taken out and put back go to the end.
// Lookups go through an index, so a meeting's import stays linear in the size of its files.
//
// The lines are not strings of their own: they lie in two buffers, the file's bytes as read and
// the lines put in after, so that reading, taking out and putting back a line allocates nothing
// per line, and the bytes read are never copied to make room for the lines put. The bytes of a
// line taken out stay where they are until the file is compacted (Checkpoint).
class CommentFile {
 public:
  CommentFile() = default;
  explicit CommentFile(const Lines& lines);
  // The file's bytes, split into lines as SplitLines splits them.
  static CommentFile FromBytes(Bytes contents);

  // The comment of the horse's first line (bytes 12 to 71, what the line holds of them), which
  // is removed; or 60 blanks, and the file is unchanged.
  Bytes TakeComment(std::string_view horseKey);
  // The same into comment, whose buffer is reused.
  void TakeComment(std::string_view horseKey, Bytes& comment);

  // Starts loading the slot of the index that a lookup of the horse key reads first, for a caller
  // that knows the next record's key while it works on this one: the slot is seldom in the cache,
  // the index of a meeting being one of several that a run goes round.
  void Prefetch(std::string_view horseKey) const;

  // Appends key + kind digit + comment, unless the comment is exactly 60 blanks.
  void PutComment(std::string_view horseKey, char kindDigit, std::string_view comment);

  // What the lines are now against the lines the file was made with (SaveCounts), counted as
  // comments were taken and put back, for a caller that puts back each comment it takes before it
  // takes the next (as the import does): one compare per comment put back. Nothing when that
  // count cannot tell: a horse taken twice, a key with more than one line, a key not of 10 bytes,
  // a take without its put; whoever needs the figures then compares the files.
  std::optional<SaveCounts> Counts() const;

  // The lines joined as JoinLines does.
  Bytes ToBytes() const;
  // The same, leaving the file empty: without a copy when the lines are all lines put in.
  Bytes TakeBytes() &&;

  // Keeps from now on what RollBack needs to give the file back as it is now, replacing an
  // earlier checkpoint: the number of lines, and which of them are taken out later. The bytes of
  // lines taken out are dropped here, when they are most of the buffer.
  void Checkpoint();
  // After a Checkpoint, the file as it was then: lines taken out since come back in their places,
  // lines appended since are dropped. The checkpoint ends.
  void RollBack();

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Where a line lies in text_, or with kAdded in added_: offsets, not views, stay right when a
  // buffer grows or moves.
  using Line = LineSpan;
  static constexpr std::size_t kAdded = std::size_t{1} << (8 * sizeof(std::size_t) - 1);

  // A key (at most 10 bytes) packed into two words, its length in the top byte of the second:
  // keys compare as two integers, and the chain keeps its key although its lines are taken out.
  struct PackedKey {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    // clang-tidy 14 takes the defaulted comparison's 0 for a null pointer.
    auto operator<=>(const PackedKey&) const = default;  // NOLINT(modernize-use-nullptr)
  };
  static PackedKey Pack(std::string_view key);

  // The lines with one key form a chain through next_, in file order: head is the first one not
  // yet taken out (kNone when all are), tail the last one.
  struct Chain {
    std::size_t head;
    std::size_t tail;
    PackedKey key;
  };

  std::string_view View(std::size_t position) const {
    const Line& line = lines_[position];
    const char* base = (line.offset & kAdded) != 0 ? added_.data() : text_.data();
    return {base + (line.offset & ~kAdded), line.size};
  }
  void Append(std::string_view line);
  void IndexAll();
  void Index(std::size_t position);
  // The file without the bytes of the lines taken out, indexed again.
  void Compact();
  // The chain of the horse key, or kNone (also for a key longer than 10 bytes).
  std::size_t FindHorse(std::string_view horseKey) const;
  // The chain of a key, or kNone; with slot, where in table_ it is, or would go.
  std::size_t FindChain(const PackedKey& key, std::size_t* slot = nullptr) const;
  // The first slot of table_ (not empty) that a lookup of the key reads.
  std::size_t FirstSlot(const PackedKey& key) const;
  void GrowTable();

  Bytes text_;
  Bytes added_;                // the lines put in since the file was read, made or compacted
  std::size_t broughtIn_ = 0;  // the bytes of added_'s room brought in (BringInForWriting)
  std::vector<Line> lines_;    // in file order, taken-out ones included
  std::vector<bool> present_;
  std::size_t takenBytes_ = 0;     // in text_, of the lines taken out
  std::vector<std::size_t> next_;  // per line, the next line with the same key, or kNone
  std::vector<Chain> chains_;
  // Open addressing with linear probing: chain number + 1, or 0 for a free slot. A power of two in
  // size and never more than half full. Unlike a node-based map, it allocates nothing per line,
  // and a meeting's files are indexed again every time the import loads the meeting.
  std::vector<std::uint32_t> table_;

  // The checkpoint: the lines and bytes of added_ there were (0 when there is none), and the lines
  // of those taken out since.
  std::size_t checkpointLines_ = 0;
  std::size_t checkpointAdded_ = 0;
  std::vector<std::size_t> taken_;

  // The count behind Counts(). The lines the file was made with come first in lines_ (a put line
  // goes to the end, and Compact keeps the order), so a line is one of them when it lies before
  // originals_.
  struct Tally {
    SaveCounts counts;               // kept: only of the lines taken out and put back the same
    std::size_t loaded = 0;          // the lines the file was made with
    std::size_t taken = 0;           // of those, taken out
    std::vector<PackedKey> emptied;  // keys whose line was taken out and not put back
    bool exact = true;
    bool pending = false;          // a comment taken, not yet put back
    std::size_t pendingLine = 0;   // the line it was taken from, or kNone
    std::size_t pendingChain = 0;  // the chain of its key, or kNone
  };
  void NoteTake(std::size_t position, std::string_view horseKey);
  // Before a Compact: the keys taken out and not put back, which lose their chains there.
  void NoteEmptied();
  void NotePut(std::string_view horseKey, char kindDigit, std::string_view comment, bool blank);

  std::size_t originals_ = 0;
  Tally tally_;
  Tally checkpointTally_;  // the tally at the checkpoint, for RollBack
};

}  // namespace orvane
