#!/bin/sh
# The private Wine prefix of a test run.
#   prefix.sh setup PREFIX KEEPER.EXE   makes a fresh, headless prefix and keeps one process in it
#   prefix.sh cleanup PREFIX            ends every process of the prefix
# KW_WINE_BINDIR names the Wine bin folder (default Debian's); the 32-bit
# tests pass the one that tests/wine/wine32.sh prepared. KW_WINE_GRAPHICS
# names the graphics driver: null (default, headless) or x11 (on $DISPLAY,
# for screenshots).
set -eu
. "$(dirname "$0")/layout.sh"
action=$1
prefix=$2
bindir=${KW_WINE_BINDIR:-/usr/lib/wine}
WINE=$bindir/wine64
WINESERVER=$bindir/wineserver
graphics=${KW_WINE_GRAPHICS:-null}
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
[ "$graphics" = x11 ] || unset DISPLAY
unset WAYLAND_DISPLAY

case "$action" in
setup)
    keeper=$3
    "$WINESERVER" -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    $fixed_layout "$WINE" wineboot -i >/dev/null 2>&1
    "$WINESERVER" -w
    # Headless windows unless asked otherwise, no crash dialogue, no debugger: a crash must end the
    # process, not wait for a user. RelayInclude limits the trace that the
    # harness asks for to the calls it reads.
    reg="$prefix/kw-settings.reg"
    cat >"$reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]
"Graphics"="$graphics"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=-

[HKEY_CURRENT_USER\Software\Wine\Debug]
"RelayInclude"="user32.MessageBoxA;user32.SendMessageA;kernel32.CreateProcessA;shell32.ShellExecuteA;kernel32.DeleteFileA;kernel32.RemoveDirectoryA;kernel32.CopyFileA;kernel32.WritePrivateProfileStringA;advapi32.RegDeleteKeyA;advapi32.RegDeleteValueA;kernel32.SetDefaultDllDirectories;kernel32.SetDllDirectoryA;kernel32.LoadLibraryA;kernel32.LoadLibraryExA;winmm.timeBeginPeriod;kernel32.SetErrorMode;advapi32.ConvertStringSecurityDescriptorToSecurityDescriptorA"
REG
    $fixed_layout "$WINE" regedit /S "$(echo "Z:$reg" | tr / '\\')" >/dev/null 2>&1
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w
    # A server that stays until cleanup ends it. Debian's wineserver script
    # passes -p0: a server that ends the moment its last program has gone,
    # so that every test would otherwise hang on the keeper below being up
    # in time and staying up. The later -p overrides it. Not on the test's
    # pipes, which CTest reads until the last holder closes them.
    "$WINESERVER" -p </dev/null >/dev/null 2>&1
    # The long-lived process: Wine's services and desktop start now,
    # detached from any test's pipes. It says when they are up.
    ready="$prefix/kw-keeper-ready"
    rm -f "$ready"
    setsid $fixed_layout "$WINE" "$keeper" "$(echo "Z:$ready" | tr / '\\')" </dev/null >/dev/null 2>&1 &
    waited=0
    while [ ! -e "$ready" ]; do
        if [ "$waited" -ge 1200 ]; then
            echo "the keeper process did not start within 120 s" >&2
            exit 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    echo "Wine prefix ready: $prefix"
    [ -n "$fixed_layout" ] || echo "note: this machine refuses a start without address randomisation; a Wine start may end at once now and then (tests/wine/layout.sh)"
    ;;
cleanup)
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    echo "Wine prefix stopped: $prefix"
    ;;
esac
