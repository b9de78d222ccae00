// The last place the program reached, which the fault report names. Shared by
// every module, pure ones included: marking is a plain write, no system call.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The source file as a mark names it: its base name, which is all that the
// report uses (compilers without __FILE_NAME__ give the whole path). Nor does
// the exe then hold the folder it was built in.
#ifdef __FILE_NAME__
#define KW_SOURCE_FILE __FILE_NAME__
#else
#define KW_SOURCE_FILE __FILE__
#endif

// The modules whose marks fit one 32-bit word: a module is the base name of
// its files up to the first dot. A module not listed here is still named
// right (its marks store the file as well, which takes a few bytes more of
// code at each): list a new module that marks often.
inline constexpr const char* SourceModules[] = {
    "",  // not listed: CurrentSourceFile names the file
    "Browser", "CSVParser", "DPI", "IPCCommunication", "Localization", "MiscShared",
    "OSVersionEx", "OnErrorUninstaller", "Process", "Registry", "RegistryUninstaller",
    "SecurityFunctions", "SharedTasks", "SourceMark", "SpecialFolders", "Uninstaller",
    "UninstallerTasks", "Window",
};

static_assert(sizeof(SourceModules) / sizeof(SourceModules[0]) <= 32,
              "a source mark holds 5 bits of module index");

// The index of the module of `file` in SourceModules; 0 when not listed.
constexpr unsigned SourceModuleIndex(const char* file) {
    const char* base = file;
    for (const char* p = file; *p; p++) {
        if (*p == '/' || *p == '\\') base = p + 1;
    }
    for (unsigned m = 1; m < sizeof(SourceModules) / sizeof(SourceModules[0]); m++) {
        const char* name = SourceModules[m];
        size_t i = 0;
        while (name[i] && base[i] == name[i]) i++;
        if (!name[i] && (base[i] == '.' || base[i] == '\0')) return m;
    }
    return 0;
}

// The last mark: its module's index in SourceModules in the high 5 bits,
// the line in the low 11. One 16-bit word, so that a mark is one store of a
// constant, a byte shorter than a 32-bit one: the marks are a tenth of the
// exe's code.
const unsigned SourceMarkLineBits = 11;
extern uint16_t CurrentSourceMark;
// The file of the last mark of a module that SourceModules does not list.
extern const char* CurrentSourceFile;

// Records the current file and line; put at the start of every operation and
// before every step that can fail (again after a call into another module
// returns), so that a fault names the last step reached.
#define MARK_SOURCE()                                                                        \
    do {                                                                                     \
        constexpr unsigned kwSourceModule = SourceModuleIndex(KW_SOURCE_FILE);               \
        static_assert(__LINE__ < 1u << SourceMarkLineBits, "a mark holds lines below 2048"); \
        if (kwSourceModule == 0) CurrentSourceFile = KW_SOURCE_FILE;                         \
        CurrentSourceMark = kwSourceModule << SourceMarkLineBits | __LINE__;                 \
    } while (0)
