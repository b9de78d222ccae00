// The rules of an unattended run that need no system call: its switches,
// how they travel to the copy, the exit codes that software-distribution
// tools read, and the text of a log line.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "../Text.h"

struct UnattendedSwitches {
    bool Silent;         // /SILENT, also set by /VERYSILENT
    bool VerySilent;     // /VERYSILENT: no progress window either
    bool SuppressBoxes;  // /SUPPRESSMSGBOXES, as given (it counts only with Silent)
    bool NoRestart;      // /NORESTART
    String LogPath;      // /LOG="path"; empty for none
};

// The switches anywhere among the arguments of `commandLine` (program name
// included), names compared without regard to letter case. The value of
// /LOG is everything after its first "=", its quotes removed; a /LOG without
// a value is ignored, and so is every unknown argument.
UnattendedSwitches ParseUnattendedSwitches(const char* commandLine);

// True when an argument of `commandLine` names a channel of a split run
// ("/IPCServerCommand" or "/IPCServerResult" before its "=", in any letter
// case): the process is, or is started as, an elevated client.
bool NamesAChannel(const char* commandLine);

// The switches as they are passed on to a started copy: one blank before
// each, the log path in double quotes. Empty when no switch was given.
String UnattendedSwitchesText(const UnattendedSwitches& switches);

// True when message boxes are answered without being shown.
bool BoxesSuppressed(const UnattendedSwitches& switches);

enum UninstallOutcome {
    OutcomeRemoved,
    OutcomeRestartNeeded,      // removed; the product asks for a restart not made
    OutcomeRestartStarted,     // removed; the restart the product asks for is under way
    OutcomeDeclined,           // the user declined the elevation prompt
    OutcomeAnotherInProgress,  // an installation or uninstallation holds the mutex
    OutcomeFailed,             // any other refusal or failure
};

// The codes of Windows Installer that distribution tools understand:
// 0, 3010, 1641, 1602, 1618 and 1603.
uint32_t ExitCodeForOutcome(UninstallOutcome outcome);

// The outcome behind a process's exit code; a code that is none of the six
// (a crash, a process ended from outside) is a failure.
UninstallOutcome OutcomeForExitCode(uint32_t code);

// The outcome in words, for the log.
const char* OutcomeText(UninstallOutcome outcome);

struct LogStamp {
    unsigned Year, Month, Day, Hour, Minute, Second, Milliseconds;
    uint32_t ProcessId;
};

// `format` with each "%s" replaced by the next argument, a text (null reads
// as empty), each "%u" by the next unsigned and each "%d" by the next int, in
// decimal; every other byte as it is. Only the fixed format is read for
// these marks, never an argument's text.
String FormatLogText(const char* format, va_list arguments);

// The most bytes of a text from the other side that a log line shows.
const size_t QuotedForLogLength = 128;

// `text` (null reads as empty) in double quotes, cut after its first
// QuotedForLogLength bytes and then ended by "..." inside the quotes: text
// that came from the other side of a split run, which may hold anything, is
// logged as data of a bounded length and cannot pass for the line's own.
String QuotedForLog(const char* text);

// "2026-12-12 13:45:01.123 [1234] text" with CR LF: one line per entry,
// line breaks inside `text` turned into blanks so that every line of the
// log starts with its time.
String LogLineText(const LogStamp& stamp, const char* text);

enum DispatchChoice {
    DispatchRelaunch,  // the process the user started: copy and start the copy
    DispatchDriver,    // the copy (or the elevated client): uninstall
    DispatchNothing,   // an unknown first argument: end at once
};

// The dispatch of a command line: the switches above are passed over, so
// that they may stand anywhere; "/StartUninstall" in any letter case runs
// the driver. An unknown argument still ends the process, unless a switch
// shows that an unattended run was asked for (then it is ignored).
DispatchChoice ChooseDispatch(const char* commandLine);

// The first process of a silent run runs from the product's folder until
// the copy has ended, so the copy cannot delete that executable: the first
// process has it removed once it has itself ended.

// True when `path` lies inside `folder` (with or without its final
// backslash), letters compared in any case.
bool PathIsInFolder(const char* path, const char* folder);

// The command interpreter's parameters that retry deleting `executable`
// until the first process has ended (a bounded number of short tries), then
// remove `folders` in their order (each only if it is empty by then).
String DeferredRemovalParameters(const char* executable, const List<String>& folders);
