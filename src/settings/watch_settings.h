#pragma once
// The window's watch of a ZARN download folder: which folder, and whether it is on. Orvane.ini
// holds none of this and keeps its lines as they are, so these settings have a file of their own
// beside it, kWatchSettingsName in the start folder, CP932 lines:
//   Orvane watch 1
//   <the folder, with one trailing separator, or empty>
//   <1 when on, 0 when off>
#include <string_view>

#include "text/bytes.h"

namespace orvane {

inline constexpr std::string_view kWatchSettingsName = "OrvaneWatch.ini";

struct WatchSettings {
  Bytes folder;  // empty: none chosen yet
  bool on = false;
  friend bool operator==(const WatchSettings&, const WatchSettings&) = default;
};

// The settings of the file in startFolder; the defaults (no folder, off) when there is none or
// it is not of this form, so that the watch is never started on a guess. Throws nothing.
WatchSettings LoadWatchSettings(const Bytes& startFolder);

// Writes the file whole (a temporary file renamed over the old one). Throws CannotCreateError
// naming it when it cannot be written; the old file then stays.
void SaveWatchSettings(const Bytes& startFolder, const WatchSettings& settings);

}  // namespace orvane
