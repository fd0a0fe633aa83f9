#include "settings/settings.h"

#include <optional>
#include <string>
#include <string_view>

#include "text/cp932.h"
#include "text/error.h"
#include "text/integer.h"
#include "text/lines.h"

namespace orvane {
namespace {

constexpr int kHeaderLines = 19;  // version, host folder, 17 tables

static_assert(std::string_view(kProgramVersion).size() == 4,
              "line 1 of Orvane.ini holds the version in its first four bytes");

const Bytes& DefaultVersionLine() {
  static const Bytes line = ToCp932(std::string(kProgramVersion) + ";バージョン情報(4Byte)");
  return line;
}

void SetDefaultLayouts(Settings& settings) {
  for (int k = 0; k < kLayoutCount; ++k) {
    settings.layouts[static_cast<std::size_t>(k)] = {
        false, 0, CatalogueItem(k % kItemCount).defaultFrontText, " "};
  }
}

// The line at a 0-based index, or the list-index error for a line the file does not have.
const Bytes& LineAt(const Lines& lines, std::size_t index) {
  if (index >= lines.size()) throw ListIndexError(static_cast<long>(index));
  return lines[index];
}

void ReadLayouts(Settings& settings, const Lines& lines) {
  for (std::size_t k = 0; k < kLayoutCount; ++k) {
    ItemLayout& layout = settings.layouts[k];
    const std::size_t first = kHeaderLines + 4 * k;
    layout.enabled = ParseInt(LineAt(lines, first)) != 0;
    layout.frontPos = ParseInt(LineAt(lines, first + 1));
    layout.frontText = LineAt(lines, first + 2);
    layout.backText = LineAt(lines, first + 3);
  }
}

// Every line from the version line on, in the order of the file; throws at the first line that
// is missing or not a number, with what was read before it in settings.
void ReadHeaderAndLayouts(Settings& settings, const Lines& lines) {
  settings.versionLine = lines.front();
  settings.hostFolder = LineAt(lines, 1);
  for (std::size_t t = 0; t < kTableCount; ++t) settings.tables[t] = LineAt(lines, 2 + t);
  ReadLayouts(settings, lines);
}

}  // namespace

Bytes IniPath(const Bytes& startFolder) { return startFolder + kIniName; }

void SetDefaultSettings(Settings& settings, const Bytes& startFolder) {
  settings.versionLine = DefaultVersionLine();
  settings.hostFolder = startFolder;
  for (int t = 0; t < kTableCount; ++t) {
    settings.tables[static_cast<std::size_t>(t)] = DefaultTableLine(static_cast<TableId>(t));
  }
  SetDefaultLayouts(settings);
}

LoadMessage LoadSettings(Settings& settings, const Bytes& iniPath, const Bytes& startFolder) {
  // Whatever the file does not give, because it is missing, unreadable, of another version or
  // damaged, comes from the defaults, so that the program works and the next save writes a
  // complete file; a read error is still raised for the window to show.
  std::optional<Lines> lines;
  try {
    lines = ReadLinesIfExists(iniPath);
  } catch (...) {
    SetDefaultSettings(settings, startFolder);
    throw;
  }
  if (!lines || lines->empty() || lines->front().substr(0, 4) != kProgramVersion) {
    SetDefaultSettings(settings, startFolder);
    return lines ? LoadMessage::VersionMismatch : LoadMessage::FirstStart;
  }
  // A whole file overwrites every default, so they are made only for a damaged one: then the
  // lines are read again over them, up to the line that fails.
  try {
    ReadHeaderAndLayouts(settings, *lines);
  } catch (...) {
    SetDefaultSettings(settings, startFolder);
    ReadHeaderAndLayouts(settings, *lines);
  }
  return LoadMessage::None;
}

Lines SettingsLines(const Settings& settings) {
  Lines lines;
  lines.reserve(kSettingsLineCount);
  lines.push_back(settings.versionLine);
  lines.push_back(settings.hostFolder);
  for (const auto& table : settings.tables) lines.push_back(table);
  for (const auto& layout : settings.layouts) {
    lines.push_back(layout.enabled ? "1" : "0");
    lines.push_back(IntToText(layout.frontPos));
    lines.push_back(layout.frontText);
    lines.push_back(layout.backText);
  }
  return lines;
}

void SaveSettings(const Settings& settings, const Bytes& iniPath) {
  WriteLines(iniPath, SettingsLines(settings));
}

}  // namespace orvane
