#pragma once
// The code formatters: each turns the code field of a record into the value text of its display
// item. All but FormatLsRating follow one rule, driven by the parameters in formatters.cpp:
//   - a blank code gives the formatter's marker;
//   - otherwise the code is read as a decimal integer (ParseInt: leading blanks, a sign), and a
//     code that is not a number throws NotANumberError with the code;
//   - a number above the last accepted code gives the marker;
//   - otherwise the number selects an entry of W bytes in a code table of the settings, copied as
//     the line holds it (a line edited to hold fewer entries gives what it holds there, possibly
//     nothing); a number below the first accepted code selects the first entry.
// Markers are CP932: "？" is the double-byte question mark (0x81 0x48).
//
// A value is a view, of the settings' table, of a constant marker or (FormatLsRating) of the code
// itself: it stays valid as long as they do, and no value is copied for a record.
#include <string_view>

#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane {

// The shape every formatter has, so that field tables can name them.
using Formatter = std::string_view (*)(const Settings& settings, std::string_view code);

std::string_view FormatRunningStyle(const Settings& settings, std::string_view code);  // 1-6, "？"
std::string_view FormatDistanceAptitude(const Settings& settings,
                                        std::string_view code);                       // 1-6, "？"
std::string_view FormatImprovement(const Settings& settings, std::string_view code);  // 1-5, "？"
std::string_view FormatTrainingArrow(const Settings& settings, std::string_view code);  // 1-5, "？"
std::string_view FormatStableRating(const Settings& settings, std::string_view code);  // 1-4, "？"
std::string_view FormatHoof(const Settings& settings, std::string_view code);  // 1-12, "？？"
std::string_view FormatHeavyTrackAptitude(const Settings& settings,
                                          std::string_view code);  // 1-3, "？"
// 1-20 turf, 21-40 dirt, 41-50 other, 51-62 jump classes; "?????".
std::string_view FormatRaceClass(const Settings& settings, std::string_view code);
// Tens digit the condition, units digit its variant (10-42); "？？".
std::string_view FormatTrackCondition(const Settings& settings, std::string_view code);
std::string_view FormatCoursePath(const Settings& settings, std::string_view code);  // 1-5, "？"
std::string_view FormatBodyCondition(const Settings& settings, std::string_view code);  // 1-6, "？"
// 1-6 select entries of 4 bytes; the marker "？" is only 2.
std::string_view FormatDemeanour(const Settings& settings, std::string_view code);
// "0" is a code like any other (the first entry, a blank); only " " and codes above 2 give "?".
std::string_view FormatGearChange(const Settings& settings, std::string_view code);

// No table: "0" and " " give "?", any other code (empty included) is returned unchanged.
std::string_view FormatLsRating(std::string_view code);

}  // namespace orvane
