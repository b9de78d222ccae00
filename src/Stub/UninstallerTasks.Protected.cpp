#include "UninstallerTasks.Protected.h"

#include "../SourceMark.h"
#include "../Text.h"

namespace {

// The variables that Windows sets itself, in the machine-wide environment
// key, in every logon session or in the AUTOEXEC.BAT of Windows 95 to Me.
// Other programs and the system rely on them, so a data file that records
// one as the product's own is wrong, and removing it would break the
// machine (Path, ComSpec) or every other program (TEMP, ProgramFiles). A
// name ending in "*" protects every name that begins with the rest.
const char* const ProtectedVariables[] = {
    "Path",
    "PATHEXT",
    "ComSpec",
    "windir",
    "winbootdir",
    "SystemRoot",
    "SystemDrive",
    "TEMP",
    "TMP",
    "OS",
    "PROCESSOR_*",
    "NUMBER_OF_PROCESSORS",
    "PSModulePath",
    "DriverData",
    "USERNAME",
    "USERDOMAIN",
    "USERPROFILE",
    "COMPUTERNAME",
    "LOGONSERVER",
    "HOMEDRIVE",
    "HOMEPATH",
    "HOMESHARE",
    "APPDATA",
    "LOCALAPPDATA",
    "ALLUSERSPROFILE",
    "ProgramData",
    "PUBLIC",
    "ProgramFiles",
    "ProgramFiles(x86)",
    "ProgramW6432",
    "CommonProgramFiles",
    "CommonProgramFiles(x86)",
    "CommonProgramW6432",
    "PROMPT",
    "FP_NO_HOST_CHECK",
};

// `lowered` equals `entry` folded to lower case; ASCII folding suffices,
// since every entry is ASCII.
bool MatchesEntry(const String& lowered, const char* entry) {
    size_t length = strlen(entry);
    bool prefix = length > 0 && entry[length - 1] == '*';
    if (prefix) length--;
    if (prefix ? lowered.Length() < length : lowered.Length() != length) return false;
    for (size_t i = 0; i < length; i++) {
        if (lowered[i] != AsciiLower(entry[i])) return false;
    }
    return true;
}

}  // namespace

bool IsProtectedEnvironmentVariable(const char* name) {
    MARK_SOURCE();
    if (!name) return false;
    const char* begin = name;
    while (*begin == ' ' || *begin == '\t') begin++;
    const char* end = begin + strlen(begin);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) end--;
    if (end == begin) return false;
    String lowered = LowerCased(begin, static_cast<size_t>(end - begin));
    for (const char* entry : ProtectedVariables) {
        if (MatchesEntry(lowered, entry)) return true;
    }
    return false;
}
