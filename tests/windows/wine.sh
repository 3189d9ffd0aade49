#!/bin/sh
# One wineserver for a whole test run, in the build's own wine prefix:
#   wine.sh start   makes the prefix the first time, starts the server
#   wine.sh stop    waits for it to end by itself, as it must
# The server ends LINGER seconds after its last program, however the run
# ends: a run interrupted, or a test killed, leaves no wine process behind.
set -eu
LINGER=10
case "$1" in
  start)
    mkdir -p "$WINEPREFIX"
    # It stays up between the tests' programs. Its output must not hold the
    # test runner's pipe open. One already up is used as it is.
    wineserver -p$LINGER </dev/null >/dev/null 2>&1 || true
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
    # Every test's program has ended by now: the server and wine's own
    # services go within the time limit, or one of them was left running.
    if timeout $((LINGER + 30)) wineserver -w </dev/null >/dev/null 2>&1; then exit 0; fi
    wineserver -k </dev/null >/dev/null 2>&1 || true
    echo "wine.sh: the wine server of $WINEPREFIX did not end within $((LINGER + 30)) s of the last test: a program was left running (killed now)" >&2
    exit 1
    ;;
esac
