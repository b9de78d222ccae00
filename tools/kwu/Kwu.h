// The vendor tool: checks an uninstall data file, shows what an uninstall
// would do, and stamps the run-mode trailer of an executable.
#pragma once

#include <stdio.h>

enum KwuExit { KwuClean = 0, KwuWarnings = 1, KwuError = 2 };

// Runs one command line (argv[0] is the program). Output goes to `out`,
// errors to `err`, both UTF-8. Returns the process's exit code: 0, 1 for
// warnings found by check, 2 for errors (usage, unreadable files).
int KwuMain(int argc, char** argv, FILE* out, FILE* err);
