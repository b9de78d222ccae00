#include "Uninstaller.Unattended.Rules.h"

#include "Uninstaller.Rules.h"

namespace {

// Switch names are ASCII: an ASCII fold cannot mistake a double-byte
// character for a letter, whatever the code page.
bool NameIs(const String& name, const char* expected) {
    size_t i = 0;
    for (; expected[i]; i++) {
        if (AsciiLower(name[i]) != AsciiLower(expected[i])) return false;
    }
    return i == name.Length();
}

// Each switch as it is passed on, after a blank; its name is read from the
// same text, so that the name is stored once.
const char SilentText[] = " /SILENT";
const char VerySilentText[] = " /VERYSILENT";
const char SuppressBoxesText[] = " /SUPPRESSMSGBOXES";
const char NoRestartText[] = " /NORESTART";

// Far more arguments than a distribution tool adds; an empty quoted argument
// does not end the scan.
const int MostArguments = 64;

// Applies `argument` to `switches`; false when it is none of the switches.
bool ReadSwitch(const String& argument, UnattendedSwitches* switches) {
    if (NameIs(argument, SilentText + 1)) {
        switches->Silent = true;
    } else if (NameIs(argument, VerySilentText + 1)) {
        switches->Silent = switches->VerySilent = true;
    } else if (NameIs(argument, SuppressBoxesText + 1)) {
        switches->SuppressBoxes = true;
    } else if (NameIs(argument, NoRestartText + 1)) {
        switches->NoRestart = true;
    } else if (NameIs(ArgumentNamePart(argument.c_str()), "/LOG")) {
        // A file name may hold "=": the value runs to the end.
        if (argument.Length() > 5) switches->LogPath = String(argument.c_str() + 5);
    } else {
        return false;
    }
    return true;
}

bool AnySwitch(const UnattendedSwitches& s) {
    return s.Silent || s.SuppressBoxes || s.NoRestart || !s.LogPath.IsEmpty();
}

void AppendPadded(String* text, unsigned value, int digits) {
    char buffer[12];
    for (int i = digits - 1; i >= 0; i--) {
        buffer[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    text->Append(buffer, static_cast<size_t>(digits));
}

}  // namespace

UnattendedSwitches ParseUnattendedSwitches(const char* commandLine) {
    UnattendedSwitches switches = {};
    for (int i = 0; i < MostArguments; i++)
        ReadSwitch(CommandLineArgument(commandLine, i), &switches);
    return switches;
}

String QuotedForLog(const char* text) {
    size_t length = text ? strlen(text) : 0;
    String quoted("\"");
    quoted.Append(
        String(text ? text : "", length > QuotedForLogLength ? QuotedForLogLength : length));
    if (length > QuotedForLogLength) quoted.Append("...");
    quoted.AppendChar('"');
    return quoted;
}

bool NamesAChannel(const char* commandLine) {
    for (int i = 0; i < MostArguments; i++) {
        String name = ArgumentNamePart(CommandLineArgument(commandLine, i).c_str());
        LowerCaseBytes(name.Reserve(name.Length()), name.Length());
        if (name.Equals("/ipcservercommand") || name.Equals("/ipcserverresult")) return true;
    }
    return false;
}

DispatchChoice ChooseDispatch(const char* commandLine) {
    UnattendedSwitches switches = {};
    String first;
    bool found = false;
    for (int i = 0; i < MostArguments; i++) {
        String argument = CommandLineArgument(commandLine, i);
        if (!ReadSwitch(argument, &switches) && !found && !argument.IsEmpty()) {
            first = argument;
            found = true;
        }
    }
    if (!found) return DispatchRelaunch;
    // The system's own lower-casing, as for every case-insensitive comparison.
    LowerCaseBytes(first.Reserve(first.Length()), first.Length());
    if (first.Equals("/startuninstall")) return DispatchDriver;
    return AnySwitch(switches) ? DispatchRelaunch : DispatchNothing;
}

String UnattendedSwitchesText(const UnattendedSwitches& switches) {
    String text;
    if (switches.VerySilent)
        text.Append(VerySilentText);
    else if (switches.Silent)
        text.Append(SilentText);
    if (switches.SuppressBoxes) text.Append(SuppressBoxesText);
    if (switches.NoRestart) text.Append(NoRestartText);
    if (!switches.LogPath.IsEmpty()) {
        text.Append(" /LOG=\"");
        text.Append(switches.LogPath);
        text.AppendChar('"');
    }
    return text;
}

bool BoxesSuppressed(const UnattendedSwitches& switches) {
    return switches.Silent && switches.SuppressBoxes;
}

uint32_t ExitCodeForOutcome(UninstallOutcome outcome) {
    switch (outcome) {
        case OutcomeRemoved:
            return 0;
        case OutcomeRestartNeeded:
            return 3010;  // ERROR_SUCCESS_REBOOT_REQUIRED
        case OutcomeRestartStarted:
            return 1641;  // ERROR_SUCCESS_REBOOT_INITIATED
        case OutcomeDeclined:
            return 1602;  // ERROR_INSTALL_USEREXIT
        case OutcomeAnotherInProgress:
            return 1618;  // ERROR_INSTALL_ALREADY_RUNNING
        default:
            return 1603;  // ERROR_INSTALL_FAILURE
    }
}

UninstallOutcome OutcomeForExitCode(uint32_t code) {
    switch (code) {
        case 0:
            return OutcomeRemoved;
        case 3010:
            return OutcomeRestartNeeded;
        case 1641:
            return OutcomeRestartStarted;
        case 1602:
            return OutcomeDeclined;
        case 1618:
            return OutcomeAnotherInProgress;
        default:
            return OutcomeFailed;
    }
}

const char* OutcomeText(UninstallOutcome outcome) {
    switch (outcome) {
        case OutcomeRemoved:
            return "removed";
        case OutcomeRestartNeeded:
            return "removed, restart needed";
        case OutcomeRestartStarted:
            return "removed, restarting";
        case OutcomeDeclined:
            return "declined by the user";
        case OutcomeAnotherInProgress:
            return "another installation or uninstallation is in progress";
        default:
            return "failed";
    }
}

String LogLineText(const LogStamp& stamp, const char* text) {
    // The stamp's fields in their order, each with its digits and the
    // character after it.
    const unsigned fields[] = {stamp.Year,   stamp.Month,  stamp.Day,         stamp.Hour,
                               stamp.Minute, stamp.Second, stamp.Milliseconds};
    String line;
    for (int i = 0; i < 7; i++) {
        AppendPadded(&line, fields[i], i == 0 ? 4 : i == 6 ? 3 : 2);
        line.AppendChar("-- ::. "[i]);
    }
    line.AppendChar('[');
    line.AppendDecimal(stamp.ProcessId);
    line.Append("] ");
    for (const char* p = text ? text : ""; *p; p++)
        line.AppendChar(*p == '\r' || *p == '\n' ? ' ' : *p);
    line.Append("\r\n");
    return line;
}

String FormatLogText(const char* format, va_list arguments) {
    String text;
    for (const char* p = format; *p; p++) {
        char mark = *p == '%' ? p[1] : '\0';
        if (mark == 's') {
            text.Append(va_arg(arguments, const char*));
        } else if (mark == 'u') {
            text.AppendDecimal(va_arg(arguments, unsigned));
        } else if (mark == 'd') {
            text.AppendDecimal(va_arg(arguments, int));
        } else {
            text.AppendChar(*p);
            continue;
        }
        p++;
    }
    return text;
}

bool PathIsInFolder(const char* path, const char* folder) {
    size_t folderLength = strlen(folder);
    while (folderLength && folder[folderLength - 1] == '\\') folderLength--;
    size_t pathLength = strlen(path);
    if (folderLength == 0 || pathLength <= folderLength + 1 || path[folderLength] != '\\')
        return false;
    return LowerCased(path, folderLength).Equals(LowerCased(folder, folderLength));
}

String DeferredRemovalParameters(const char* executable, const List<String>& folders) {
    // A distribution tool looks at the product folder as soon as it has the
    // exit code: the deletion is retried at short intervals (one echo to the
    // local machine, without the second's wait between echoes) from the
    // moment the process ends, never for more than 300 tries. Every group
    // is in parentheses, so that the interpreters of Windows and of Wine,
    // which end a loop's body differently, both run the folders' removal
    // once, after the loop.
    String quoted("\"");
    quoted.Append(executable);
    quoted.AppendChar('"');
    String parameters("/C cd \\ & (for /L %i in (1,1,300) do (if exist ");
    parameters.Append(quoted);
    parameters.Append(" (del ");
    parameters.Append(quoted);
    parameters.Append(" 2>NUL & if exist ");
    parameters.Append(quoted);
    parameters.Append(" ping -n 1 127.0.0.1 >NUL)))");
    for (size_t i = 0; i < folders.Count(); i++) {
        // Without the final backslash: the interpreter reads \" as it is,
        // but a program that splits arguments would take it for a quote.
        const String& folder = folders[i];
        size_t length = folder.Length();
        if (length > 3 && folder[length - 1] == '\\') length--;
        parameters.Append(" & rmdir \"");
        parameters.Append(folder.c_str(), length);
        parameters.AppendChar('"');
    }
    return parameters;
}
