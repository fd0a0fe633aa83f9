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
const Bytes& NoArgumentAllowed();   // "option '%s' doesn't allow an argument"
const Bytes& AmbiguousOption();     // "option '%s' is ambiguous; possibilities:"
const Bytes& NoCommand();           // no COMMAND
const Bytes& UnknownCommand();      // "%s": the word where COMMAND should stand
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

// Display-item settings dialog: its text fields.
const Bytes& NoCp932Char();  // a typed character that CP932 cannot hold
const Bytes& NoLineBreak();  // a pasted line break

}  // namespace orvane::msg
