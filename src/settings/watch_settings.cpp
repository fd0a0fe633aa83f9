#include "settings/watch_settings.h"

#include "text/error.h"
#include "text/lines.h"

namespace orvane {
namespace {

constexpr std::string_view kHeader = "Orvane watch 1";

Bytes PathIn(const Bytes& startFolder) { return startFolder + Bytes(kWatchSettingsName); }

}  // namespace

WatchSettings LoadWatchSettings(const Bytes& startFolder) {
  try {
    const auto lines = ReadLinesIfExists(PathIn(startFolder));
    if (!lines || lines->size() != 3 || (*lines)[0] != kHeader) return {};
    const Bytes& on = (*lines)[2];
    if (on != "0" && on != "1") return {};
    return {(*lines)[1], on == "1" && !(*lines)[1].empty()};
  } catch (const Error&) {
    return {};
  }
}

void SaveWatchSettings(const Bytes& startFolder, const WatchSettings& settings) {
  WriteLines(PathIn(startFolder), {Bytes(kHeader), settings.folder, settings.on ? "1" : "0"});
}

}  // namespace orvane
