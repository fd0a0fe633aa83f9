#!/usr/bin/env bash
# The Windows installer under Wine, as a Japanese user would use it (code page 932): a silent
# install for the current user, the installed orvane-cli.exe (with only the DLLs installed beside
# it) on the samples into a data folder named 競馬表, whose files must equal the committed sample
# run, then a silent uninstall that must leave no file, shortcut or registry entry behind.
#   tests/packaging/windows_installer_test.sh SETUP.EXE
set -euo pipefail
cd "$(dirname "$0")/../.."
setup=$(realpath "$1")
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/orvane-wine-installer.XXXXXX")
work=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT
# No Linux menu entries for the shortcut, no Mono or Gecko prompts, no DLL search path but the
# program's own folder.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d" WINEARCH=win64
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
unset WINEPATH QT_PLUGIN_PATH ORVANE_OUTPUT_ENCODING
fail() {
  echo "windows_installer_test: $*" >&2
  exit 1
}

wineboot --init >/dev/null 2>&1
wine "$setup" /S >/dev/null 2>&1
wineserver -w
installed=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Programs/Orvane' -type d)
[ -n "$installed" ] || fail "nothing installed under %LOCALAPPDATA%\\Programs\\Orvane"
for f in Orvane.exe orvane-cli.exe Orvane.html Qt6Core.dll platforms/qwindows.dll \
  styles/qwindowsvistastyle.dll translations/qtbase_ja.qm はじめにお読みください.txt LICENSE.txt \
  licenses/THIRD-PARTY-NOTICES.txt licenses/LGPL-3.txt licenses/GPL-3.txt Uninstall.exe; do
  [ -e "$installed/$f" ] || fail "not installed: $f"
done
shortcut=$(find "$WINEPREFIX/drive_c/users" -path '*/Start Menu/Programs/Orvane.lnk')
[ -n "$shortcut" ] || fail "no Start-menu entry"
entry=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane' 2>/dev/null) ||
  fail "no uninstall entry in the registry"
for value in DisplayName DisplayVersion DisplayIcon Publisher EstimatedSize UninstallString; do
  grep -q "^ *$value " <<<"$entry" || fail "the uninstall entry has no $value: $entry"
done

cp -r samples "$work/samples"
mkdir -p "$work/競馬表/MDATA" "$work/競馬表/HDATA"
(cd "$work" && wine "$installed/orvane-cli.exe" --ini samples/Orvane.ini --host 競馬表 auto \
  samples/JO061217.txt samples/KYA061217.txt samples/OZ061217.lzh samples/SEA061217.txt \
  samples/TY061217.txt >"$work/out" 2>"$work/err") || fail "orvane-cli.exe failed: $(cat "$work/err")"
# Its output to a file is in the code page, with CR LF.
[ "$(iconv -f CP932 -t UTF-8 "$work/out" | grep -c $'処理が終わりました。\r$')" = 5 ] ||
  fail "unexpected output: $(od -c "$work/out" | head)"
# Beside the data files: the import history (OrvaneBackup) and the folder lock (Orvane.lock).
diff -r -x OrvaneBackup -x Orvane.lock "$work/競馬表" tests/cli/sample-run/all >&2 ||
  fail "the installed program wrote other files"

wine "$installed/Uninstall.exe" /S >/dev/null 2>&1
wineserver -w
[ ! -e "$installed" ] || fail "left behind: $(find "$installed")"
[ ! -e "$shortcut" ] || fail "left behind: the Start-menu entry"
if wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane' >/dev/null 2>&1; then
  fail "left behind: the uninstall entry in the registry"
fi
echo "windows_installer_test: installed, ran the samples, uninstalled without a trace"
