#include "convert/comment_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/cp932.h"
#include "text/integer.h"

namespace orvane {
namespace {

const Bytes& BlankComment() {
  static const Bytes blank(kCommentWidth, ' ');
  return blank;
}

}  // namespace

Bytes RacecourseShortName(std::string_view code) {
  static const std::array<Bytes, 10> names = {
      ToCp932("札"), ToCp932("函"), ToCp932("福"), ToCp932("新"), ToCp932("東"),
      ToCp932("中"), ToCp932("名"), ToCp932("京"), ToCp932("阪"), ToCp932("小"),
  };
  if (code == "  ") return {};
  const int n = ParseInt(code);
  if (n < 1 || n > static_cast<int>(names.size())) return {};
  return names[static_cast<std::size_t>(n - 1)];
}

Bytes CommentFileName(CommentKind kind, std::string_view meetingKey) {
  const char* prefix = kind == CommentKind::Prediction ? "MD" : "MS";
  return prefix + Columns(meetingKey, 3, 5) + RacecourseShortName(Columns(meetingKey, 1, 2)) +
         ".DAT";
}

Bytes CommentFilePath(const Bytes& hostFolder, CommentKind kind, std::string_view meetingKey) {
  return hostFolder + "MDATA" + kPathSeparator + CommentFileName(kind, meetingKey);
}

bool IsSafeMeetingKey(std::string_view meetingKey) {
  for (const char c : Columns(meetingKey, 3, 5)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '/' || byte == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

CommentFile::CommentFile(Lines lines) : lines_(std::move(lines)) {
  present_.assign(lines_.size(), true);
  next_.reserve(lines_.size());
  chains_.reserve(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) Index(i);
}

CommentFile::PackedKey CommentFile::Pack(std::string_view key) {
  PackedKey packed;
  if (key.size() == kHorseKeyBytes) {  // nearly every key: loads of a fixed size are cheaper
    std::uint16_t last = 0;
    std::memcpy(&packed.first, key.data(), sizeof packed.first);
    std::memcpy(&last, key.data() + sizeof packed.first, sizeof last);
    packed.second = last;
  } else {
    for (std::size_t i = 0; i < key.size(); ++i) {
      (i < 8 ? packed.first : packed.second) |= std::uint64_t{static_cast<unsigned char>(key[i])}
                                                << (8 * (i % 8));
    }
  }
  packed.second |= std::uint64_t{key.size()} << 56;
  return packed;
}

namespace {

// The splitmix64 finalizer: keys of one meeting share their first bytes, so every bit of the key
// has to reach the low bits that pick the slot.
std::size_t Mix(std::uint64_t h) {
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<std::size_t>(h ^ (h >> 31));
}

}  // namespace

std::size_t CommentFile::FindChain(const PackedKey& key, std::size_t* slot) const {
  if (table_.empty()) return kNone;
  const std::size_t mask = table_.size() - 1;
  for (std::size_t i = Mix(key.first ^ (key.second * 0x9E3779B97F4A7C15ULL)) & mask;;
       i = (i + 1) & mask) {
    const std::uint32_t entry = table_[i];
    if (entry == 0 || chains_[entry - 1].key == key) {
      if (slot != nullptr) *slot = i;
      return entry == 0 ? kNone : entry - 1;
    }
  }
}

std::size_t CommentFile::FindHorse(std::string_view horseKey) const {
  return horseKey.size() > kHorseKeyBytes ? kNone : FindChain(Pack(horseKey));
}

void CommentFile::GrowTable() {
  std::size_t size = 16;
  while (size < 2 * (chains_.size() + 1) || size < lines_.size()) size *= 2;
  if (size <= table_.size()) return;
  table_.assign(size, 0);
  for (std::size_t c = 0; c < chains_.size(); ++c) {
    std::size_t slot = 0;
    FindChain(chains_[c].key, &slot);
    table_[slot] = static_cast<std::uint32_t>(c + 1);
  }
}

void CommentFile::Index(std::size_t position) {
  next_.push_back(kNone);
  const PackedKey key = Pack(std::string_view(lines_[position]).substr(0, kHorseKeyBytes));
  if (2 * (chains_.size() + 1) > table_.size()) GrowTable();
  std::size_t slot = 0;
  const std::size_t found = FindChain(key, &slot);
  if (found == kNone) {
    chains_.push_back({position, position, key});
    table_[slot] = static_cast<std::uint32_t>(chains_.size());
    return;
  }
  Chain& chain = chains_[found];
  if (chain.head == kNone) {
    chain.head = position;
  } else {
    next_[chain.tail] = position;
  }
  chain.tail = position;
}

long CommentFile::FindHorseLine(std::string_view horseKey) const {
  const std::size_t found = FindHorse(horseKey);
  if (found == kNone || chains_[found].head == kNone) return -1;
  long index = 0;
  for (std::size_t i = 0; i < chains_[found].head; ++i) index += present_[i] ? 1 : 0;
  return index;
}

Bytes CommentFile::TakeComment(std::string_view horseKey) {
  const std::size_t found = FindHorse(horseKey);
  if (found == kNone || chains_[found].head == kNone) return BlankComment();
  Chain& chain = chains_[found];
  const std::size_t position = chain.head;
  chain.head = next_[position];
  present_[position] = false;
  if (position < checkpointLines_) {
    taken_.emplace_back(position, lines_[position].size());
    takenBytes_ += lines_[position];
  }
  // Columns 12 to 71 of the line, kept in the line's own buffer: the comment goes back into a
  // line of the same size (PutComment), so a horse's import allocates nothing for it.
  Bytes comment = std::move(lines_[position]);
  lines_[position].clear();
  comment.erase(0, std::min<std::size_t>(comment.size(), kHorseKeyBytes + 1));
  if (comment.size() > kCommentWidth) comment.resize(kCommentWidth);
  return comment;
}

void CommentFile::PutComment(std::string_view horseKey, char kindDigit, Bytes comment) {
  if (comment == BlankComment()) return;
  Bytes prefix(horseKey);
  prefix += kindDigit;
  comment.insert(0, prefix);
  lines_.push_back(std::move(comment));
  present_.push_back(true);
  Index(lines_.size() - 1);
}

Lines CommentFile::ToLines() const& {
  Lines lines;
  lines.reserve(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (present_[i]) lines.push_back(lines_[i]);
  }
  return lines;
}

Bytes CommentFile::ToBytes() const {
  std::size_t size = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (present_[i]) size += lines_[i].size() + 2;
  }
  Bytes out;
  out.reserve(size);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (!present_[i]) continue;
    out += lines_[i];
    out += "\r\n";
  }
  return out;
}

void CommentFile::Checkpoint() {
  checkpointLines_ = lines_.size();
  taken_.clear();
  takenBytes_.clear();
}

void CommentFile::RollBack() {
  std::size_t offset = 0;
  for (const auto& [position, size] : taken_) {
    lines_[position] = takenBytes_.substr(offset, size);
    present_[position] = true;
    offset += size;
  }
  Lines lines;
  for (std::size_t i = 0; i < checkpointLines_; ++i) {
    if (present_[i]) lines.push_back(std::move(lines_[i]));
  }
  *this = CommentFile(std::move(lines));
}

Lines CommentFile::ToLines() && {
  Lines lines;
  lines.reserve(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (present_[i]) lines.push_back(std::move(lines_[i]));
  }
  *this = CommentFile();
  return lines;
}

}  // namespace orvane
