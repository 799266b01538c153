#!/bin/sh
# Starts of the large game (demogame --large 1) under RLIMIT_AS on a few processors, RUNS runs a
# cell (1 by default): each must be refused with the player's line (status 1, "it does not start") or play
# (status 0). Prints a line a run and, at the end, the runs that did neither.
#   bench/address_space_starts.sh BUILD_DIR "1 5 10" "460000 480000 ... 900000" [RUNS] [WINDOWED]
# Limits in KiB, as `ulimit -v` takes them. WINDOWED=1 runs the player in a window (on $DISPLAY,
# say under `xvfb-run -a -s "-screen 0 1280x720x24"`) instead of headless, for 5 s.
set -u
build=$(cd "$1" && pwd)
processors=$2
limits=$3
runs=${4:-1}
windowed=${5:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/demogame/demogame" --large 1 "$work" > /dev/null || exit 2
faults=0
for p in $processors; do
  for kib in $limits; do
    n=0
    while [ "$n" -lt "$runs" ]; do
      n=$((n + 1))
      rm -rf "$work/savedata" "$work/xdg"
      # In a window nothing ends the player but an end signal, which it answers as a user's close.
      if [ "$windowed" = 1 ]; then video=x11; ending="timeout --preserve-status -s TERM 5"; else video=offscreen; ending=; fi
      ( cd "$work" && ulimit -v "$kib" && exec env -u HALVERN_MEMORY_LIMIT SDL_VIDEODRIVER=$video SDL_AUDIODRIVER=dummy \
          HALVERN_HEADLESS_FRAMES=120 XDG_DATA_HOME="$work/xdg" $ending taskset -c "0-$((p - 1))" "$build/shell/halvern" ) \
          > "$work/log" 2>&1
      status=$?
      refused=$(grep -c "it does not start" "$work/log")
      pictures=$(grep -c "png is not loaded" "$work/log")
      sounds=$(grep -c "decoded samples" "$work/log")
      verdict=fault
      if [ "$status" = 0 ]; then verdict=plays; elif [ "$status" = 1 ] && [ "$refused" -gt 0 ]; then verdict=refused; fi
      echo "processors=$p as=${kib}KiB status=$status $verdict pictures_refused=$pictures sounds_refused=$sounds"
      if [ "$verdict" = fault ]; then
        faults=$((faults + 1))
        grep -a "\[error\]\|terminate\|what()" "$work/log" | head -3 | sed 's/^/    /'
      fi
    done
  done
done
echo "faults: $faults"
[ "$faults" = 0 ]
