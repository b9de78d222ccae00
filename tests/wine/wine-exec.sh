#!/bin/sh
# Runs one Windows test program in the test run's prefix. Wine's trace of
# the programs the test starts goes to a log that the harness reads.
# KW_WINEPREFIX and KW_WINE_BINDIR, when set, choose another prefix and Wine
# (the 32-bit tests); KW_WINE_GRAPHICS=x11 keeps $DISPLAY for a prefix made
# with the X11 driver.
prefix=${KW_WINEPREFIX:-$1}
shift
. "$(dirname "$0")/layout.sh"
# Wine's own errors stay on: a start that ends before the program's first
# line then says why in the lines printed below.
export WINEPREFIX="$prefix" WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml="
[ "${KW_WINE_GRAPHICS:-null}" = x11 ] || unset DISPLAY
unset WAYLAND_DISPLAY
log="$prefix/relay-$$.log"
: >"$log"
export KW_RELAY_LOG="$log"
WINE=${KW_WINE_BINDIR:-/usr/lib/wine}/wine64
# The program's output still streams to the test (a test that times out
# shows how far it came); a copy tells whether there was any.
out="$prefix/output-$$.txt"
started=$(date +%s)
{
    $fixed_layout "$WINE" "$@" 2>>"$log"
    echo $? >"$out.status"
} | tee "$out"
if [ -s "$out.status" ]; then
    status=$(cat "$out.status")
    how="Wine ended with status $status"
else
    status=1
    how="the shell recorded no status of Wine's"
fi
# A program that printed nothing never reached its own code: say what Wine
# said, whatever the exit status.
if [ "$status" -ne 0 ] || [ ! -s "$out" ]; then
    echo "--- $how after $(($(date +%s) - started)) s; last lines of Wine's output ---"
    grep -v -e ':Call ' -e ':Ret ' "$log" | tail -n 20
fi
rm -f "$log" "$out" "$out.status"
exit "$status"
