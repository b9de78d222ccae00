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
void RunUninstallerProcess();

// Releases what the process holds and exits: with code 0, or the run's
// outcome as a deployment tool reads it when a silent switch was given.
// Never returns.
void ShutDownProcess();

// The command-line dispatch: relaunch, driver, or nothing.
void DispatchCommandLine();

// Argument `index` of this process's command line; empty when absent.
String GetArgument(int index);
