// The executable's entry, in place of the C runtime's start-up code (the exe
// is linked with -nostartfiles): everything else lives in the library.
//
// Of what that start-up does, the program needs only two things, done here:
// the x87 state (the runtime resets the unit, which gives its 64-bit
// precision; the progress and DPI arithmetic then rounds as before) and the
// constructors of global objects. It does not need the rest: the command
// line is read with GetCommandLineA, not argv; nothing uses C stdio, locales,
// thread-local variables or data imported without dllimport (the link
// refuses such an import: --disable-auto-import), and the error trap
// installs its own unhandled-exception filter.
#include <windows.h>

#include "Uninstaller.h"

// The global objects' constructors register their destructors here. Every
// process ends with ExitProcess (ShutDownProcess), which never ran them, so
// nothing is recorded; with link-time optimisation the registrations and the
// destructors then drop out of the exe.
extern "C" int __cdecl atexit(void(__cdecl*)(void)) { return 0; }

// The linker's list of constructors: a -1 (or a count), the entries, a 0.
extern "C" void (*__CTOR_LIST__[])(void);

// The entry point that the linker chooses for a GUI program. Kept external
// through link-time optimisation, which sees no caller of it.
extern "C" [[noreturn]] __attribute__((externally_visible)) void WinMainCRTStartup() {
    __asm__ volatile("fninit");
    // Called last first, as the runtime's __do_global_ctors does.
    size_t count = 0;
    while (__CTOR_LIST__[count + 1]) count++;
    while (count) __CTOR_LIST__[count--]();
    RunUninstallerProcess();
}
