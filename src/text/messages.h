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
const Bytes& MemberTooLarge();    // an archive's member above its limit (the archive, the member)
const Bytes& DiskFull();          // a file that cannot be written for want of room on the disk
const Bytes& ForeignLink();       // a link out of the data folder to another owner's file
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
const Bytes& CancelButton();        // "キャンセル", the progress dialog's button
const Bytes& NotOddsData();         // "オッズデータではありません。"
const Bytes& NotHorseData();        // "競走馬データではありません。"
const Bytes& NotInformationData();  // "情報データではありません。"
const Bytes& NotResultsData();      // "成績データではありません。"
const Bytes& NotPreRaceData();      // "直前データではありません。"
const Bytes& NotZarnData();         // "ZARNデータではありません。" (orvane-cli auto)
const Bytes& UnsafeMeetingKey();    // a key that would name a file outside MDATA ("%s": the key)
const Bytes& ChangeFigures();       // what a run did to one file: changed, added, kept ("%d")
// A run stopped on request before any file was replaced: nothing was written.
const Bytes& CancelledNothingWritten();

// The progress dialog's label: the phase and the file ("%s": its name).
const Bytes& ProgressImporting();  // "取り込み中: %s"
const Bytes& ProgressSaving();     // "保存中: %s"
const Bytes& ProgressUndoing();    // "元に戻しています: %s"
const Bytes& ProgressReading();    // "読み込み中: %s" (the real data of the preview)
const Bytes& ProgressStopping();   // the line below it once a stop has been asked for
const Bytes& ProgressBarName();    // what a screen reader says of the bar
const Bytes& RestInDetails();      // a box's text too long for the screen goes on in the details
// The box after an error in a record (RunStopped, command.h), below the error's own text.
const Bytes& StoppedAtLine();       // "%s": the file's name, "%d": the line
const Bytes& StoppedInFile();       // "%s": the file's name; after its last record
const Bytes& WrittenBeforeError();  // the files are in the details
const Bytes& NothingWritten();      // nothing was written before the error
const Bytes& UndoAfterError();      // what takes the written files back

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
const Bytes& NoDataFolder();        // "%s": a data folder that is not there
const Bytes& UndoThroughLink();     // "%s": a file whose place now holds a link, never written
const Bytes& ImportDamaged();       // "%s": the import's folder, followed by the damage
const Bytes& ForeignImport();       // "%s": the import, followed by the other folder's path
const Bytes& DropHint();            // after ImportDamaged: how to take the import out
const Bytes& Dropped();             // "%s": the import taken out of the history
const Bytes& NothingToDrop();       // no import left to take out of the history
const Bytes& DropQuestion();        // "%s": the import; the window asks before dropping it
const Bytes& DamagedMark();         // orvane-cli undo --list: an import that cannot be used
const Bytes& OtherFolderMark();     // orvane-cli undo --list: another data folder's import

// Why an import of the history cannot be used ("%s": the folder or file of the history).
const Bytes& HistoryLink();
const Bytes& HistoryUnreadable();
const Bytes& HistoryNotManifest();
const Bytes& HistoryOldVersion();
const Bytes& HistoryCopyDamaged();

// Odds converter and orvane-cli.
const Bytes& UnsafeOddsName();  // a chosen name whose bytes 3-8 would name a file outside HDATA
const Bytes& NoCp932Name();     // a path argument with no CP932 form ("%s": the argument)
const Bytes& OtherIniVersion();  // "%s: 設定ファイルのバージョンが違います。" (--ini FILE)
const Bytes& CannotWriteOutput();  // standard output could not be written

// orvane-cli: inputs known from the data folder's ledger (import_ledger.h), and what a run that
// changed nothing adds to its completion line.
const Bytes& ImportedBefore();  // "%s %s": when, and under which name
const Bytes& DamagedLedger();   // "%s": the ledger's path
const Bytes& NothingChanged();
// orvane-cli watch: the folder watched ("%s"), and the end on a signal.
const Bytes& Watching();
// The window program started where there is no display to show it on.
const Bytes& NoDisplay();

