#pragma once
// Settings: the one configuration record, and its file Orvane.ini.
#include <array>
#include <cstdint>

#include "settings/catalogue.h"
#include "text/bytes.h"

namespace orvane {

// How one display item is written into one comment.
struct ItemLayout {
  bool enabled = false;
  std::int32_t frontPos = 0;  // 0-based byte offset in the comment
  Bytes frontText;
  Bytes backText;

  bool operator==(const ItemLayout&) const = default;
};

// Starts empty (empty texts, every flag off, every position 0) until loaded.
struct Settings {
  Bytes versionLine;
  Bytes hostFolder;  // the VORTAN data folder, ending with one separator
  std::array<Bytes, kTableCount> tables;
  std::array<ItemLayout, kLayoutCount> layouts;

  const Bytes& Table(TableId id) const { return tables[static_cast<std::size_t>(id)]; }
  Bytes& Table(TableId id) { return tables[static_cast<std::size_t>(id)]; }
  const ItemLayout& Layout(int item, CommentKind kind) const {
    return layouts[static_cast<std::size_t>(LayoutIndex(item, kind))];
  }
  ItemLayout& Layout(int item, CommentKind kind) {
    return layouts[static_cast<std::size_t>(LayoutIndex(item, kind))];
  }

  bool operator==(const Settings&) const = default;
};

inline constexpr int kSettingsLineCount = 555;
// The first four bytes of line 1 of Orvane.ini are this version, and a file of any other version
// is not read: a new version is also a new settings format.
inline constexpr const char* kProgramVersion = ORVANE_VERSION;
inline constexpr const char* kIniName = "Orvane.ini";

// The message LoadSettings asks the window to show.
enum class LoadMessage { None, FirstStart, VersionMismatch };

// startFolder and iniPath are CP932 bytes; startFolder ends with one separator.
Bytes IniPath(const Bytes& startFolder);

// Lines 1 to 19 and all 134 layouts to their defaults; HostFolder = startFolder.
void SetDefaultSettings(Settings& settings, const Bytes& startFolder);

// Fills settings from the file at iniPath, or from the defaults with a message when there is no
// file or it is of another version. A file that cannot be read (no read permission, a folder of
// that name) throws CannotOpenError with settings at their defaults. A file that is short or holds
// a non-numeric flag or position line throws ListIndexError or NotANumberError; settings then
// hold what was read before that line and the defaults after it.
LoadMessage LoadSettings(Settings& settings, const Bytes& iniPath, const Bytes& startFolder);

// The 555 lines of the file.
Lines SettingsLines(const Settings& settings);

// Replaces the file at iniPath with SettingsLines. Throws CannotCreateError(iniPath); the old file
// is then unchanged.
void SaveSettings(const Settings& settings, const Bytes& iniPath);

}  // namespace orvane
