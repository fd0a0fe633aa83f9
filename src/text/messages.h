#pragma once
// Every text the program shows to the user, in one place: messages, captions, hints and dialog
// titles. Only the labels of the display items are elsewhere, with the items they name
// (settings/catalogue.cpp). Each function returns the CP932 bytes of its text (converted once
// from the UTF-8 literal in messages.cpp). Line breaks inside a message are single line feeds.
#include <string_view>

#include "text/bytes.h"

namespace orvane::msg {

// Replaces the first "%s" or "%d" of a message with the argument.
Bytes Format(const Bytes& message, std::string_view argument);

// The application's title, also the caption of every message box.
const Bytes& AppTitle();  // "Orvane for ZARNer"

// Errors of file access, number conversion and the settings file's lines (error.h).
const Bytes& NotANumber();    // "'%s' は数値ではありません"
const Bytes& CannotCreate();  // "ﾌｧｲﾙ %s を作成できません"
const Bytes& CannotOpen();    // "ﾌｧｲﾙ %s は開けません"
const Bytes& ListIndexOutOfBounds();  // "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)"

// Files and memory ("%s": the path).
const Bytes& NotRegularFile();    // a FIFO, device or socket where a file is read
const Bytes& TooLarge();          // a file above the size limit
const Bytes& OutOfMemory();       // the memory ran out during a command
const Bytes& FolderBusy();        // another run holds the data folder ("%s": the folder)
const Bytes& ChangedMeanwhile();  // a comment file that another program keeps changing

// Settings file.
const Bytes& FirstStart();       // no settings file yet
const Bytes& VersionMismatch();  // settings file of another version

// Import commands.
const Bytes& Completed();           // "処理が終わりました。"
const Bytes& Cancelled();           // a run stopped on request; what it saved is kept
const Bytes& NotRunAfterCancel();   // a file of several left out after a stop
const Bytes& Running();             // the progress dialog's label ("%s": the file's name)
const Bytes& NotOddsData();         // "オッズデータではありません。"
const Bytes& NotHorseData();        // "競走馬データではありません。"
const Bytes& NotInformationData();  // "情報データではありません。"
const Bytes& NotResultsData();      // "成績データではありません。"
const Bytes& NotPreRaceData();      // "直前データではありません。"
const Bytes& NotZarnData();         // "ZARNデータではありません。" (orvane-cli auto)
const Bytes& UnsafeMeetingKey();    // a key that would name a file outside MDATA ("%s": the key)
const Bytes& ChangeFigures();       // what a run did to one file: changed, added, kept ("%d")

// Taking an import back (the window's 元に戻す, orvane-cli undo).
const Bytes& CannotRemove();        // "ﾌｧｲﾙ %s を削除できません"
const Bytes& NothingToUndo();       // no import left to take back
const Bytes& UndoQuestion();        // "%s": the import (ImportLabel, history.h)
const Bytes& ChangedSinceImport();  // followed by the files, one a line
const Bytes& UndoAnyway();          // the window's question after ChangedSinceImport
const Bytes& UndoNeedsForce();      // orvane-cli's line after ChangedSinceImport
const Bytes& Undone();              // "%s": the import (ImportLabel, history.h)
const Bytes& UndoneMark();          // orvane-cli undo --list: an import taken back
const Bytes& FilesCount();          // orvane-cli undo --list: after the number of files
const Bytes& UndoOptionsOnly();     // orvane-cli: --list or --force without undo
const Bytes& UndoTakesNoFile();     // orvane-cli: undo with a FILE

// Odds converter and orvane-cli.
const Bytes& UnsafeOddsName();  // a chosen name whose bytes 3-8 would name a file outside HDATA
const Bytes& NoCp932Name();     // a path argument with no CP932 form ("%s": the argument)
const Bytes& CliUsage();        // orvane-cli --help, Japanese and English
const Bytes& OtherIniVersion();  // "%s: 設定ファイルのバージョンが違います。" (--ini FILE)
const Bytes& CannotWriteOutput();  // standard output could not be written

// orvane-cli: a command line it cannot run. The option texts are those of the GNU tools.
const Bytes& UnrecognizedOption();  // "unrecognized option '%s'"
const Bytes& InvalidOption();       // "invalid option -- '%s'"
const Bytes& MissingArgument();     // "option '%s' requires an argument"
const Bytes& EmptyArgument();       // an empty FILE or DIR after --ini or --host ("%s": the option)
const Bytes& NoArgumentAllowed();   // "option '%s' doesn't allow an argument"
const Bytes& AmbiguousOption();     // "option '%s' is ambiguous; possibilities:"
const Bytes& NoCommand();           // no COMMAND
const Bytes& UnknownCommand();      // "%s": the word where COMMAND should stand
const Bytes& UnknownEncoding();     // "%s": the word after --output-encoding
const Bytes& NoFile();              // COMMAND without FILE
const Bytes& TryHelp();             // "Try 'orvane-cli --help' for more information."

// Display-item settings dialog.
const Bytes& TooLong();  // "文字数を６０文字以下にして下さい。"
// The preview with real data: its button, its file dialog's title, the horse list's entry for
// the pictures, and the refusal of an odds file.
const Bytes& RealDataButton();
const Bytes& RealDataTitle();
const Bytes& SampleValues();
const Bytes& NoCommentData();

// Main window.
const Bytes& NoCp932Folder();  // a chosen VORTAN data folder with no CP932 name ("%s": the path)
const Bytes& NoCp932StartFolder();  // a start folder with no CP932 name ("%s": the path)
const Bytes& HelpNotOpened();       // the help page missing or no viewer ("%s": its path)

// Display-item settings dialog: its text fields.
const Bytes& NoCp932Char();  // a typed character that CP932 cannot hold
const Bytes& NoLineBreak();  // a pasted line break

// Open-file dialog titles of the five import commands.
const Bytes& OpenOddsTitle();         // "ZARNオッズデータを開く"
const Bytes& OpenHorseTitle();        // "ZARN競走馬データを開く"
const Bytes& OpenInformationTitle();  // "ZARN情報データを開く"
const Bytes& OpenResultsTitle();      // "ZARN成績、前走データを開く"
const Bytes& OpenPreRaceTitle();      // "ZARN直前データを開く"

// Main window: menus, menu items and tool-button hints. A command's menu item and tool button
// share one text, except the results import, whose hint reads differently.
const Bytes& FileMenu();                  // "ファイル"
const Bytes& ImportOddsCommand();         // "ZARNオッズデータ読み込み変換"
const Bytes& ImportHorseCommand();        // "ZARN競走馬データ取り込み"
const Bytes& ImportInformationCommand();  // "ZARN情報データ取り込み"
const Bytes& ImportResultsCommand();      // "ZARN成績,前走データ取り込み" (menu item)
const Bytes& ImportResultsHint();     // "ZARN成績、直前データ取り込み" (tool button)
const Bytes& ImportPreRaceCommand();  // "ZARN直前データ取り込み"
const Bytes& ExitCommand();           // "終了"
const Bytes& UndoCommand();           // "元に戻す"
const Bytes& SettingsMenu();          // "設定"
const Bytes& DataFolderCommand();  // "VORTANデータフォルダの設定", also the browser's caption
const Bytes& ItemSettingsCommand();  // "データ表示項目の設定", also the dialog's title
const Bytes& HelpMenu();             // "ヘルプ"
const Bytes& ShowHelpCommand();      // "ヘルプの表示"
const Bytes& AboutCommand();         // "バージョン情報"
const Bytes& DataFolderCaption();    // "現在設定されているVORTANデータフォルダ"

// About box.
const Bytes& VersionLine();  // "%s version %s": the title, then the program's version
const Bytes& MakerName();    // "Quillon"
const Bytes& OkButton();     // "OK"

// Display-item settings dialog: the selector's two kinds and the captions.
const Bytes& PredictionComment();  // "予想コメント"
const Bytes& ResultComment();      // "結果コメント"
const Bytes& WritePlaceCaption();  // "書き込み場所"
const Bytes& ValueCaption();       // "値"
const Bytes& ExampleCaption();     // "表示例"
const Bytes& PreviewButton();      // "表示"

}  // namespace orvane::msg