// The programs' texts about their own command lines (the usage, what is wrong with a command
// line, the pointer to the help) come in the user's language: Japanese where the locale's language
// is Japanese, English elsewhere. Every other text is the program's own, in Japanese everywhere.
// The option texts follow those of the GNU tools in each language.
enum class CliLanguage { English, Japanese };
enum class CliText {
  TryHelp,             // "Try 'orvane-cli --help' for more information."
  UnrecognizedOption,  // "unrecognized option '%s'"
  InvalidOption,       // "invalid option -- '%s'"
  MissingArgument,     // "option '%s' requires an argument"
  EmptyArgument,       // an empty FILE or DIR after --ini or --host ("%s": the option)
  NoArgumentAllowed,   // "option '%s' doesn't allow an argument"
  AmbiguousOption,     // "option '%s' is ambiguous; possibilities:"
  NoCommand,           // no COMMAND
  UnknownCommand,      // "%s": the word where COMMAND should stand
  NoFile,              // COMMAND without FILE
  UndoOptionsOnly,     // --list, --force or --drop without undo
  UndoTakesNoFile,     // undo with a FILE
  ListOrForce,         // undo with two of --list, --force and --drop
  NewNotForUndo,       // undo --new
  WatchOneFolder,      // watch without exactly one DIR
  UnknownEncoding,     // "%s": the word after --output-encoding
  WindowUsage,         // Orvane --help
};
inline constexpr int kCliTextCount = static_cast<int>(CliText::WindowUsage) + 1;
const Bytes& CliMessage(CliText text, CliLanguage language);
// The pieces of orvane-cli --help, which its table of commands puts together: the word before
// the synopsis, the line under it, the text of each command and each option, the heading of the
// options and the lines at the end. A text of several lines has them without their indentation.
enum class CliHelp {
  UsagePrefix,
  Summary,
  OddsCommand,
  HorseCommand,
  InformationCommand,
  ResultsCommand,
  PreRaceCommand,
  AutoCommand,
  WatchCommand,
  UndoCommand,  // with the lines of its own options
  OptionsHeading,
  NewOption,
  IniOption,
  HostOption,
  DryRunOption,
  QuietOption,
  VerboseOption,
  HelpOption,
  VersionOption,
  OutputEncodingOption,
  Closing,
};
inline constexpr int kCliHelpCount = static_cast<int>(CliHelp::Closing) + 1;
const Bytes& CliHelpMessage(CliHelp piece, CliLanguage language);
// The language of a locale's name (UserLanguage, console.h): Japanese for "ja" and every "ja_..",
// "ja.." and "ja@..", English for anything else, the C locale ("C", "POSIX", "") included.
CliLanguage LanguageOfLocale(std::string_view locale);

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
const Bytes& WatchFolderCommand();    // the watch of the ZARN download folder, on or off
const Bytes& WatchFolderCaption();    // its folder browser's caption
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

const Bytes& CloseAboutDescription();  // what a screen reader says of its OK button

// Display-item settings dialog: the selector's two kinds and the captions.
const Bytes& PredictionComment();  // "予想コメント"
const Bytes& ResultComment();      // "結果コメント"
const Bytes& WritePlaceCaption();  // "書き込み場所"
const Bytes& ValueCaption();       // "値"
const Bytes& ExampleCaption();     // "表示例"
const Bytes& PreviewButton();      // "表示"
// The item whose end is too far, below TooLong ("%s": its label, "%d": its end column).
const Bytes& TooLongItem();
// What a screen reader says of the dialog's controls: of a row's fields, "%s" is the item's
// label; each name is followed by its description.
const Bytes& EnabledBoxName();
const Bytes& EnabledBoxDescription();
const Bytes& FrontPosName();
const Bytes& FrontPosDescription();
const Bytes& EndColumnName();
const Bytes& EndColumnDescription();
const Bytes& FrontTextName();
const Bytes& FrontTextDescription();
const Bytes& BackTextName();
const Bytes& BackTextDescription();
const Bytes& ExampleName();
const Bytes& ExampleDescription();
const Bytes& KindSelectorDescription();
const Bytes& PreviewDescription();
const Bytes& PreviewButtonDescription();
const Bytes& RealDataDescription();
const Bytes& HorseSelectorName();
const Bytes& HorseSelectorDescription();

}  // namespace orvane::msg
