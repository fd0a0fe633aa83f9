/*
 * Gives a settings test the path of its ini file, the default lines to edit and raw byte access,
 * so that the result of a load or save can be compared exactly.
 */
#pragma once
// A fresh start folder for each settings test, with Orvane.ini in it.
#include <gtest/gtest.h>

#include "settings/settings.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/lines.h"

namespace orvane::test {

class SettingsFile : public testing::Test {
 protected:
  // Members initialise in this order: start needs dir, and ini needs start.
  test::TempDir dir;
  Bytes start = dir.folder();
  Bytes ini = IniPath(start);
  Settings settings;

  Lines DefaultLines() {
    Settings d;
    SetDefaultSettings(d, start);
    return SettingsLines(d);
  }
  void Write(const Lines& lines, const char* eol = "\r\n") {
    std::string data;
    for (const auto& l : lines) data += l + eol;
    test::WriteAll(PathFromBytes(ini), data);
  }
  std::string FileBytes() { return test::ReadAll(PathFromBytes(ini)); }
};

}  // namespace orvane::test
