#pragma once
// Every text the program shows to the user, in one place. Each function returns the CP932 bytes
// of its text (converted once from the UTF-8 literal in messages.cpp). Line breaks inside a
// message are single line feeds.
#include <string_view>

#include "text/bytes.h"

namespace orvane::msg {

// Replaces the first "%s" or "%d" of a message with the argument.
Bytes Format(const Bytes& message, std::string_view argument);

// The application's title, also the caption of every message box.
const Bytes& AppTitle();  // "Orvane for ZARNer"

// Platform errors.
const Bytes& NotANumber();    // "'%s' は数値ではありません"
const Bytes& CannotCreate();  // "ﾌｧｲﾙ %s を作成できません"
const Bytes& CannotOpen();    // "ﾌｧｲﾙ %s は開けません"
const Bytes& ListIndexOutOfBounds();  // "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)"

// Settings file.
const Bytes& FirstStart();       // no settings file yet
const Bytes& VersionMismatch();  // settings file of another version

// Import commands.
const Bytes& Completed();           // "処理が終わりました。"
const Bytes& NotOddsData();         // "オッズデータではありません。"
const Bytes& NotHorseData();        // "競走馬データではありません。"
const Bytes& NotInformationData();  // "情報データではありません。"
const Bytes& NotResultsData();      // "成績データではありません。"
const Bytes& NotPreRaceData();      // "直前データではありません。"
const Bytes& NotZarnData();         // "ZARNデータではありません。" (orvane-cli auto)
const Bytes& UnsafeMeetingKey();    // a key that would name a file outside MDATA ("%s": the key)

// Odds converter and orvane-cli.
const Bytes& UnsafeOddsName();  // a chosen name whose bytes 3-8 would name a file outside HDATA
const Bytes& NoCp932Name();     // a path argument with no CP932 form ("%s": the argument)
const Bytes& CliUsage();        // orvane-cli --help, Japanese and English

// Display-item settings dialog.
const Bytes& TooLong();  // "文字数を６０文字以下にして下さい。"

// Main window.
const Bytes& NoCp932Folder();  // a chosen VORTAN data folder with no CP932 name ("%s": the path)
const Bytes& NoCp932StartFolder();  // a start folder with no CP932 name ("%s": the path)
const Bytes& HelpNotOpened();       // the help page missing or no viewer ("%s": its path)

// Display-item settings dialog: its text fields.
const Bytes& NoCp932Char();  // a typed character that CP932 cannot hold
const Bytes& NoLineBreak();  // a pasted line break

}  // namespace orvane::msg
