/*
 * Builds errors by putting a path, text or number into a message; the constructor keeps the CP932
 * bytes and gives the base class their UTF-8 form, which Utf8 returns.
 */
#include "text/error.h"

#include "text/cp932.h"
#include "text/messages.h"

namespace orvane {

// The base is initialized before text_, so the conversion reads text before the move can empty it.
Error::Error(Bytes text) : std::runtime_error(FromCp932(text)), text_(std::move(text)) {}

std::string Error::Utf8() const { return what(); }

Error NotANumberError(std::string_view text) { return Error(msg::Format(msg::NotANumber(), text)); }
Error CannotCreateError(std::string_view path) {
  return Error(msg::Format(msg::CannotCreate(), path));
}
Error CannotOpenError(std::string_view path) { return Error(msg::Format(msg::CannotOpen(), path)); }

Error NotRegularFileError(std::string_view path) {
  return Error(msg::Format(msg::NotRegularFile(), path));
}

Error TooLargeError(std::string_view path) { return Error(msg::Format(msg::TooLarge(), path)); }
Error ListIndexError(long index) {
  return Error(msg::Format(msg::ListIndexOutOfBounds(), std::to_string(index)));
}

}  // namespace orvane
