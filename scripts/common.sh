# Sourced by scripts/play, scripts/test and scripts/fuzz (with $root set): phase timings and the compiler
# cache.

# Phase timings go to HVN_TIMING_FILE so that a run can end with one summary line, also when a
# phase fails.

# timed <phase name> <command...>: runs the command, records its wall time and the CPU time
# (user + system) of the processes it waited for, keeps its status.
timed() {
  local name=$1; shift
  local start=$EPOCHREALTIME status=0 cpu_before
  children_cpu; cpu_before=$children_cpu_seconds
  "$@" || status=$?
  if [[ -n "${HVN_TIMING_FILE:-}" ]]; then
    children_cpu
    awk -v n="$name" -v a="$start" -v b="$EPOCHREALTIME" -v c="$cpu_before" -v d="$children_cpu_seconds" -v s="$status" \
      'BEGIN { printf "%s %.0f %.0f %s\n", n, b - a, d - c, (s == 0 ? "" : "(failed)") }' >>"$HVN_TIMING_FILE"
  fi
  return "$status"
}

# children_cpu: sets children_cpu_seconds to the CPU seconds (user + system) this shell's
# waited-for children have used. `times` runs here, not in a subshell, which would count its own.
children_cpu() {
  local file line
  file=$(mktemp)
  times >"$file"
  line=$(tail -n 1 "$file")
  rm -f "$file"
  children_cpu_seconds=$(awk -v l="$line" 'BEGIN {
    n = split(l, f, " "); t = 0
    for (i = 1; i <= n; ++i) { split(f[i], p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
    printf "%.1f", t }')
}

# timing_summary <total seconds>: "timing: configure 3s/2cpu, build 212s/1650cpu, ..., total
# 540s/4100cpu" (wall seconds/CPU seconds).
timing_summary() {
  [[ -s "${HVN_TIMING_FILE:-}" ]] || return 0
  awk -v total="$1" -v cpu="$2" '{ printf "%s%s %ss/%scpu%s", (NR > 1 ? ", " : "timing: "), $1, $2, $3, ($4 ? " " $4 : "") }
    END { printf ", total %ss/%.0fcpu\n", total, cpu }' "$HVN_TIMING_FILE"
}

# In CI a warning fails the build, as no preset's build may print one; elsewhere it is printed.
fatal_warnings=(-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF)
[[ ${CI:-} == true ]] && fatal_warnings=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)

# Compiles go through ccache when it is there, its cache outside the checkout (HVN_CCACHE_DIR),
# so that a second run on the same machine is warm; a fresh machine builds cold. use_ccache
# fills the array `launcher` with the CMake options that turn it on, behind scripts/build-slot
# (which lets scripts/test hold the builds beside its tests to the cores the tests leave).
launcher=()
use_ccache() {
  local slot=$root/scripts/build-slot
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER="$slot" -DCMAKE_CXX_COMPILER_LAUNCHER="$slot")
  command -v ccache >/dev/null || return 0
  export CCACHE_DIR=${HVN_CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/halvern/ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
  # Clones in other folders share the cache too (debug information then names the first folder).
  export CCACHE_NOHASHDIR=1
  # Precompiled headers come in with -include, which ccache follows given this sloppiness.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  # Every source of a program hashes its ~100 MB precompiled header: remember those hashes by
  # inode (it cut a warm build's CPU time to about a quarter).
  export CCACHE_INODECACHE=true
  # A miss compiles once: the compiler's dependency file stands in for a second, preprocessing pass
  # (a tenth of a cold build). Hits come from the direct mode, as before.
  export CCACHE_DEPEND=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER="$slot;ccache" -DCMAKE_CXX_COMPILER_LAUNCHER="$slot;ccache")
}
