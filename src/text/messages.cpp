#include "text/messages.h"

#include "text/cp932.h"

namespace orvane::msg {

Bytes Format(const Bytes& message, std::string_view argument) {
  for (std::size_t i = 0; i + 1 < message.size(); ++i) {
    if (message[i] == '%' && (message[i + 1] == 's' || message[i + 1] == 'd')) {
      return message.substr(0, i) + Bytes(argument) + message.substr(i + 2);
    }
  }
  return message;
}

#define ORVANE_MESSAGE(name, text)            \
  const Bytes& name() {                       \
    static const Bytes bytes = ToCp932(text); \
    return bytes;                             \
  }

ORVANE_MESSAGE(AppTitle, "Orvane for ZARNer")

ORVANE_MESSAGE(NotANumber, "'%s' は数値ではありません")
ORVANE_MESSAGE(CannotCreate, "ﾌｧｲﾙ %s を作成できません")
ORVANE_MESSAGE(CannotOpen, "ﾌｧｲﾙ %s は開けません")
ORVANE_MESSAGE(ListIndexOutOfBounds, "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)")

ORVANE_MESSAGE(NotRegularFile, "ﾌｧｲﾙ %s は通常のﾌｧｲﾙではないので開けません")
ORVANE_MESSAGE(TooLarge, "ﾌｧｲﾙ %s は 1GB を超えているので開けません")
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
ORVANE_MESSAGE(NotRunAfterCancel, "中止したため処理していません。")
ORVANE_MESSAGE(Running, "%s を処理しています...")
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
ORVANE_MESSAGE(UndoOptionsOnly, "--list と --force は undo にだけ付けられます。")
ORVANE_MESSAGE(UndoTakesNoFile, "undo に FILE は付けられません。")
ORVANE_MESSAGE(UnsafeMeetingKey,
               "開催キー '%s' はファイル名に使えない文字を含んでいます。取り込みを中止しました。")

// Odds converter and orvane-cli.
ORVANE_MESSAGE(UnsafeOddsName,
               "ファイル名 '%s' の3～8バイト目はファイル名に使えない文字を含んでいます。"
               "変換を中止しました。")
ORVANE_MESSAGE(NoCp932Name, "'%s' はシフトJISで表せない名前です。")
ORVANE_MESSAGE(
    CliUsage,
    "使い方: orvane-cli [OPTION]... COMMAND FILE...\n"
    "        orvane-cli [OPTION]... undo [--force | --list]\n"
    "ZARNのファイル (FILE) を一つずつ取り込み、VORTANのデータフォルダに書き込みます。\n"
    "COMMAND:\n"
    "  odds     ZARNオッズデータ (OZ) を変換\n"
    "  horse    ZARN競走馬データ (KYA, KYB) を取り込み\n"
    "  info     ZARN情報データ (JO) を取り込み\n"
    "  results  ZARN成績、前走データ (SEA, ZEA) を取り込み\n"
    "  prerace  ZARN直前データ (TY) を取り込み\n"
    "  auto     ファイル名の先頭で種類を選ぶ\n"
    "  undo     最後の取り込み (まだ戻していないもの) の前に戻す (FILE なし)。\n"
    "           取り込みの後に変更されたファイルがあれば何もしない (終了コード 1)\n"
    "             --force  それでも戻す      --list  取り込みの履歴を表示\n"
    "OPTION (COMMAND の前にも後にも置けます。-- の後はすべて COMMAND と FILE):\n"
    "  --ini FILE     環境ファイル (既定はカレントフォルダの Orvane.ini)。指定した\n"
    "                 ファイルが使えないときは何も取り込みません。書き込みはしません\n"
    "  --host DIR     VORTANデータフォルダ (既定は環境ファイルの設定)\n"
    "  -n, --dry-run  すべて取り込むが、何も書き込まない (表示は本当の実行と同じ)\n"
    "  -q, --quiet    完了の行を表示しない\n"
    "  -v, --verbose  書き込んだファイルごとに、変更・追加・そのままの数を表示\n"
    "  -h, --help     この説明\n"
    "      --version  バージョン\n"
    "      --output-encoding ENC\n"
    "                 ファイルやパイプへの出力の文字コード (Windows)。system は\n"
    "                 コンソールのコードページと CR LF (既定)、utf-8 は UTF-8 と LF。\n"
    "                 環境変数 ORVANE_OUTPUT_ENCODING でも指定できます\n"
    "Windows では \\\" が引用符そのものになるため、引用符で囲んだ名前の最後の \\ は\n"
    "省いて下さい (--host \"D:\\VORTAN\" と書きます。\"D:\\VORTAN\\\" は誤り)。\n"
    "完了は標準出力に「FILE: 処理が終わりました。」、種類違いとエラーは標準エラーに\n"
    "「orvane-cli: FILE: メッセージ」と出ます。\n"
    "終了コード: 0 すべて完了、1 種類違いがあり、エラーはない、\n"
    "            2 エラー、または使い方か環境ファイルの誤り\n"
    "\n"
    "Usage: orvane-cli [OPTION]... COMMAND FILE...\n"
    "       orvane-cli [OPTION]... undo [--force | --list]\n"
    "Imports ZARN files (FILE) one by one into the VORTAN data folder.\n"
    "COMMAND:\n"
    "  odds     convert ZARN odds data (OZ)\n"
    "  horse    import ZARN horse data (KYA, KYB)\n"
    "  info     import ZARN information data (JO)\n"
    "  results  import ZARN results and previous-race data (SEA, ZEA)\n"
    "  prerace  import ZARN pre-race data (TY)\n"
    "  auto     choose the kind by the start of each file name\n"
    "  undo     take back the last import not yet taken back (no FILE); nothing is\n"
    "           done when a file was changed after that import (status 1)\n"
    "             --force  take it back all the same   --list  show the history\n"
    "OPTION (before or after COMMAND; everything after -- is COMMAND and FILE):\n"
    "  --ini FILE     settings file, which must be readable (default: Orvane.ini in\n"
    "                 the current folder); it is never written\n"
    "  --host DIR     VORTAN data folder (default: the one in the settings)\n"
    "  -n, --dry-run  run every import but write nothing (the same lines as a real run)\n"
    "  -q, --quiet    no completion lines\n"
    "  -v, --verbose  per file written, the horses changed and added and the lines kept\n"
    "  -h, --help     this text\n"
    "      --version  the version\n"
    "      --output-encoding ENC\n"
    "                 encoding of output to a file or a pipe (Windows): system is the\n"
    "                 console's code page with CR LF (default), utf-8 is UTF-8 with LF;\n"
    "                 also the environment variable ORVANE_OUTPUT_ENCODING\n"
    "On Windows \\\" stands for a quote itself: leave out the last \\ of a quoted name\n"
    "(write --host \"D:\\VORTAN\", not \"D:\\VORTAN\\\").\n"
    "A completion is \"FILE: 処理が終わりました。\" on standard output; a wrong kind or an\n"
    "error is \"orvane-cli: FILE: MESSAGE\" on standard error.\n"
    "Exit status: 0 all completed, 1 a wrong kind and no error,\n"
    "             2 an error, or a usage or settings error")
ORVANE_MESSAGE(OtherIniVersion, "%s: 設定ファイルのバージョンが違います。")
ORVANE_MESSAGE(CannotWriteOutput, "標準出力に書き込めません。")

ORVANE_MESSAGE(UnrecognizedOption, "unrecognized option '%s'")
ORVANE_MESSAGE(InvalidOption, "invalid option -- '%s'")
ORVANE_MESSAGE(MissingArgument, "option '%s' requires an argument")
ORVANE_MESSAGE(EmptyArgument, "%s の名前が空です。")
ORVANE_MESSAGE(NoArgumentAllowed, "option '%s' doesn't allow an argument")
ORVANE_MESSAGE(AmbiguousOption, "option '%s' is ambiguous; possibilities:")
ORVANE_MESSAGE(NoCommand,
               "COMMAND がありません (odds, horse, info, results, prerace, auto, undo)。")
ORVANE_MESSAGE(UnknownCommand,
               "'%s' は COMMAND ではありません (odds, horse, info, results, prerace, auto, undo)。")
ORVANE_MESSAGE(UnknownEncoding, "'%s' は --output-encoding に使えません (utf-8, system)。")
ORVANE_MESSAGE(NoFile, "FILE がありません。")
ORVANE_MESSAGE(TryHelp, "Try 'orvane-cli --help' for more information.")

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

// Display-item settings dialog.
ORVANE_MESSAGE(PredictionComment, "予想コメント")
ORVANE_MESSAGE(ResultComment, "結果コメント")
ORVANE_MESSAGE(WritePlaceCaption, "書き込み場所")
ORVANE_MESSAGE(ValueCaption, "値")
ORVANE_MESSAGE(ExampleCaption, "表示例")
ORVANE_MESSAGE(PreviewButton, "表示")

#undef ORVANE_MESSAGE

}  // namespace orvane::msg
