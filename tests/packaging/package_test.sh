#!/usr/bin/env bash
# The Debian packages, end to end: made by CPack from this build tree, orvane-cli (no Qt) and
# orvane (the window program, which depends on it), checked by lintian and the desktop and
# AppStream validators, unpacked into a temporary root, their files in their places; then the
# unpacked orvane-cli runs the examples of its man page on the samples it ships and completes
# words in bash, and the unpacked launcher starts the window program in a temporary HOME, or
# says that there is no display.
# Arguments: cpack, the build tree, the source tree, the version, the desktop id.
set -euo pipefail
cpack=$1 build=$2 source=$3 version=$4 id=$5

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in dpkg-deb lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup --test installs it)"
done

tmp=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >/dev/null
deb=$(echo "$tmp"/out/orvane_"$version"_*.deb)
cli_deb=$(echo "$tmp"/out/orvane-cli_"$version"_*.deb)
[ -f "$deb" ] || fail "no package orvane_${version}_*.deb"
[ -f "$cli_deb" ] || fail "no package orvane-cli_${version}_*.deb"
for package in "$cli_deb" "$deb"; do
  lintian --fail-on error "$package" 2>/dev/null || fail "lintian reports errors: $package"
done
# The command line installs on a server without Qt; the window brings the command line.
depends=$(dpkg-deb -f "$cli_deb" Depends)
[[ $depends == *liblhasa0* ]] || fail "orvane-cli's Depends lacks liblhasa0: $depends"
[[ $depends != *qt* && $depends != *orvane* ]] || fail "orvane-cli depends on $depends"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 "orvane-cli (= $version)"; do
  [[ $depends == *"$needed"* ]] || fail "orvane's Depends lacks $needed: $depends"
done

root=$tmp/root
cli_root=$tmp/cli-root
dpkg-deb -x "$cli_deb" "$cli_root"
for file in bin/orvane-cli share/man/man1/orvane-cli.1.gz share/man/ja/man1/orvane-cli.1.gz \
  share/bash-completion/completions/orvane-cli share/doc/orvane-cli/examples/Orvane.ini \
  share/doc/orvane-cli/{copyright,changelog.gz,CHANGELOG.md}; do
  [ -f "$cli_root/usr/$file" ] || fail "orvane-cli lacks /usr/$file"
done
[ "$(dpkg-deb -c "$cli_deb" | grep -c -e bin/Orvane -e share/orvane/)" = 0 ] ||
  fail "orvane-cli holds the window's files"
dpkg-deb -x "$deb" "$root"
for file in bin/Orvane bin/orvane-start share/orvane/Orvane.html \
  share/applications/"$id".desktop share/metainfo/"$id".metainfo.xml \
  share/icons/hicolor/scalable/apps/"$id".svg share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/"$id".png \
  share/man/man1/{Orvane,orvane-start}.1.gz share/man/ja/man1/Orvane.1.gz \
  share/doc/orvane/{copyright,changelog.gz,CHANGELOG.md}; do
  [ -f "$root/usr/$file" ] || fail "orvane lacks /usr/$file"
done
[ ! -e "$root/usr/bin/orvane-cli" ] || fail "orvane holds orvane-cli"
dpkg-deb -x "$cli_deb" "$root"  # as both are installed
grep -qx "StartupWMClass=Orvane" "$root/usr/share/applications/$id.desktop" ||
  fail "the desktop entry names no window class"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"
grep -q "version $version" "$root/usr/share/orvane/Orvane.html" || fail "help page version"

# orvane-cli, as installed, runs the examples of its man page, in the installed folders
# (/usr/share/doc/orvane-cli/examples, the data folder /tmp/vortan) moved into the unpacked root.
cli=$cli_root/usr/bin/orvane-cli
[ "$("$cli" --version)" = "orvane-cli $version" ] || fail "--version"
examples=$(zcat "$cli_root/usr/share/man/man1/orvane-cli.1.gz" |
  sed -n '/^\.SH EXAMPLES/,/^\.SH/p' | sed -n '/^\.nf/,/^\.fi/p' | grep -v '^\.' |
  sed 's/\\-/-/g' | head -4)
