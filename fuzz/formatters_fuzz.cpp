// The code formatters on any code and any code-table line. A formatter either gives a value no
// wider than one table entry or marker, or refuses a code that is not a number with the error the
// user sees; nothing else.
#include <array>
#include <cstdint>

#include "convert/formatters.h"
#include "fuzz/support.h"
#include "text/error.h"
#include "text/integer.h"

namespace orvane {
namespace {

constexpr std::size_t kWidestValue = 5;  // race classes and their marker

const std::array<Formatter, 13> kTableFormatters = {
    FormatRunningStyle,       FormatDistanceAptitude, FormatImprovement,
    FormatTrainingArrow,      FormatStableRating,     FormatHoof,
    FormatHeavyTrackAptitude, FormatRaceClass,        FormatTrackCondition,
    FormatCoursePath,         FormatBodyCondition,    FormatDemeanour,
    FormatGearChange,
};

bool IsBlank(std::string_view code) {
  return !code.empty() && code.find_first_not_of(' ') == code.npos;
}

}  // namespace
}  // namespace orvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  if (size < 1) return 0;
  const auto parts = fuzz::Sections(fuzz::AsView(data + 1, size - 1));
  const auto code = fuzz::SectionOr(parts, 0);
  Settings settings;
  SetDefaultSettings(settings, "/h/");
  if (parts.size() > 1) {
    for (auto& table : settings.tables) table = Bytes(parts[1]);
  }

  const std::size_t which = data[0] % (kTableFormatters.size() + 1);
  if (which == kTableFormatters.size()) {
    const std::string_view value = FormatLsRating(code);
    FUZZ_CHECK(value == (code == "0" || code == " " ? Bytes("?") : Bytes(code)));
    return 0;
  }
  try {
    const std::string_view value = kTableFormatters[which](settings, code);
    FUZZ_CHECK(value.size() <= kWidestValue);
    FUZZ_CHECK(TryParseInt(code) || IsBlank(code));
  } catch (const Error&) {
    FUZZ_CHECK(!TryParseInt(code));
  }
  return 0;
}
