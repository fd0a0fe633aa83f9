#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings/settings_file.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/lines.h"

namespace orvane {
namespace {

using test::SettingsFile;

TEST_F(SettingsFile, FirstStartGivesDefaultsAndSavesTheFullFile) {
  EXPECT_EQ(LoadSettings(settings, ini, start), LoadMessage::FirstStart);
  EXPECT_EQ(settings.hostFolder, start);
  for (const auto& layout : settings.layouts) {
    EXPECT_FALSE(layout.enabled);
    EXPECT_EQ(layout.frontPos, 0);
    EXPECT_EQ(layout.backText, " ");
  }
  SaveSettings(settings, ini);
  const Lines lines = ReadLines(ini);
  ASSERT_EQ(lines.size(), 555u);
  EXPECT_EQ(JoinLines(lines), FileBytes());  // CR LF after every line, the last included
  EXPECT_EQ(lines[0], ToCp932("0.30;バージョン情報(4Byte)"));
  EXPECT_EQ(lines[1], start);
  EXPECT_EQ(lines[2], ToCp932("逃先差追好自;脚質(2Byte*6)"));
  EXPECT_EQ(lines[18], ToCp932(" *@;馬具(1Byte*3)"));
  EXPECT_EQ((Lines{lines.begin() + 19, lines.begin() + 27}),
            (Lines{"0", "0", "IDM:", " ", "0", "0", ToCp932("騎指:"), " "}));
  EXPECT_EQ(lines[287], "0");  // line 288: layout 67, item 0 of the result comment
  EXPECT_EQ(lines[289], "IDM:");
  EXPECT_EQ(lines[317], ToCp932("ロ:"));  // lines 316-319: layout 74, item 7 of the result comment
}

TEST_F(SettingsFile, VersionLineIsComparedOnItsFirstFourBytes) {
  struct Case {
    const char* line;
    LoadMessage want;
  } cases[] = {{"0.30", LoadMessage::None},
               {"0.30xyz", LoadMessage::None},
               {"0.3", LoadMessage::VersionMismatch},
               {"0.31;バージョン", LoadMessage::VersionMismatch},
               {"", LoadMessage::VersionMismatch}};
  for (const auto& c : cases) {
    Lines lines = DefaultLines();
    lines[0] = c.line;
    lines[1] = "/vortan/";
    Write(lines);
    Settings s;
    EXPECT_EQ(LoadSettings(s, ini, start), c.want) << c.line;
    if (c.want == LoadMessage::None) {
      EXPECT_EQ(s.versionLine, c.line);
      EXPECT_EQ(s.hostFolder, "/vortan/");
      EXPECT_EQ(SettingsLines(s), lines);
    } else {
      EXPECT_EQ(s.hostFolder, start);
    }
  }
}

TEST_F(SettingsFile, ValuesLoadAsIntegersAndSaveBackNormalised) {
  Lines lines = DefaultLines();
  lines[19] = "2";   // layout 0 enabled
  lines[20] = "75";  // kept out of range until the dialog stores it
  lines[23] = "-1";  // layout 1 enabled
  lines[24] = "-3";
  lines[25] = "";                               // empty front text
  lines[26] = "  ";                             // back text of two blanks
  lines[16] = ToCp932("HMS;ペース(手で変更)");  // a table edited by hand, pace included
  lines.push_back("ignored");                   // lines after 555
  Write(lines, "\n");                           // LF only
  ASSERT_EQ(LoadSettings(settings, ini, start), LoadMessage::None);
  EXPECT_TRUE(settings.Layout(0, CommentKind::Prediction).enabled);
  EXPECT_EQ(settings.Layout(0, CommentKind::Prediction).frontPos, 75);
  EXPECT_EQ(settings.Layout(1, CommentKind::Prediction), (ItemLayout{true, -3, "", "  "}));
  SaveSettings(settings, ini);
  Lines want = DefaultLines();
  want[16] = lines[16];
  want[19] = "1";
  want[20] = "75";
  want[23] = "1";
  want[24] = "-3";
  want[25] = "";
  want[26] = "  ";
  EXPECT_EQ(FileBytes(), JoinLines(want));
}

TEST_F(SettingsFile, CrOnlyFileLoadsLikeCrLf) {
  Lines lines = DefaultLines();
  lines[1] = "/v/";
  Write(lines, "\r");
  ASSERT_EQ(LoadSettings(settings, ini, start), LoadMessage::None);
  EXPECT_EQ(SettingsLines(settings), lines);
}

TEST_F(SettingsFile, DamagedFileRaisesItsErrorAndCompletesTheRestFromDefaults) {
  struct Case {
    std::size_t line;  // 0-based line to damage
    bool truncate;     // cut the file at that line, else replace it
    const char* message;
  } cases[] = {
      {100, true, "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (100)"},
      {1, true, "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (1)"},
      {554, true, "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (554)"},
      {19 + 4 * 10, false, "'x' は数値ではありません"},
      {20 + 4 * 10, false, "'x' は数値ではありません"},
  };
  for (const auto& c : cases) {
    Lines lines = DefaultLines();
    lines[1] = "/v/";
    for (std::size_t k = 0; k < 134; ++k) lines[19 + 4 * k] = "1";  // every layout enabled
    if (c.truncate) {
      lines.resize(c.line);
    } else {
      lines[c.line] = "x";
    }
    Write(lines);
    // Loaded over other settings, as the window loads again: none of them is left.
    Settings s;
    s.hostFolder = "/stale/";
    for (auto& layout : s.layouts) layout.enabled = true;
    try {
      LoadSettings(s, ini, start);
      ADD_FAILURE() << c.line;
    } catch (const Error& e) {
      EXPECT_EQ(e.Utf8(), c.message);
    }
    // What came before the failing line is kept, what follows is the default.
    const std::size_t failedLayout = c.line < 19 ? 0 : (c.line - 19) / 4;
    EXPECT_EQ(s.hostFolder, c.line > 1 ? "/v/" : start);
    for (std::size_t k = 0; k < 134; ++k) {
      if (k == failedLayout) continue;
      EXPECT_EQ(s.layouts[k].enabled, k < failedLayout) << c.line << " layout " << k;
    }
    EXPECT_EQ(SettingsLines(s).size(), 555u);
  }
}

// A file that is there but cannot be read is reported, and the settings are the defaults, as at a
// first start: the data folder is the start folder, the tables and texts are whole.
TEST_F(SettingsFile, UnreadableFileRaisesItsErrorAndLeavesTheDefaults) {
  const Bytes cannotOpen = ToCp932("ﾌｧｲﾙ ") + ini + ToCp932(" は開けません");
  std::filesystem::create_directory(PathFromBytes(ini));
  try {
    LoadSettings(settings, ini, start);
    ADD_FAILURE() << "a folder named Orvane.ini loaded";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), cannotOpen);
  }
  EXPECT_EQ(SettingsLines(settings), DefaultLines());
}

}  // namespace
}  // namespace orvane
