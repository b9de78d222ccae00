// The last place the program reached, which the fault report names. Shared by
// every module, pure ones included: marking is a plain write, no system call.
#pragma once

// The source file (the module name is its base name up to the first dot) and
// a line in it.
struct SourceLocation {
    const char* File;
    int Line;
};
extern SourceLocation CurrentSource;

// The source file as a mark names it: its base name, which is all that the
// report uses (compilers without __FILE_NAME__ give the whole path). Nor does
// the exe then hold the folder it was built in.
#ifdef __FILE_NAME__
#define KW_SOURCE_FILE __FILE_NAME__
#else
#define KW_SOURCE_FILE __FILE__
#endif

// Records the current file and line; put at the start of every operation and
// before every step that can fail (again after a call into another module
// returns), so that a fault names the last step reached.
#define MARK_SOURCE()                        \
    do {                                     \
        CurrentSource.File = KW_SOURCE_FILE; \
        CurrentSource.Line = __LINE__;       \
    } while (0)
