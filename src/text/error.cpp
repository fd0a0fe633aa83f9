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

Error MemberTooLargeError(std::string_view archive, std::string_view member) {
  // Each name goes into its own place: a "%s" in the archive's name is not the member's place.
  const Bytes& text = msg::MemberTooLarge();
  const std::size_t second = text.find("%s", text.find("%s") + 2);
  return Error(msg::Format(text.substr(0, second), archive) +
               msg::Format(text.substr(second), member));
}

Error DiskFullError(std::string_view path) { return Error(msg::Format(msg::DiskFull(), path)); }
Error ListIndexError(long index) {
  return Error(msg::Format(msg::ListIndexOutOfBounds(), std::to_string(index)));
}

}  // namespace orvane