work=$tmp/work
examples=${examples//\/usr\/share\/doc/$cli_root/usr/share/doc}
examples=${examples//\/tmp\/vortan/$work/vortan}
mkdir -p "$work"
out=$(cd "$work" && PATH=$cli_root/usr/bin:$PATH bash -euc "$examples" 2>&1) ||
  fail "the man page's examples: $out"
[ "$(grep -c ': 処理が終わりました。$' <<<"$out")" = 5 ] || fail "the first example: $out"
[ "$(grep -c ': 取り込み済みです (' <<<"$out")" = 5 ] || fail "the second example: $out"
# The import history and the ledger that each run keeps in the data folder are the tests' of the
# program to look at.
diff -r -x OrvaneBackup "$work/vortan" "$source/tests/cli/sample-run/all" ||
  fail "orvane-cli wrote other files"

# The bash completion: commands, options, and the files of each command's kind.
complete_words() {
  (cd "$cli_root/usr/share/doc/orvane-cli/examples" && bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _orvane_cli orvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
    "$cli_root/usr/share/bash-completion/completions/orvane-cli" "$@")
}
if [ -f /usr/share/bash-completion/bash_completion ]; then
  [ "$(complete_words orvane-cli p)" = "prerace " ] || fail "completion of a command"
  [ "$(complete_words orvane-cli --ho)" = "--host " ] || fail "completion of an option"
  [ "$(complete_words orvane-cli undo --l)" = "--list " ] || fail "completion of undo's option"
  [ "$(complete_words orvane-cli -q horse '')" = "KYA061217.txt " ] ||
    fail "completion of a kind's files: $(complete_words orvane-cli -q horse '')"
  [ "$(complete_words orvane-cli auto S)" = "SEA061217.txt " ] || fail "completion under auto"
else
  echo "bash-completion is not installed (scripts/setup --test installs it): completion untested"
fi

# The launcher makes the user's folder, puts the help page there and starts the program in it.
# started HOME XDG_DATA_HOME: runs the launcher until the program runs in its folder.
started() {
  local folder=$3/Orvane
  env -i HOME="$1" XDG_DATA_HOME="$2" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=0 "$root/usr/bin/orvane-start" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    if [ "$(readlink "/proc/$pid/exe")" = "$root/usr/bin/Orvane" ] &&
      [ "$(readlink "/proc/$pid/cwd")" = "$folder" ]; then
      kill "$pid"
      wait "$pid" 2>/dev/null || true
      pid=
      local page=$root/usr/share/orvane/Orvane.html
      cmp -s "$folder/Orvane.html" "$page" || fail "help page in $folder"
      # The copy keeps the page's time: a copy that took the time of copying would look newer
      # than the page of a later upgrade, which would then never be copied.
      [ "$(stat -c %Y "$folder/Orvane.html")" = "$(stat -c %Y "$page")" ] || fail "page time"
      return 0
    fi
    sleep 0.1
  done
  fail "the launcher did not start Orvane in $folder"
}
home=$tmp/home
mkdir "$home"
started "$home" "" "$home/.local/share"
[ "$(stat -c %a "$home/.local/share/Orvane")" = 700 ] || fail "the user's folder is not private"
# A page older than the installed one (an upgrade) is replaced; so is a missing one.
echo old >"$home/.local/share/Orvane/Orvane.html"
touch -d @0 "$home/.local/share/Orvane/Orvane.html"
started "$home" relative/path "$home/.local/share"
started "$home" "$tmp/data" "$tmp/data"

# Without a display the launcher says so, and Orvane answers --help and --version all the same.
status=0
env -i HOME="$home" PATH=/usr/bin:/bin ASAN_OPTIONS=detect_leaks=0 "$root/usr/bin/orvane-start" \
  >/dev/null 2>"$tmp/err.txt" || status=$?
[ "$status" = 1 ] || fail "orvane-start without a display: status $status"
grep -q "DISPLAY" "$tmp/err.txt" || fail "orvane-start without a display: $(cat "$tmp/err.txt")"
[ "$(env -i PATH=/usr/bin:/bin "$root/usr/bin/Orvane" --version)" = "Orvane $version" ] ||
  fail "Orvane --version"
echo "package test passed: $(basename "$cli_deb") $(basename "$deb")"
