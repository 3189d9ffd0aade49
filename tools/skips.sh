#!/usr/bin/env bash
# After a ctest run: one line for each test that skipped, with the reason
# it gave, since ctest itself names skipped tests without one. Reads the
# run's log (Testing/Temporary/LastTest.log) in the build directory given.
#   tools/skips.sh BUILD_DIR
set -euo pipefail
log=${1:?BUILD_DIR}/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $3; reason = ""; next }
  # GoogleTest: "FILE:LINE: Skipped", then the reason on the next line.
  /: Skipped$/ { getline reason; next }
  /^Skip regular expression found in output/ {
    print "skipped: " name ": " (reason != "" ? reason : "(no reason given)")
  }' "$log"
