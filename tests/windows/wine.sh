#!/bin/sh
# One wineserver for a whole test run, in the build's own wine prefix:
#   wine.sh start   makes the prefix the first time, starts the server
#   wine.sh stop    ends it once no program of the tests is left, and fails
#                   when one is
# The server ends LINGER seconds after its last program, however the run
# ends: a run interrupted, or a test killed, leaves no wine process behind.
set -eu
LINGER=10
# The Windows programs running in this prefix, but wine's own services:
# each as its process number and its command line.
programs() {
  for environ in $(grep -lxzF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null); do
    dir=${environ%/environ}
    case "$(readlink "$dir/exe" 2>/dev/null)" in
      */wine | */wine64 | */wine-preloader | */wine64-preloader) ;;
      *) continue ;;
    esac
    command=$(tr '\0' ' ' <"$dir/cmdline" 2>/dev/null) || continue
    case "$command" in
      '' | *'\services.exe'* | *'\explorer.exe'* | *'\winedevice.exe'* | *'\plugplay.exe'* | *'\svchost.exe'* | \
        *'\rpcss.exe'*) ;;
      *) echo "${dir#/proc/} $command" ;;
    esac
  done
}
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
    # Every test's program has ended by now, or ends within moments (its
    # console going): the server is ended at once instead of after its
    # linger, unless one is still there after the time limit.
    waited=0
    while left=$(programs) && [ -n "$left" ] && [ $waited -lt $((10 * (LINGER + 30))) ]; do
      sleep 0.1
      waited=$((waited + 1))
    done
    wineserver -k </dev/null >/dev/null 2>&1 || true
    timeout 30 wineserver -w </dev/null >/dev/null 2>&1 || true
    if [ -n "$left" ]; then
      echo "wine.sh: programs of $WINEPREFIX still running $((LINGER + 30)) s after the last test (killed now):" >&2
      echo "$left" >&2
      exit 1
    fi
    ;;
esac
