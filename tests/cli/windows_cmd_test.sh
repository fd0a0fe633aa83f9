#!/usr/bin/env bash
# orvane-cli.exe as cmd runs it under a Japanese locale (code page 932): what it writes to a file
# or a pipe must be what type, find and a batch file's >> log read, CP932 with CR LF, unless UTF-8
# is asked for. Run by ctest with LANG=ja_JP.UTF-8.
#   tests/cli/windows_cmd_test.sh WINE_RUN ORVANE_CLI_EXE SAMPLES
set -euo pipefail
run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$2" "$work/orvane-cli.exe"
cp -r "$3" "$work/samples"
mkdir -p "$work/vortan/MDATA" "$work/vortan/HDATA"
cd "$work"
failures=0
fail() {
  echo "windows_cmd_test: $*" >&2
  failures=$((failures + 1))
}
cmd() { "$run" cmd /c "$1"; }
# same FILE TEXT: FILE holds exactly TEXT in CP932.
same() { printf '%s' "$2" | iconv -f UTF-8 -t CP932 | cmp -s "$1" -; }

cli='orvane-cli.exe --ini samples\Orvane.ini --host vortan -n'
line='samples\JO061217.txt: 処理が終わりました。'

cmd "$cli info samples\\JO061217.txt > out.txt"
same out.txt "$line"$'\r\n' ||
  fail "> out.txt is not CP932 with CR LF: $(od -c out.txt | head -n 4)"

cmd "echo 開始>> log.txt & $cli info samples\\JO061217.txt >> log.txt"
same log.txt $'開始 \r\n'"$line"$'\r\n' ||
  fail ">> log.txt after echo is not one CP932 file with CR LF: $(od -c log.txt | head -n 6)"

# Wine's find takes its text without the quotes that Windows' find wants.
cmd "$cli info samples\\JO061217.txt | find 処理 > found.txt" ||
  fail "| find 処理 finds nothing"
cmp -s found.txt out.txt || fail "| find 処理 found: $(od -c found.txt | head -n 4)"

# A character that CP932 lacks is the code page's replacement character, not left out.
cmd "$cli info café.txt 2> err.txt" && fail "a missing file was imported"
iconv -f CP932 -t UTF-8 err.txt | grep -q '^orvane-cli: caf?\.txt: ' ||
  fail "2> err.txt: $(od -c err.txt | head -n 4)"

# UTF-8 asked for: the bytes of the Linux build.
cmd "$cli --output-encoding=utf-8 info samples\\JO061217.txt > utf8.txt"
printf '%s\n' "$line" | cmp -s utf8.txt - || fail "--output-encoding=utf-8: $(od -c utf8.txt | head)"
cmd "set ORVANE_OUTPUT_ENCODING=utf-8&& $cli info samples\\JO061217.txt > utf8-variable.txt"
cmp -s utf8.txt utf8-variable.txt || fail "ORVANE_OUTPUT_ENCODING=utf-8: $(od -c utf8-variable.txt)"
exit $((failures > 0))
