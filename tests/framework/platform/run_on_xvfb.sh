#!/usr/bin/env bash
# Runs a test program on a fresh virtual X display. A display that is not yet accepting
# connections when the first test starts shows up as "x11 not available"; that start-up race is
# the only reason to try again, so only that output earns a retry. The display is there so that
# no test has to skip: a skipped test fails the run. Output streams as it comes, so a run that
# ctest stops for its time shows how far it got.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2 3; do
  xvfb-run -a -s "-screen 0 1280x720x24 -noreset" \
    env SDL_VIDEODRIVER=x11 DBUS_SESSION_BUS_ADDRESS=disabled: GSETTINGS_BACKEND=memory "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  if [[ $rc -eq 0 ]] || ! grep -q "x11 not available" "$log"; then
    if [[ $rc -eq 0 ]] && grep -q '^\[  SKIPPED \]' "$log"; then
      echo "tests were skipped on the virtual display" >&2
      exit 1
    fi
    exit $rc
  fi
  echo "virtual display not ready (attempt $attempt), retrying" >&2
done
exit $rc
