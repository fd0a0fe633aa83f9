#include "convert/comment_file.h"

#include <array>

#include "text/cp932.h"
#include "text/integer.h"

namespace orvane {
namespace {

const Bytes& BlankComment() {
  static const Bytes blank(kCommentWidth, ' ');
  return blank;
}

Bytes KeyOf(std::string_view line) { return Bytes(line.substr(0, kHorseKeyBytes)); }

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
  index_.reserve(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) Index(i);
}

void CommentFile::Index(std::size_t position) {
  next_.push_back(kNone);
  const auto [slots, added] =
      index_.try_emplace(KeyOf(lines_[position]), Slots{position, position});
  if (added) return;
  if (slots->second.head == kNone) {
    slots->second.head = position;
  } else {
    next_[slots->second.tail] = position;
  }
  slots->second.tail = position;
}

long CommentFile::FindHorseLine(std::string_view horseKey) const {
  const auto found = index_.find(Bytes(horseKey));
  if (found == index_.end() || found->second.head == kNone) return -1;
  long index = 0;
  for (std::size_t i = 0; i < found->second.head; ++i) index += present_[i] ? 1 : 0;
  return index;
}

Bytes CommentFile::TakeComment(std::string_view horseKey) {
  const auto found = index_.find(Bytes(horseKey));
  if (found == index_.end() || found->second.head == kNone) return BlankComment();
  const std::size_t position = found->second.head;
  found->second.head = next_[position];
  present_[position] = false;
  Bytes comment = Columns(lines_[position], kHorseKeyBytes + 2, kHorseKeyBytes + 1 + kCommentWidth);
  lines_[position].clear();
  lines_[position].shrink_to_fit();
  return comment;
}

void CommentFile::PutComment(std::string_view horseKey, char kindDigit, std::string_view comment) {
  if (comment == BlankComment()) return;
  Bytes line;
  line.reserve(horseKey.size() + 1 + comment.size());
  line += horseKey;
  line += kindDigit;
  line += comment;
  lines_.push_back(std::move(line));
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
