#!/usr/bin/env bash
# installed_files.sh <cmake> <build folder> <source folder> <scratch folder> [sanitized]: installs the build
# stripped (cmake --install --strip) into an empty prefix and checks what a packager and a user
# meet there: no installed file names the build's or the checkout's folder (a module looked for
# there would be anyone's to place); the programs are stripped and bind every symbol at the start;
# every file --help and the manual pages point to is installed; man finds a page for each program;
# the menu entry names the window's class and asks for no start notification the player does not
# complete; and -LogLess holds from the log's first line. A sanitizer build, which nobody installs,
# keeps its sources' paths in the sanitizers' own records: "sanitized" leaves the paths unchecked.
set -euo pipefail
cmake=$1 build=$2 source=$3 scratch=$4 sanitized=${5:-}
rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" --strip >"$scratch/install.log"
fail() { echo "$1"; exit 1; }
build=$(cd "$build" && pwd -P) source=$(cd "$source" && pwd -P)

# strings, as a packager's check runs it, over every installed file.
[[ -n $sanitized ]] || while IFS= read -r -d '' file; do
  found=$(strings -a "$file" | grep -F -e "$build" -e "$source" | head -n 3 || true)
  [[ -z $found ]] || fail "${file#"$prefix"/} holds a path of the build: $found"
done < <(find "$prefix" -type f -print0)

module=$(cd "$prefix" && echo lib*/halvern/libhvn_objdetect.so)
for file in bin/halvern "$module"; do
  sections=$(readelf -S "$prefix/$file")
  [[ $sections != *" .symtab "* ]] || fail "$file is not stripped: it has a symbol table"
  dynamic=$(readelf -d "$prefix/$file")
  [[ $dynamic == *"(BIND_NOW)"* || $dynamic == *"Flags: NOW"* ]] || fail "$file is not linked with -z now"
done

# What --help and halvern(6) name.
help=$("$prefix/bin/halvern" --help)
[[ $help == *"share/doc/halvern"* ]] || fail "--help names no installed documentation: $help"
for file in README.md player.md LICENSE licences.md; do
  [[ -f $prefix/share/doc/halvern/$file ]] || fail "not installed: share/doc/halvern/$file"
  grep -q "$file" "$prefix/share/man/man6/halvern.6" || fail "halvern(6) does not name $file"
done
for page in halvern halvern-demo; do
  MANPATH=$prefix/share/man MANWIDTH=80 man 6 "$page" >"$scratch/$page.txt" 2>"$scratch/$page.err" ||
    fail "man 6 $page: $(cat "$scratch/$page.err")"
  grep -q "halvern-demo" "$scratch/$page.txt" || fail "man 6 $page does not tell halvern-demo"
done

entry=$prefix/share/applications/org.halvern.Halvern.desktop
grep -qx "StartupWMClass=halvern" "$entry" || fail "the menu entry names no StartupWMClass=halvern"
grep -qx "StartupNotify=true" "$entry" && fail "the menu entry asks for a start notification nothing completes"

# -LogLess from the first line: past the two traces written before the log exists, nothing but
# errors and warnings (and the game's script lines).
HOME=$scratch/home XDG_DATA_HOME=$scratch/data SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  HALVERN_HEADLESS_FRAMES=10 timeout -k 5 60 "$prefix/bin/halvern-demo" -LogLess >"$scratch/player.log" 2>&1 ||
  fail "the installed player failed: $(tail -n 20 "$scratch/player.log")"
other=$(grep -v -e '^[0-9]*: \[trace\] WinMain$' -e '^[0-9]*: \[trace\] Halvern for Windows$' \
  -e '\[error\]' -e '\[warning\]' -e '\[script\]' -e '\[fail\]' "$scratch/player.log" || true)
[[ -z $other ]] || fail "-LogLess wrote more than errors and warnings: $(head -n 5 <<<"$other")"
[[ -f $scratch/data/halvern/demo/savedata/score.bin ]] || fail "the installed player saved nothing"
echo "the stripped install holds no build path, binds at the start, and its pointers, pages, entry and -LogLess are true"
