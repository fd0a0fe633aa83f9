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

#define ORVANE_MESSAGE(name, text)         \
  const Bytes& name() {                    \
    static const Bytes bytes = ToCp932(text); \
    return bytes;                          \
  }

ORVANE_MESSAGE(AppTitle, "Orvane for ZARNer")

ORVANE_MESSAGE(NotANumber, "'%s' は数値ではありません")
ORVANE_MESSAGE(CannotCreate, "ﾌｧｲﾙ %s を作成できません")
ORVANE_MESSAGE(CannotOpen, "ﾌｧｲﾙ %s は開けません")
ORVANE_MESSAGE(ListIndexOutOfBounds, "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)")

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
ORVANE_MESSAGE(NotOddsData, "オッズデータではありません。")
ORVANE_MESSAGE(NotHorseData, "競走馬データではありません。")
ORVANE_MESSAGE(NotInformationData, "情報データではありません。")
ORVANE_MESSAGE(NotResultsData, "成績データではありません。")
ORVANE_MESSAGE(NotPreRaceData, "直前データではありません。")
ORVANE_MESSAGE(NotZarnData, "ZARNデータではありません。")
ORVANE_MESSAGE(UnsafeMeetingKey,
               "開催キー '%s' はファイル名に使えない文字を含んでいます。取り込みを中止しました。")

ORVANE_MESSAGE(TooLong, "文字数を６０文字以下にして下さい。")

#undef ORVANE_MESSAGE

}  // namespace orvane::msg
