# Sourced by scripts/test and scripts/fuzz (with $root set): phase timings and the compiler
# cache.

# Phase timings go to HVN_TIMING_FILE so that a run can end with one summary line, also when a
# phase fails.

# timed <phase name> <command...>: runs the command, records its wall time, keeps its status.
timed() {
  local name=$1; shift
  local start=$EPOCHREALTIME status=0
  "$@" || status=$?
  if [[ -n "${HVN_TIMING_FILE:-}" ]]; then
    awk -v n="$name" -v a="$start" -v b="$EPOCHREALTIME" -v s="$status" \
      'BEGIN { printf "%s %.0f %s\n", n, b - a, (s == 0 ? "" : "(failed)") }' >>"$HVN_TIMING_FILE"
  fi
  return "$status"
}

# timing_summary <total seconds>: "timing: configure 3s, build 212s, ..., total 540s"
timing_summary() {
  [[ -s "${HVN_TIMING_FILE:-}" ]] || return 0
  awk -v total="$1" '{ printf "%s%s %ss%s", (NR > 1 ? ", " : "timing: "), $1, $2, ($3 ? " " $3 : "") }
    END { printf ", total %ss\n", total }' "$HVN_TIMING_FILE"
}

# Compiles go through ccache when it is there, its cache outside the checkout (HVN_CCACHE_DIR),
# so that a second run on the same machine is warm; a fresh machine builds cold. use_ccache
# fills the array `launcher` with the CMake options that turn it on.
launcher=()
use_ccache() {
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
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
}
