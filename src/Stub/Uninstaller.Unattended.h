// Unattended runs: the switches of this process, the outcome it reports to
// whoever started it, which message boxes are shown, and the opt-in log.
#pragma once

#include <stdint.h>

#include "Uninstaller.Unattended.Rules.h"

// The switches of this process's command line, read by start-up.
extern UnattendedSwitches Unattended;

// The outcome of the run so far: a failure until the run has removed the
// product (or a refusal has set its own).
extern UninstallOutcome RunOutcome;

// Reads the switches from the command line; a relative log path is made
// full, since the copy runs in another folder.
void ReadUnattendedSwitches();

// The process's exit code: the outcome's code with a silent switch or in a
// clean room, 0 otherwise (as every run has always ended).
uint32_t ProcessExitCode();

// MessageBoxA, unless boxes are suppressed: then nothing is shown and
// `suppressedAnswer` is returned.
int UnattendedMessageBox(const char* text, const char* title, unsigned flags, int suppressedAnswer);

// Appends one line to the log; nothing without /LOG. A log that cannot be
// written never stops the run. In the elevated client of a split run the
// line goes to the server instead (IpcWriteLog).
void LogText(const char* text);

// Appends `text` as it is to the log file; nothing without /LOG.
void AppendLogText(const char* text);

// Appends the line FormatLogText makes of `format` and the arguments; nothing
// is built without /LOG.
void LogFormat(const char* format, ...);

// "action subject (detail): result"; `detail` may be null.
void LogOperation(const char* action, const char* subject, const char* detail, const char* result);

// "action HKCU\path (value): result"; `rootName` "HKCU" or "HKLM", `value`
// may be null.
void LogRegistryOperation(const char* action, const char* rootName, const char* path,
                          const char* value, const char* result);

// Logs `prefix`, the run's outcome and, in a silent run, its exit code.
void LogOutcome(const char* prefix);

// Waits up to `timeoutMs` for `process` to end and returns the outcome its
// exit code stands for (a failure when it does not end or cannot be read);
// logs "`who` ended with exit code N".
UninstallOutcome WaitForOutcome(void* process, uint32_t timeoutMs, const char* who);

// "done" or "failed" for an operation's 1 or 0.
const char* ResultText(int result);
