#!/usr/bin/env bash
# make_examples.sh <C compiler>: small programs and a library with run paths of every kind, made
# in a temporary folder (outside the build tree, whose own check they would fail), then checked by
# check_run_paths.sh, which must name the empty and relative entries, in a RUNPATH and in an
# old-style RPATH, and pass the absolute and $ORIGIN-relative ones.
set -euo pipefail
cc=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
echo 'int main(void) { return 0; }' >"$folder/main.c"
echo 'int example(void) { return 0; }' >"$folder/library.c"
program() { "$cc" "$folder/main.c" -o "$folder/$1" "${@:2}"; }
program empty_entries -Wl,--enable-new-dtags,-rpath,::/usr/lib
program relative_entry -Wl,--enable-new-dtags,-rpath,/usr/lib:lib
program old_style_empty_entry -Wl,--disable-new-dtags,-rpath,/usr/lib:
program absolute_entry -Wl,-rpath,/usr/lib
program origin_entries '-Wl,-rpath,$ORIGIN:$ORIGIN/../lib:${ORIGIN}/lib'
program no_run_path
"$cc" -shared -fPIC "$folder/library.c" -o "$folder/librelative.so.1" -Wl,-rpath,../lib
"$(dirname "$0")/check_run_paths.sh" "$folder" empty_entries no_run_path librelative.so.1
