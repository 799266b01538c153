#!/usr/bin/env bash
# check_run_paths.sh <folder> [<program>...]: every ELF program and shared library under <folder>
# (CMake's own folders aside) has a run path (RPATH or RUNPATH) of absolute or $ORIGIN-relative
# entries only, or none. The loader reads an empty or relative entry against the current folder,
# and the player runs in the game's folder: a library placed there would run in it. Each named
# <program> (relative to <folder>) must be among the files checked, so that a check of a folder
# the build has not filled yet does not pass.
set -euo pipefail
folder=$1
shift
checked=() faults=0
while IFS= read -r -d '' file; do
  [[ $(head -c 4 "$file" | od -An -tx1 | tr -d ' \n') == 7f454c46 ]] || continue
  # (Read whole first: a reader leaving the pipe early would fail readelf.)
  dynamic=$(readelf -d "$file")
  checked+=("${file#"$folder"/}")
  while IFS= read -r line; do
    [[ $line =~ \((RPATH|RUNPATH)\).*\[(.*)\]$ ]] || continue
    kind=${BASH_REMATCH[1]} path=${BASH_REMATCH[2]}
    rest=$path: empty=0 relative=()
    while [[ -n $rest ]]; do
      entry=${rest%%:*} rest=${rest#*:}
      case $entry in
        /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
        '') empty=$((empty + 1)) ;;
        *) relative+=("'$entry'") ;;
      esac
    done
    if ((empty > 0)); then
      echo "${file#"$folder"/}: $kind [$path] has $empty empty entries (the current folder)"
      faults=$((faults + 1))
    fi
    if ((${#relative[@]} > 0)); then
      echo "${file#"$folder"/}: $kind [$path] has relative entries ${relative[*]}"
      faults=$((faults + 1))
    fi
  done <<<"$dynamic"
done < <(find "$folder" -name CMakeFiles -prune -o -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -print0 |
         LC_ALL=C sort -z)
declare -A was_checked
for file in "${checked[@]}"; do was_checked[$file]=1; done
for program in "$@"; do
  [[ -n ${was_checked[$program]:-} ]] || { echo "$program: missing or no ELF file"; faults=$((faults + 1)); }
done
echo "${#checked[@]} ELF files checked in $folder, $faults faults"
((faults == 0))
