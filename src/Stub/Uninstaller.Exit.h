// The exit procedure of every finished run: a hidden batch file deletes the
// temporary copy after the process has ended.
#pragma once

// Writes the self-deletion batch file beside the executable, starts the
// command interpreter on it hidden, tells the shell that file associations
// changed, checks the heaps and exits (code 0, or the run's outcome in a
// silent run; see ShutDownProcess). Never returns; failures
// to write or start the batch file are not reported (the copy then stays).
[[noreturn]] void EndUninstaller();

// The one end of the copy's run, whichever way it ends: discards the copy's
// data file at `dataFilePath` (only a file with content is the copy's; null
// or empty for none), logs the run's outcome and ends through
// EndUninstaller. Never returns.
[[noreturn]] void EndRun(const char* dataFilePath);

// Releases what the process holds and exits: with code 0, or the run's
// outcome as a deployment tool reads it when a silent switch was given.
// Never returns.
[[noreturn]] void ShutDownProcess();

// Writes the six lines for `executablePath` to `batchPath` (replacing any
// file of that name); 1 when written, 0 when the file cannot be created.
int WriteSelfDeletionBatch(const char* executablePath, const char* batchPath);
