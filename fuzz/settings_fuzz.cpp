// Orvane.ini as any program or editor may have left it. Whatever the file holds, the loader gives
// the settings that the line-by-line reading rules describe (what was read before a bad line, the
// defaults after it), raises an error exactly when a line is missing or a flag or position is not a
// number, and a file it accepted comes back unchanged from a save and a second load.
#include <cstdint>

#include "fuzz/support.h"
#include "settings/settings.h"
#include "text/error.h"
#include "text/integer.h"
#include "text/lines.h"

namespace orvane {
namespace {

constexpr std::size_t kHeaderLines = 19;
const Bytes kStartFolder = "/start/";

struct Expected {
  Lines lines;
  bool error = false;
  LoadMessage message = LoadMessage::None;
};

Settings Defaults() {
  Settings settings;
  SetDefaultSettings(settings, kStartFolder);
  return settings;
}

// The settings lines the loader should leave, read straight from the file's lines.
Expected ExpectedLoad(const Lines& file) {
  Expected expected{SettingsLines(Defaults())};
  if (file.empty() || file.front().substr(0, 4) != kProgramVersion) {
    expected.message = LoadMessage::VersionMismatch;
    return expected;
  }
  for (std::size_t i = 0; i < expected.lines.size(); ++i) {
    if (i >= file.size()) {
      expected.error = true;
      return expected;
    }
    const std::size_t field = (i - kHeaderLines) % 4;
    if (i < kHeaderLines || field >= 2) {
      expected.lines[i] = file[i];
      continue;
    }
    const auto number = TryParseInt(file[i]);
    if (!number) {
      expected.error = true;
      return expected;
    }
    expected.lines[i] = field == 0 ? (*number != 0 ? "1" : "0") : IntToText(*number);
  }
  return expected;
}

}  // namespace
}  // namespace orvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  const auto native = fuzz::ScratchFolder() / kIniName;
  const Bytes iniPath = native.string();
  const auto contents = fuzz::AsView(data, size);
  fuzz::WriteRaw(native, contents);

  const Expected expected = ExpectedLoad(SplitLines(contents));
  Settings settings;
  bool error = false;
  LoadMessage message = LoadMessage::None;
  try {
    message = LoadSettings(settings, iniPath, kStartFolder);
  } catch (const Error& e) {
    error = true;
    FUZZ_CHECK(!e.Text().empty());
  }
  FUZZ_CHECK(error == expected.error);
  FUZZ_CHECK(error || message == expected.message);
  FUZZ_CHECK(SettingsLines(settings) == expected.lines);

  if (!error && message == LoadMessage::None) {
    SaveSettings(settings, iniPath);
    Settings again;
    FUZZ_CHECK(LoadSettings(again, iniPath, kStartFolder) == LoadMessage::None);
    FUZZ_CHECK(again == settings);
  }
  return 0;
}
