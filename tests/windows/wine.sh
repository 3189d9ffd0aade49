#!/bin/sh
# One wineserver for a whole test run, in the build's own wine prefix:
#   wine.sh start   makes the prefix the first time, starts the server
#   wine.sh stop    ends it (and whatever still runs under it)
set -eu
case "$1" in
  start)
    mkdir -p "$WINEPREFIX"
    # Persistent: it stays up between the tests' programs. Its output must
    # not hold the test runner's pipe open. One already up is used as it is.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    # The prefix made the first time; and wine's own services started now,
    # with nothing of the test runner's: started by a test's program, they
    # would keep its output pipe open until the server ends.
    if [ -d "$WINEPREFIX/drive_c/windows" ]; then
      wineboot </dev/null >/dev/null 2>&1
    else
      wineboot -i </dev/null >/dev/null 2>&1
    fi
    # One program run to its end here, so that whatever a new prefix still
    # does at the first start is done before the first test's clock runs.
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
esac
