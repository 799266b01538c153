#!/usr/bin/env bash
# installed_desktop_files.sh <cmake> <build folder> <scratch folder>: installs the build into an
# empty prefix and checks what a desktop and a packager take from it with their own tools: the menu
# entry (desktop-file-validate; it starts an installed program and names an installed icon), the
# icon (an SVG librsvg draws), the AppStream metadata (appstreamcli, offline; it launches that
# entry) and the manual page (man renders it without a warning).
set -euo pipefail
cmake=$1 build=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
"$cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log"
prefix=$scratch/prefix
id=org.halvern.Halvern
entry=$prefix/share/applications/$id.desktop
icon=$prefix/share/icons/hicolor/scalable/apps/$id.svg
metainfo=$prefix/share/metainfo/$id.metainfo.xml
manual=$prefix/share/man/man6/halvern.6
for file in "$entry" "$icon" "$metainfo" "$manual"; do
  [[ -f $file ]] || { echo "not installed: ${file#"$prefix"/}"; exit 1; }
done
fail() { echo "$1"; exit 1; }
# The tools print their findings on stdout and fail on an error; a warning fails here too.
out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $out ]] || fail "desktop-file-validate: $out"
key() { sed -n "s/^$1=//p" "$entry"; }
exec_program=$(key Exec | cut -d' ' -f1)
[[ -x $prefix/bin/$exec_program ]] || fail "the menu entry starts $exec_program, which is not installed in bin/"
[[ $(key Icon) == "$id" ]] || fail "the menu entry's icon is $(key Icon), not the installed $id"
out=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1) || fail "appstreamcli: $out"
grep -Eq '^[EW]:' <<<"$out" && fail "appstreamcli: $out"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch $id.desktop"
grep -q '@PROJECT_VERSION@' "$metainfo" "$manual" && fail "a version was not filled in"
rsvg-convert -w 48 -h 48 -o "$scratch/icon.png" "$icon" 2>"$scratch/icon.log" || fail "the icon does not draw: $(cat "$scratch/icon.log")"
[[ $(identify -format '%wx%h' "$scratch/icon.png") == 48x48 ]] || fail "the icon drew at another size"
# man -l renders the page; --warnings has groff report what it could not set.
warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >"$scratch/manual.txt") || fail "man: $warnings"
[[ -z $warnings ]] || fail "man: $warnings"
grep -q '^NAME' "$scratch/manual.txt" && grep -q 'EXIT STATUS' "$scratch/manual.txt" ||
  fail "the manual page lacks its NAME or EXIT STATUS section"
echo "the installed desktop entry, icon, metadata and manual page validate"
