#pragma once
// The one error type. It carries the text the user sees, as CP932 bytes, complete with the file
// name or value it is about. The core throws it; the window and the command line catch it at the
// command boundary and show that text unchanged.
#include <stdexcept>
#include <string>

#include "text/bytes.h"

namespace orvane {

class Error : public std::runtime_error {
 public:
  explicit Error(Bytes text);
  const Bytes& Text() const { return text_; }  // CP932
  std::string Utf8() const;                    // for printing and widgets

 private:
  Bytes text_;
};

// The errors of file access, number conversion and the settings file's lines, with their texts
// from messages.h.
Error NotANumberError(std::string_view text);    // "'%s' は数値ではありません"
Error CannotCreateError(std::string_view path);  // "ﾌｧｲﾙ %s を作成できません"
Error CannotOpenError(std::string_view path);    // "ﾌｧｲﾙ %s は開けません"
Error ListIndexError(long index);  // "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)"

// The program's own file errors, in the same style.
Error NotRegularFileError(std::string_view path);  // a FIFO, device or socket at path
Error TooLargeError(std::string_view path);        // a file larger than kMaxFileSize (lines.h)
// A member of an LZH archive larger than the archive reader takes (kMaxMemberSize, archive.h).
Error MemberTooLargeError(std::string_view archive, std::string_view member);
Error DiskFullError(std::string_view path);  // a file that cannot be written: no room on the disk

}  // namespace orvane
