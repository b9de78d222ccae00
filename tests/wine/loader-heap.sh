#!/bin/sh
# Why a Wine start may end at once with no output, and why the test bed's
# starts never do (see layout.sh):   loader-heap.sh PREFIX WORKFOLDER
#   1. A library loaded ahead of Wine grows the loader's heap over the page of
#      Wine's shared user data, as Linux's random placement of the heap now
#      and then does by itself. The start through wine-exec.sh fails, and
#      what it prints says why.
#   2. Every process of a start through wine-exec.sh, those that Wine starts
#      included, has its heap in the same place, right after the loader.
# Both libraries act only in a process whose heap begins between 0x70000000
# and 4 GB: the Wine loader, linked at 0x7d000000, and none of the shell's
# tools, which load far above.
set -u
prefix=$1
work=$2
here=$(dirname "$0")
mkdir -p "$work"
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

cat >"$work/cover.c" <<'C'
#include <stdint.h>
#include <unistd.h>
__attribute__((constructor)) static void cover(void) {
    uintptr_t start = (uintptr_t)sbrk(0);
    if (start >= 0x70000000u && start < 0x7ffe0000u) brk((void*)0x7fff0000u);
}
C
cat >"$work/where.c" <<'C'
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>
__attribute__((constructor)) static void where(void) {
    uintptr_t start = (uintptr_t)sbrk(0);
    if (start >= 0x70000000u && start < 0x100000000u) {
        printf("loader heap at %#lx\n", (unsigned long)start);
        fflush(stdout);
    }
}
C
for lib in cover where; do
    gcc -shared -fPIC -O2 -o "$work/$lib.so" "$work/$lib.c" || exit 1
done

echo "1. the shared user data's page inside the loader's heap"
LD_PRELOAD="$work/cover.so" sh "$here/wine-exec.sh" "$prefix" cmd.exe /c echo reached \
    >"$work/cover.txt" 2>&1
status=$?
cat "$work/cover.txt"
[ "$status" -ne 0 ] || fail "the start ended with 0"
grep -q reached "$work/cover.txt" && fail "the program ran"
grep -q "failed to map the shared user data: c0000018" "$work/cover.txt" ||
    fail "what was printed does not say why"

echo "2. where each process's heap begins"
LD_PRELOAD="$work/where.so" sh "$here/wine-exec.sh" "$prefix" cmd.exe /c "cmd.exe /c echo reached" \
    >"$work/where.txt" 2>&1
status=$?
cat "$work/where.txt"
[ "$status" -eq 0 ] || fail "the start ended with $status"
grep -q reached "$work/where.txt" || fail "the child did not run"
processes=$(grep -c "^loader heap at" "$work/where.txt")
places=$(grep "^loader heap at" "$work/where.txt" | sort -u | wc -l)
# The first cmd.exe, the loader's re-execution of itself and the child.
[ "$processes" -ge 3 ] || fail "$processes processes reported, 3 or more expected"
[ "$places" -eq 1 ] || fail "the heaps begin at $places different places"
[ "$failed" -eq 0 ] && echo "loader-heap: passed"
exit "$failed"
