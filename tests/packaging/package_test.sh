#!/usr/bin/env bash
# The Debian package, end to end: made by CPack from this build tree, checked by lintian and the
# desktop and AppStream validators, unpacked into a temporary root, its files in their places;
# then the unpacked orvane-cli imports the samples, and the unpacked launcher starts the window
# program in a temporary HOME.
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
[ -f "$deb" ] || fail "no package orvane_${version}_*.deb"
lintian --fail-on error "$deb" 2>/dev/null || fail "lintian reports errors"
depends=$(dpkg-deb -f "$deb" Depends)
for library in liblhasa0 libqt6widgets6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for file in bin/Orvane bin/orvane-cli bin/orvane-start share/orvane/Orvane.html \
  share/applications/"$id".desktop share/metainfo/"$id".metainfo.xml \
  share/icons/hicolor/scalable/apps/"$id".svg share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/"$id".png \
  share/man/man1/{Orvane,orvane-cli,orvane-start}.1.gz \
  share/doc/orvane/{copyright,changelog.gz,CHANGELOG.md}; do
  [ -f "$root/usr/$file" ] || fail "missing /usr/$file"
done
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"
grep -q "version $version" "$root/usr/share/orvane/Orvane.html" || fail "help page version"

# orvane-cli, as installed, on the samples.
[ "$("$root/usr/bin/orvane-cli" --version)" = "orvane-cli $version" ] || fail "--version"
work=$tmp/work
mkdir -p "$work/vortan/MDATA" "$work/vortan/HDATA"
cp -r "$source/samples" "$work/"
(cd "$work" && "$root/usr/bin/orvane-cli" -q --ini samples/Orvane.ini --host vortan auto \
  samples/*[0-9].*) || fail "orvane-cli on the samples"
# The import history that each run keeps in the data folder is the undo tests' to look at.
diff -r -x OrvaneBackup "$work/vortan" "$source/tests/cli/sample-run/all" ||
  fail "orvane-cli wrote other files"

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
echo "package test passed: $(basename "$deb")"
