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

// Every file of the program that marks, by its base name without the
// extension, which is what the report shows: "Uninstaller.Run" leads to
// src/Stub/Uninstaller.Run.cpp, where "Uninstaller" alone would stand for two
// dozen files. A mark holds the file's index here. A file that marks and is
// not listed fails to build; add it in name order.
inline constexpr const char* SourceFiles[] = {
    "",  // a test program's own file, which CurrentSourceFile names
    "Browser",
    "Browser.Address",
    "CSVParser",
    "DPI",
    "IPCCommunication",
    "Localization",
    "MiscShared",
    "OSVersionEx",
    "OnErrorUninstaller",
    "Process",
    "ProcessStart",
    "Registry",
    "Registry.Path",
    "Registry.SharedKeys",
    "RegistryUninstaller",
    "RegistryUninstaller.Rules",
    "SecurityFunctions",
    "SecurityFunctions.Elevate",
    "SecurityFunctions.Folder",
    "SecurityFunctions.Guid",
    "SecurityFunctions.Rights",
    "SharedTasks",
    "SharedTasks.Restart",
    "SharedTasks.Rules",
    "SourceMark",
    "SpecialFolders",
    "SpecialFolders.Protected",
    "Uninstaller",
    "Uninstaller.CleanRoom",
    "Uninstaller.CloseItems",
    "Uninstaller.Data",
    "Uninstaller.DataFile",
    "Uninstaller.Driver",
    "Uninstaller.Driver.Decision",
    "Uninstaller.Exit",
    "Uninstaller.ForUser",
    "Uninstaller.Idle",
    "Uninstaller.IpcClient",
    "Uninstaller.IpcMessage",
    "Uninstaller.IpcServer",
    "Uninstaller.Plan",
    "Uninstaller.Relaunch",
    "Uninstaller.Run",
    "Uninstaller.Run.Layout",
    "Uninstaller.Run.Progress",
    "Uninstaller.Tasks",
    "Uninstaller.Tasks.Select",
    "Uninstaller.Unattended",
    "Uninstaller.Undo",
    "UninstallerTasks",
    "UninstallerTasks.Autoexec",
    "UninstallerTasks.Protected",
    "Window",
};
inline constexpr unsigned SourceFileCount = sizeof(SourceFiles) / sizeof(SourceFiles[0]);

// A mark is one 32-bit word, so that marking is one store of a constant:
// the file's index in SourceFiles in the high 16 bits, the line in the low 16.
const unsigned SourceMarkLineBits = 16;
static_assert(SourceFileCount <= 1u << (32 - SourceMarkLineBits),
              "a source mark holds 16 bits of file index");

// The index in SourceFiles of `file` (a path or a base name, with its
// extension); 0 when it is not listed.
constexpr unsigned SourceFileIndex(const char* file) {
    const char* base = file;
    for (const char* p = file; *p; p++) {
        if (*p == '/' || *p == '\\') base = p + 1;
    }
    for (unsigned f = 1; f < SourceFileCount; f++) {
        const char* name = SourceFiles[f];
        size_t i = 0;
        while (name[i] && base[i] == name[i]) i++;
        if (name[i] || base[i] != '.') continue;
        // Only the extension may follow: "Uninstaller" is not "Uninstaller.Run.cpp".
        while (base[++i] && base[i] != '.') {
        }
        if (!base[i]) return f;
    }
    return 0;
}

// Test programs, whose own files are no part of the program, define this:
// their marks then store the file's name beside the mark.
#ifndef KW_UNLISTED_SOURCE_MARKS
#define KW_UNLISTED_SOURCE_MARKS 0
#endif

// The last mark.
extern uint32_t CurrentSourceMark;
// The file of the last mark whose index is 0 (a test program's own).
extern const char* CurrentSourceFile;

// Copies the name of SourceFiles[index] into `out`, truncated to
// `capacity` - 1 bytes and always terminated; "" for an index outside the
// table, and for 0 (CurrentSourceFile holds that file).
void SourceFileName(unsigned index, char* out, size_t capacity);

// Records the current file and line; put at the start of every operation and
// before every step that can fail (again after a call into another module
// returns), so that a fault names the last step reached.
#define MARK_SOURCE()                                                                         \
    do {                                                                                      \
        constexpr unsigned kwSourceFile = SourceFileIndex(KW_SOURCE_FILE);                    \
        static_assert(kwSourceFile != 0 || KW_UNLISTED_SOURCE_MARKS,                          \
                      "a file that marks is listed in SourceFiles");                          \
        static_assert(__LINE__ < 1u << SourceMarkLineBits, "a mark holds lines below 65536"); \
        if (kwSourceFile == 0) CurrentSourceFile = KW_SOURCE_FILE;                            \
        CurrentSourceMark = kwSourceFile << SourceMarkLineBits | __LINE__;                    \
    } while (0)
