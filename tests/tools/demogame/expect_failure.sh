#!/usr/bin/env bash
# expect_failure.sh EXIT_CODE MESSAGE COMMAND...: passes when COMMAND ends with exactly EXIT_CODE
# and its standard error holds MESSAGE, so that a crash or another failure does not pass.
set -u
expected_code=$1
message=$2
shift 2
err=$("$@" 2>&1 >/dev/null)
code=$?
if [[ $code -ne $expected_code ]]; then
  printf 'exit code %d, expected %d; stderr:\n%s\n' "$code" "$expected_code" "$err" >&2
  exit 1
fi
if ! grep -qF -- "$message" <<<"$err"; then
  printf 'stderr lacks "%s":\n%s\n' "$message" "$err" >&2
  exit 1
fi
