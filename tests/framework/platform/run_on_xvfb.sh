#!/usr/bin/env bash
# Runs a test program on a fresh virtual X display. Xvfb picks a free display number itself and
# writes it to -displayfd once it accepts connections, so runs started side by side neither take
# the same display nor connect before it is up. The display is there so that no test has to skip:
# a skipped test fails the run. Output streams as it comes, so a run that ctest stops for its time
# shows how far it got.
set -u
log=$(mktemp)
auth=$(mktemp)
displayfile=$(mktemp)
xvfb=
# The server is given ten seconds to end at SIGTERM, then killed.
cleanup() {
  if [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; then
    for ((waited = 0; waited < 100; waited++)); do
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$xvfb" 2>/dev/null; then
      echo "the virtual X display did not end within 10 s of SIGTERM: killed" >&2
      kill -KILL "$xvfb" 2>/dev/null
    fi
    wait "$xvfb" 2>/dev/null
  fi
  rm -f "$log" "$auth" "$displayfile"
}
trap cleanup EXIT
# Only clients holding this cookie may connect; the server reads it whatever display it names.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$auth" add :0 . "$cookie" 2>/dev/null
Xvfb -displayfd 3 -auth "$auth" -nolisten tcp -screen 0 1280x720x24 -noreset 3>"$displayfile" 2>/dev/null &
xvfb=$!
# Every wait ends: the number comes within seconds, or the server has failed.
for ((waited = 0; waited < 600; waited++)); do
  [[ -s $displayfile ]] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
number=$(tr -dc 0-9 <"$displayfile")
if [[ -z $number ]]; then
  echo "the virtual X display did not start" >&2
  exit 1
fi
xauth -q -f "$auth" add ":$number" . "$cookie"
env DISPLAY=":$number" XAUTHORITY="$auth" SDL_VIDEODRIVER=x11 DBUS_SESSION_BUS_ADDRESS=disabled: \
  GSETTINGS_BACKEND=memory "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
if [[ $rc -eq 0 ]] && grep -q '^\[  SKIPPED \]' "$log"; then
  echo "tests were skipped on the virtual display" >&2
  exit 1
fi
exit $rc
