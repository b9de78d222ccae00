// Entry and start-up sequence of every process, the command-line dispatch
// and shut-down.
#pragma once

#include <stddef.h>

#include "../Text.h"

// Lower-cases with the system's ANSI rules (CharLowerBuffA); start-up makes
// it the program's LowerCaseBytes.
void LowerWithSystem(char* bytes, size_t length);

// The start-up sequence of every process; ends the process through
// ShutDownProcess and never returns.
[[noreturn]] void RunUninstallerProcess();

// The command-line dispatch: relaunch, driver, or nothing.
void DispatchCommandLine();

// Argument `index` of this process's command line; empty when absent.
String GetArgument(int index);
