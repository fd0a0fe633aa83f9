#include "text/messages.h"

#include <array>
#include <vector>

#include "text/cp932.h"

namespace orvane::msg {

// Works on bytes, not characters, and fills one placeholder per call, from left to right. "%s
// version %s" therefore needs two calls: with "A" the first gives "A version %s", and with "1" the
// second gives "A version 1". The second call scans from the start again, inserted text included,
// so an argument that itself holds "%s" or "%d" would be filled in place of the next real
// placeholder. The argument goes in unconverted, so it must already be in the encoding of the
// message.
Bytes Format(const Bytes& message, std::string_view argument) {
  // Comparing i + 1 with size(), rather than i with size() - 1, matters for an empty message: the
  // size is unsigned, and 0 - 1 would wrap to a huge bound. The condition also keeps message[i +
  // 1] inside the text, so a lone "%" as the last byte is never taken for a placeholder.
  for (std::size_t i = 0; i + 1 < message.size(); ++i) {
    // A byte search is sound in CP932 because the second byte of a two-byte character is 0x40 or
    // above, while "%" is 0x25: a match cannot begin in the middle of a character. Both letters
    // are treated alike, so a number has to arrive already written out as text. There is no escape
    // and no width: "%5d" is left as it stands, and in "%%s" the second "%" starts the
    // placeholder, leaving the first one in the result.
    if (message[i] == '%' && (message[i + 1] == 's' || message[i + 1] == 'd')) {
      // With "option '%s' requires an argument" and the argument "--ini", i is 8: the first 8
      // bytes are kept, the argument follows, and the rest resumes at byte 10 with the closing
      // quote. The loop condition keeps i + 2 within size(), so a placeholder at the very end just
      // leaves an empty tail. Returning here is what limits a call to one replacement.
      return message.substr(0, i) + Bytes(argument) + message.substr(i + 2);
    }
  }
  // Without a placeholder the message comes back unchanged and the argument is dropped without any
  // sign, so one Format call too many does no harm but also shows nothing.
  return message;
}

// Defines one text function. The static inside it is initialized at the first call, which C++
// guarantees to happen once even when several threads arrive together, and a text that is never
// asked for is never converted. Callers may keep the reference while the program runs, as the
// object is not rebuilt. Adjacent literals join into one, so a long text can span lines and still
// be a single macro argument; commas within the quotes do not split it. The name must match a
// declaration in the header, or callers cannot see the function.
#define ORVANE_MESSAGE(name, text)            \
  const Bytes& name() {                       \
    static const Bytes bytes = ToCp932(text); \
    return bytes;                             \
  }

// In the texts from here on, the number and order of placeholders are a contract with the callers,
// since Format fills by position only. ChangeFigures, for example, takes the changed, added and
// kept counts in that order; rewording it so that the added count comes first would swap the
// figures without an error.
ORVANE_MESSAGE(AppTitle, "Orvane for ZARNer")

ORVANE_MESSAGE(NotANumber, "'%s' は数値ではありません")
ORVANE_MESSAGE(CannotCreate, "ﾌｧｲﾙ %s を作成できません")
ORVANE_MESSAGE(CannotOpen, "ﾌｧｲﾙ %s は開けません")
ORVANE_MESSAGE(ListIndexOutOfBounds, "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)")

ORVANE_MESSAGE(NotRegularFile, "ﾌｧｲﾙ %s は通常のﾌｧｲﾙではないので開けません")
ORVANE_MESSAGE(TooLarge, "ﾌｧｲﾙ %s は 1GB を超えているので開けません")
ORVANE_MESSAGE(MemberTooLarge, "書庫 %s の中のﾌｧｲﾙ %s は 256MB を超えているので開けません")
ORVANE_MESSAGE(ForeignLink, "ﾘﾝｸ %s は持ち主の違うﾃﾞｰﾀﾌｫﾙﾀﾞの外のﾌｧｲﾙを指しているので使えません")
ORVANE_MESSAGE(DiskFull, "ﾃﾞｨｽｸに空きがないので ﾌｧｲﾙ %s を作成できません")
ORVANE_MESSAGE(OutOfMemory, "メモリが足りないため、処理を中止しました。")
ORVANE_MESSAGE(FolderBusy,
               "データフォルダ %s は別の取り込みが使用中です。\n"
               "何も書き込んでいません。しばらくしてからもう一度実行して下さい。")
ORVANE_MESSAGE(
    ChangedMeanwhile,
    "ﾌｧｲﾙ %s は取り込み中に他のプログラムが書き換え続けたため、取り込みを中止しました。\n"
    "何も書き込んでいません。もう一度実行して下さい。")

ORVANE_MESSAGE(FirstStart,
               "ダウンロード、誠にありがとうございます。\n"
               "m(..)m\n"
               "まず最初にヘルプをお読みになって下さい。\n"
               "それから、各環境を設定して、その後にデータの\n"
               "取り込みを行って下さい。")
ORVANE_MESSAGE(VersionMismatch,
               "今回のバージョンは旧バージョンとは\n"
               "環境ファイルの互換性がありません。\n"
               "御面倒ですが、再度各環境を設定して下さい。\n"
               "ダウンロード、誠にありがとうございます。\n"
               "m(..)m")

ORVANE_MESSAGE(Completed, "処理が終わりました。")
ORVANE_MESSAGE(Cancelled, "処理を中止しました。中止するまでに保存した内容はそのまま残っています。")
ORVANE_MESSAGE(CancelledNothingWritten, "処理を中止しました。ファイルは何も変更していません。")
ORVANE_MESSAGE(NotRunAfterCancel, "中止したため処理していません。")
ORVANE_MESSAGE(CancelButton, "キャンセル")
ORVANE_MESSAGE(ProgressImporting, "取り込み中: %s")
ORVANE_MESSAGE(ProgressSaving, "保存中: %s")
ORVANE_MESSAGE(ProgressUndoing, "元に戻しています: %s")
ORVANE_MESSAGE(ProgressReading, "読み込み中: %s")
ORVANE_MESSAGE(ProgressStopping, "中止しています...")
ORVANE_MESSAGE(ProgressBarName, "進み具合")
ORVANE_MESSAGE(RestInDetails, "… (全文は「詳細」にあります)")
ORVANE_MESSAGE(StoppedAtLine, "%s の %d 行目で止まりました。")
ORVANE_MESSAGE(StoppedInFile, "%s の最後の行の後で止まりました。")
ORVANE_MESSAGE(WrittenBeforeError, "止まるまでに書き込んだファイルは「詳細」のとおりです。")
ORVANE_MESSAGE(NothingWritten, "ファイルは何も変更していません。")
ORVANE_MESSAGE(UndoAfterError, "ファイル メニューの「元に戻す」で、この取り込みの前に戻せます。")
ORVANE_MESSAGE(NotOddsData, "オッズデータではありません。")
ORVANE_MESSAGE(NotHorseData, "競走馬データではありません。")
ORVANE_MESSAGE(NotInformationData, "情報データではありません。")
ORVANE_MESSAGE(NotResultsData, "成績データではありません。")
ORVANE_MESSAGE(NotPreRaceData, "直前データではありません。")
ORVANE_MESSAGE(NotZarnData, "ZARNデータではありません。")
ORVANE_MESSAGE(ChangeFigures, "変更 %d頭、追加 %d頭、そのまま %d行")

ORVANE_MESSAGE(CannotRemove, "ﾌｧｲﾙ %s を削除できません")
ORVANE_MESSAGE(NothingToUndo, "元に戻せる取り込みはありません。")
ORVANE_MESSAGE(UndoQuestion, "%s を取り込む前に戻しますか？")
ORVANE_MESSAGE(ChangedSinceImport, "次のファイルは、取り込みの後に変更されています。")
ORVANE_MESSAGE(UndoAnyway, "その変更を捨てて、取り込む前に戻しますか？")
ORVANE_MESSAGE(UndoNeedsForce, "その変更を捨てて戻すには --force を付けて下さい。")
ORVANE_MESSAGE(Undone, "%s を取り込む前に戻しました。")
ORVANE_MESSAGE(UndoneMark, "(戻し済み)")
ORVANE_MESSAGE(FilesCount, "ファイル")
ORVANE_MESSAGE(NoDataFolder, "データフォルダ %s がありません。")
ORVANE_MESSAGE(UndoThroughLink,
               "ﾌｧｲﾙ %s の場所がリンクに変わったか、リンクの先が取り込みの時と違うので、"
               "元に戻せません。何も変更していません。")
ORVANE_MESSAGE(ImportDamaged, "%s の履歴は壊れているので、元に戻せません。")
ORVANE_MESSAGE(ForeignImport,
               "%s は別のデータフォルダの取り込みなので、元に戻せません。何も変更していません。")
ORVANE_MESSAGE(DropHint,
               "この取り込みを履歴から外すと (データファイルは変更しません)、"
               "それより前の取り込みを元に戻せます。")
ORVANE_MESSAGE(Dropped, "%s を履歴から外しました。データファイルは変更していません。")
ORVANE_MESSAGE(NothingToDrop, "履歴から外せる取り込みはありません。")
ORVANE_MESSAGE(DropQuestion, "%s を履歴から外しますか？")
ORVANE_MESSAGE(DamagedMark, "(壊れています)")
ORVANE_MESSAGE(OtherFolderMark, "(別のデータフォルダ)")
ORVANE_MESSAGE(HistoryLink, "%s はリンクです。")
ORVANE_MESSAGE(HistoryUnreadable, "%s は読めません。")
ORVANE_MESSAGE(HistoryNotManifest, "%s は履歴の書式に合いません。")
ORVANE_MESSAGE(HistoryOldVersion,
               "%s は古い版の履歴で、このデータフォルダのものか確かめられません。")
ORVANE_MESSAGE(HistoryCopyDamaged, "控えのﾌｧｲﾙ %s は読めないか、取り込みの時と違います。")
ORVANE_MESSAGE(UnsafeMeetingKey,
               "開催キー '%s' はファイル名に使えない文字を含んでいます。取り込みを中止しました。")

// Odds converter and orvane-cli.
ORVANE_MESSAGE(UnsafeOddsName,
               "ファイル名 '%s' の3～8バイト目はファイル名に使えない文字を含んでいます。"
               "変換を中止しました。")
ORVANE_MESSAGE(NoCp932Name, "'%s' はシフトJISで表せない名前です。")
ORVANE_MESSAGE(OtherIniVersion, "%s: 設定ファイルのバージョンが違います。")
ORVANE_MESSAGE(CannotWriteOutput, "標準出力に書き込めません。")
ORVANE_MESSAGE(ImportedBefore, "取り込み済みです (%s %s)。")
ORVANE_MESSAGE(DamagedLedger,
               "取り込み済みファイルの記録 %s が壊れているため、使えません。\n"
               "中身を確かめて、直すか削除して下さい。")
ORVANE_MESSAGE(NothingChanged, "変更はありません。")
ORVANE_MESSAGE(Watching, "%s に届くファイルを取り込みます。終わるには Ctrl+C を押して下さい。")
ORVANE_MESSAGE(NoDisplay,
               "画面 (DISPLAY、WAYLAND_DISPLAY) がないため、ウィンドウを開けません。\n"
               "画面のないところでは orvane-cli で取り込めます。")

namespace {

// The usage in each language. Every line fits 80 columns of a terminal, where a Japanese
// character takes two.
// The pieces of orvane-cli --help, English and Japanese, in the order of CliHelp. The command
// line's table of commands (cli/commands.cpp) lays them out: each line of a command's or an
// option's text is indented to its column there.
constexpr const char* kCliHelpTexts[kCliHelpCount][2] = {
    {"Usage: ", "使い方: "},
    {"Imports ZARN files (FILE) one by one into the VORTAN data folder.",
     "ZARNのファイル (FILE) を一つずつ取り込み、VORTANのデータフォルダに書き込みます。"},
    {"convert ZARN odds data (OZ)", "ZARNオッズデータ (OZ) を変換"},
    {"import ZARN horse data (KYA, KYB)", "ZARN競走馬データ (KYA, KYB) を取り込み"},
    {"import ZARN information data (JO)", "ZARN情報データ (JO) を取り込み"},
    {"import ZARN results and previous-race data (SEA, ZEA)",
     "ZARN成績、前走データ (SEA, ZEA) を取り込み"},
    {"import ZARN pre-race data (TY)", "ZARN直前データ (TY) を取り込み"},
    {"choose the kind by the start of each file name", "ファイル名の先頭で種類を選ぶ"},
    {"import each new ZARN file that arrives in DIR, until interrupted",
     "DIR に届く新しいZARNのファイルを、止めるまで取り込み続ける"},
    {"take back the last import not yet taken back; nothing is done when\n"
     "a file was changed after that import (status 1)\n"
     "  --force  take it back all the same   --list  show the history\n"
     "  --drop   take the last import out of the history (no data file is\n"
     "           changed)",
     "最後の取り込み (まだ戻していないもの) の前に戻す。取り込みの後に\n"
     "変更されたファイルがあれば何もしない (終了コード 1)\n"
     "  --force  それでも戻す      --list  取り込みの履歴を表示\n"
     "  --drop   最後の取り込みを履歴から外す (データファイルは変更しない)"},
    {"OPTION (before or after COMMAND; everything after -- is COMMAND and FILE):",
     "OPTION (COMMAND の前にも後にも置けます。-- の後はすべて COMMAND と FILE):"},
    {"only files not imported into the data folder before; a FILE\n"
     "may be a DIR: its ZARN files (.txt, .lzh), in name order",
     "データフォルダにまだ取り込んでいないファイルだけ。FILE が\n"
     "フォルダなら、その中のZARNのファイル (.txt、.lzh) を名前順に"},
    {"settings file, which must be readable (default: Orvane.ini in\n"
     "the current folder); it is never written",
     "環境ファイル (既定はカレントフォルダの Orvane.ini)。指定した\n"
     "ファイルが使えないときは何も取り込みません。書き込みはしません"},
    {"VORTAN data folder (default: the one in the settings)",
     "VORTANデータフォルダ (既定は環境ファイルの設定)"},
    {"run every import but write nothing (the lines of a real run)",
     "すべて取り込むが、何も書き込まない (表示は本当の実行と同じ)"},
    {"no completion lines", "完了の行を表示しない"},
    {"per file written, the horses changed, the horses added and the\n"
     "lines kept",
     "書き込んだファイルごとに、変更・追加・そのままの数を表示"},
    {"this text", "この説明"},
    {"the version", "バージョン"},
    {"encoding of output to a file or a pipe (Windows): system is\n"
     "the console's code page with CR LF (default), utf-8 is UTF-8\n"
     "with LF; also the environment variable ORVANE_OUTPUT_ENCODING",
     "ファイルやパイプへの出力の文字コード (Windows)。system は\n"
     "コンソールのコードページと CR LF (既定)、utf-8 は UTF-8 と LF。\n"
     "環境変数 ORVANE_OUTPUT_ENCODING でも指定できます"},
    {"On Windows \\\" stands for a quote itself: leave out the last \\ of a quoted name\n"
     "(write --host \"D:\\VORTAN\", not \"D:\\VORTAN\\\").\n"
     "A completion is \"FILE: 処理が終わりました。\" on standard output; a wrong kind\n"
     "or an error is \"orvane-cli: FILE: MESSAGE\" on standard error.\n"
     "Exit status: 0 all completed, 1 a wrong kind and no error,\n"
     "             2 an error, or a usage or settings error",
     "Windows では \\\" が引用符そのものになるため、引用符で囲んだ名前の最後の \\ は\n"
     "省いて下さい (--host \"D:\\VORTAN\" と書きます。\"D:\\VORTAN\\\" は誤り)。\n"
     "完了は標準出力に「FILE: 処理が終わりました。」、種類違いとエラーは標準エラーに\n"
     "「orvane-cli: FILE: メッセージ」と出ます。\n"
     "終了コード: 0 すべて完了、1 種類違いがあり、エラーはない、\n"
     "            2 エラー、または使い方か環境ファイルの誤り"},
};

// English, Japanese; in the order of CliText.
constexpr const char* kCliTexts[kCliTextCount][2] = {
    {"Try 'orvane-cli --help' for more information.",
     "詳しくは 'orvane-cli --help' を実行して下さい。"},
    {"unrecognized option '%s'", "オプション '%s' を認識できません"},
    {"invalid option -- '%s'", "無効なオプション -- '%s'"},
    {"option '%s' requires an argument", "オプション '%s' には引数が必要です"},
    {"the name after %s is empty", "%s の名前が空です。"},
    {"option '%s' doesn't allow an argument", "オプション '%s' は引数を取ることができません"},
    {"option '%s' is ambiguous; possibilities:", "オプション '%s' は曖昧です。候補:"},
    {"no COMMAND (odds, horse, info, results, prerace, auto, watch, undo)",
     "COMMAND がありません (odds, horse, info, results, prerace, auto, watch, undo)。"},
    {"'%s' is not a COMMAND (odds, horse, info, results, prerace, auto, watch, undo)",
     "'%s' は COMMAND ではありません (odds, horse, info, results, prerace, auto, watch, "
     "undo)。"},
    {"no FILE", "FILE がありません。"},
    {"--list, --force and --drop go with undo only",
     "--list、--force と --drop は undo にだけ付けられます。"},
    {"undo takes no FILE", "undo に FILE は付けられません。"},
    {"only one of --list, --force and --drop can be given",
     "--list、--force と --drop は一つだけ付けられます。"},
    {"--new does not go with undo", "--new は undo には付けられません。"},
    {"watch takes one DIR", "watch には DIR を一つだけ付けて下さい。"},
    {"'%s' is not an output encoding (utf-8, system)",
     "'%s' は --output-encoding に使えません (utf-8, system)。"},
    {"Usage: Orvane [-h | --help | --version]\n"
     "Shows the window of Orvane, which writes ZARN racing data into the VORTAN data\n"
     "folder. Its settings (Orvane.ini) and help page (Orvane.html) are in the current\n"
     "folder; orvane-cli runs the same imports without a window.\n"
     "  -h, --help  this text\n"
     "  --version   the version",
     "使い方: Orvane [-h | --help | --version]\n"
     "Orvane のウィンドウを開きます。ZARNの競馬データをVORTANのデータフォルダに\n"
     "書き込みます。設定 (Orvane.ini) とヘルプ (Orvane.html) はカレントフォルダの\n"
     "ものです。ウィンドウなしの取り込みは orvane-cli で行えます。\n"
     "  -h, --help  この説明\n"
     "  --version   バージョン"},
};

}  // namespace

CliLanguage LanguageOfLocale(std::string_view locale) {
  const bool japanese = locale.starts_with("ja") && (locale.size() == 2 || locale[2] == '_' ||
                                                     locale[2] == '.' || locale[2] == '@');
  return japanese ? CliLanguage::Japanese : CliLanguage::English;
}

const Bytes& CliMessage(CliText text, CliLanguage language) {
  static const auto table = [] {
    std::vector<std::array<Bytes, 2>> converted;
    for (const auto& texts : kCliTexts) converted.push_back({ToCp932(texts[0]), ToCp932(texts[1])});
    return converted;
  }();
  return table[static_cast<std::size_t>(text)][language == CliLanguage::Japanese ? 1 : 0];
}

const Bytes& CliHelpMessage(CliHelp piece, CliLanguage language) {
  static const auto table = [] {
    std::vector<std::array<Bytes, 2>> converted;
    for (const auto& texts : kCliHelpTexts)
      converted.push_back({ToCp932(texts[0]), ToCp932(texts[1])});
    return converted;
  }();
  return table[static_cast<std::size_t>(piece)][language == CliLanguage::Japanese ? 1 : 0];
}

ORVANE_MESSAGE(TooLong, "文字数を６０文字以下にして下さい。")
ORVANE_MESSAGE(RealDataButton, "実データ...")
ORVANE_MESSAGE(RealDataTitle, "表示例に使うZARNデータを開く")
ORVANE_MESSAGE(SampleValues, "見本の値 (ZZ9.9 など)")
ORVANE_MESSAGE(NoCommentData, "オッズデータはコメントに書き込まないため、表示例には使えません。")

// Main window.
// A message box breaks a long line wherever it runs out of room, so these break at the ends of
// phrases themselves, and give the path, which may be long, a line of its own.
ORVANE_MESSAGE(NoCp932Folder,
               "次のフォルダの名前には、シフトJISで表せない文字が含まれています。\n"
               "%s\n"
               "このフォルダはVORTANデータフォルダに設定できません。\n"
               "設定は変わっていません。別のフォルダを選んで下さい。")
// The folder is named as the window shows it then: ".\" on Windows, "./" elsewhere.
const Bytes& NoCp932StartFolder() {
  static const Bytes bytes = ToCp932(
      "起動したフォルダの名前には、シフトJISで表せない文字が含まれています。\n"
      "%s\n"
      "環境ファイル Orvane.ini とヘルプは、\n"
      "このフォルダを「." +
      std::string(1, kPathSeparator) + "」として扱います。");
  return bytes;
}
ORVANE_MESSAGE(HelpNotOpened,
               "ヘルプを開けませんでした。\n"
               "%s\n"
               "このファイルがあるか、HTMLファイルを開くブラウザが\n"
               "設定されているかを確かめて下さい。")

// Display-item settings dialog: its text fields.
ORVANE_MESSAGE(NoCp932Char,
               "シフトJISで表せない文字は入力できません。\n入力した文字を取り消しました。")
ORVANE_MESSAGE(NoLineBreak, "改行は入力できません。\n入力した文字を取り消しました。")

// Open-file dialog titles.
ORVANE_MESSAGE(OpenOddsTitle, "ZARNオッズデータを開く")
ORVANE_MESSAGE(OpenHorseTitle, "ZARN競走馬データを開く")
ORVANE_MESSAGE(OpenInformationTitle, "ZARN情報データを開く")
ORVANE_MESSAGE(OpenResultsTitle, "ZARN成績、前走データを開く")
ORVANE_MESSAGE(OpenPreRaceTitle, "ZARN直前データを開く")

// Main window.
ORVANE_MESSAGE(FileMenu, "ファイル")
ORVANE_MESSAGE(ImportOddsCommand, "ZARNオッズデータ読み込み変換")
ORVANE_MESSAGE(ImportHorseCommand, "ZARN競走馬データ取り込み")
ORVANE_MESSAGE(ImportInformationCommand, "ZARN情報データ取り込み")
ORVANE_MESSAGE(ImportResultsCommand, "ZARN成績,前走データ取り込み")
ORVANE_MESSAGE(ImportResultsHint, "ZARN成績、直前データ取り込み")
ORVANE_MESSAGE(ImportPreRaceCommand, "ZARN直前データ取り込み")
ORVANE_MESSAGE(ExitCommand, "終了")
ORVANE_MESSAGE(UndoCommand, "元に戻す")
ORVANE_MESSAGE(WatchFolderCommand, "ダウンロードフォルダを見張って取り込む")
ORVANE_MESSAGE(WatchFolderCaption, "見張るZARNのダウンロードフォルダ")
ORVANE_MESSAGE(SettingsMenu, "設定")
ORVANE_MESSAGE(DataFolderCommand, "VORTANデータフォルダの設定")
ORVANE_MESSAGE(ItemSettingsCommand, "データ表示項目の設定")
ORVANE_MESSAGE(HelpMenu, "ヘルプ")
ORVANE_MESSAGE(ShowHelpCommand, "ヘルプの表示")
ORVANE_MESSAGE(AboutCommand, "バージョン情報")
ORVANE_MESSAGE(DataFolderCaption, "現在設定されているVORTANデータフォルダ")

// About box.
ORVANE_MESSAGE(VersionLine, "%s version %s")
ORVANE_MESSAGE(MakerName, "Quillon")
ORVANE_MESSAGE(OkButton, "OK")
ORVANE_MESSAGE(CloseAboutDescription, "バージョン情報を閉じます")

// Display-item settings dialog.
ORVANE_MESSAGE(PredictionComment, "予想コメント")
ORVANE_MESSAGE(ResultComment, "結果コメント")
ORVANE_MESSAGE(WritePlaceCaption, "書き込み場所")
ORVANE_MESSAGE(ValueCaption, "値")
ORVANE_MESSAGE(ExampleCaption, "表示例")
ORVANE_MESSAGE(PreviewButton, "表示")
ORVANE_MESSAGE(TooLongItem, "「%s」が %d 桁目まで届いています。")
ORVANE_MESSAGE(EnabledBoxName, "%s: 書き込む")
ORVANE_MESSAGE(EnabledBoxDescription, "この項目をコメントに書き込むかどうか")
ORVANE_MESSAGE(FrontPosName, "%s: 位置")
ORVANE_MESSAGE(FrontPosDescription, "この項目を書き始める桁 (0 から 60)")
ORVANE_MESSAGE(EndColumnName, "%s: 終わりの桁")
ORVANE_MESSAGE(EndColumnDescription, "この項目が終わる桁 (変更できません)")
ORVANE_MESSAGE(FrontTextName, "%s: 前の文字")
ORVANE_MESSAGE(FrontTextDescription, "値の前に書く文字")
ORVANE_MESSAGE(BackTextName, "%s: 後の文字")
ORVANE_MESSAGE(BackTextDescription, "値の後に書く文字")
ORVANE_MESSAGE(ExampleName, "%s: 表示例")
ORVANE_MESSAGE(ExampleDescription, "この項目の書き込み例")
ORVANE_MESSAGE(KindSelectorDescription, "設定するコメントの種類")
ORVANE_MESSAGE(PreviewDescription, "書き込む項目を並べたコメント全体の例")
ORVANE_MESSAGE(PreviewButtonDescription, "コメント全体の表示例を作り直します")
ORVANE_MESSAGE(RealDataDescription, "ZARNのファイルを選び、その馬のコメントを表示例にします")
ORVANE_MESSAGE(HorseSelectorName, "表示例の馬")
ORVANE_MESSAGE(HorseSelectorDescription, "見本の値か、実データの馬")

#undef ORVANE_MESSAGE

}  // namespace orvane::msg
