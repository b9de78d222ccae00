#include "UninstallerTasks.Protected.h"

#include "../Registry.SharedKeys.h"
#include "../SourceMark.h"
#include "../Text.h"

namespace {

// The variables that Windows sets itself, in the machine-wide environment
// key, in every logon session or in the AUTOEXEC.BAT of Windows 95 to Me.
// Other programs and the system rely on them, so a data file that records
// one as the product's own is wrong, and removing it would break the
// machine (Path, ComSpec) or every other program (TEMP, ProgramFiles). A
// name ending in "*" protects every name that begins with the rest.
constexpr char ProtectedVariables[] =
    "Path\0"
    "PATHEXT\0"
    "ComSpec\0"
    "windir\0"
    "winbootdir\0"
    "SystemRoot\0"
    "SystemDrive\0"
    "TEMP\0"
    "TMP\0"
    "OS\0"
    "PROCESSOR_*\0"
    "NUMBER_OF_PROCESSORS\0"
    "PSModulePath\0"
    "DriverData\0"
    "USERNAME\0"
    "USERDOMAIN\0"
    "USERPROFILE\0"
    "COMPUTERNAME\0"
    "LOGONSERVER\0"
    "HOMEDRIVE\0"
    "HOMEPATH\0"
    "HOMESHARE\0"
    "APPDATA\0"
    "LOCALAPPDATA\0"
    "ALLUSERSPROFILE\0"
    "ProgramData\0"
    "PUBLIC\0"
    "ProgramFiles\0"
    "ProgramFiles(x86)\0"
    "ProgramW6432\0"
    "CommonProgramFiles\0"
    "CommonProgramFiles(x86)\0"
    "CommonProgramW6432\0"
    "PROMPT\0"
    "FP_NO_HOST_CHECK\0"
    "__PSLockdownPolicy\0";
static_assert(TextRunCount(ProtectedVariables) == 36,
              "a \"\\0\" missing or doubled in ProtectedVariables");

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

TextRun ProtectedEnvironmentVariables() { return TextRunOf(ProtectedVariables); }

bool IsProtectedEnvironmentVariableIn(TextRun list, const char* name) {
    MARK_SOURCE();
    if (!name) return false;
    const char* begin = name;
    while (*begin == ' ' || *begin == '\t') begin++;
    const char* end = begin + strlen(begin);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) end--;
    if (end == begin) return false;
    String lowered = LowerCased(begin, static_cast<size_t>(end - begin));
    return AnyText(list, [&](const char* entry) { return MatchesEntry(lowered, entry); });
}

bool IsProtectedEnvironmentVariable(const char* name) {
    return IsProtectedEnvironmentVariableIn(TextRunOf(ProtectedVariables), name);
}

bool IsProtectedEnvironmentValue(const char* keyPath, const char* valueName) {
    return IsEnvironmentKey(keyPath) && IsProtectedEnvironmentVariable(valueName);
}
