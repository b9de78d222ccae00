// Removing INI entries and machine-wide environment variables. The text of
// AUTOEXEC.BAT is rewritten by UninstallerTasks.Autoexec.cpp; this file only
// reads and writes it.
#include "UninstallerTasks.h"

#include <windows.h>

#include <shlobj.h>

#include "../Guards.h"
#include "../OSCodes.h"
#include "../Registry.h"
#include "../SourceMark.h"
#include "../SpecialFolders.h"
#include "SharedStructuresInstUninst.h"
#include "UninstallerTasks.Autoexec.h"
#include "UninstallerTasks.Protected.h"

namespace {

// What the broadcast's lParam points to; posted messages are read after the
// call returns, so it must outlive it.
const char EnvironmentSection[] = "Environment";

// Longer than any AUTOEXEC.BAT that DOS could run; such a file is not
// rewritten, rather than rewritten from part of it.
const DWORD AutoexecSizeLimit = 16 * 1024 * 1024;

bool IsEmptyText(const char* text) { return !text || !*text; }

// True when all of `size` bytes were read into `bytes`.
bool ReadWhole(HANDLE file, DWORD size, String* bytes) {
    MARK_SOURCE();
    char* buffer = bytes->Reserve(size);
    DWORD total = 0;
    while (total < size) {
        DWORD read = 0;
        if (!ReadFile(file, buffer + total, size - total, &read, nullptr) || read == 0) break;
        total += read;
    }
    bytes->SetLength(total);
    return total == size;
}

// True when all of the text was written at the file's current position.
bool WriteWhole(HANDLE file, const String& text) {
    MARK_SOURCE();
    const char* bytes = text.c_str();
    DWORD left = static_cast<DWORD>(text.Length());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(file, bytes, left, &written, nullptr) || written == 0) return false;
        bytes += written;
        left -= written;
    }
    return true;
}

// Windows 95, 98 and Me: the variable's SET lines go from AUTOEXEC.BAT in the
// root of the desktop folder's drive, which is created empty when missing.
int RemoveFromAutoexec(const char* name) {
    MARK_SOURCE();
    String desktop = GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    MARK_SOURCE();
    // Without a drive letter the name would be relative to the current
    // folder, and some other file would be rewritten.
    String path = AutoexecPathFor(desktop.c_str());
    if (path.IsEmpty()) return 0;
    {
        FileGuard file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) return 0;
        MARK_SOURCE();
        DWORD high = 0;
        DWORD size = GetFileSize(file.Get(), &high);
        if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
        if (high != 0 || size > AutoexecSizeLimit) return 0;
        // A file read only in part is left as it is: writing back the part
        // would cut off the rest.
        String bytes;
        if (!ReadWhole(file.Get(), size, &bytes)) return 0;
        MARK_SOURCE();
        String text = AutoexecWithoutVariable(bytes.c_str(), bytes.Length(), name);
        MARK_SOURCE();
        if (SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
            return 0;
        }
        if (!WriteWhole(file.Get(), text)) return 0;
        MARK_SOURCE();
        if (!SetEndOfFile(file.Get())) return 0;
    }  // closed before anyone is told to read it again
    MARK_SOURCE();
    // Windows 9x reads AUTOEXEC.BAT only at boot; the message is for the
    // programs that look, and nobody is waited for.
    PostMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(EnvironmentSection));
    return 1;
}

// The NT family: the value goes from the machine's environment key, and the
// running programs are told either way, each given 250 ms to answer.
int RemoveFromMachineEnvironment(const char* name) {
    MARK_SOURCE();
    int removed = DeleteValue(RootLocalMachine, MachineEnvironmentKey, name);
    MARK_SOURCE();
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(EnvironmentSection), SMTO_NORMAL, 250, &answer);
    return removed;
}

}  // namespace

void RemoveIniGroup(const char* group, const char* iniPath) {
    MARK_SOURCE();
    // The system reads a missing file name as WIN.INI and a missing group as
    // "flush the cache"; neither is what the installer recorded.
    if (IsEmptyText(group) || IsEmptyText(iniPath)) return;
    WritePrivateProfileStringA(group, nullptr, nullptr, iniPath);
}

void RemoveIniValue(const char* group, const char* key, const char* iniPath) {
    MARK_SOURCE();
    // A missing key would make the same call delete the whole group.
    if (IsEmptyText(group) || IsEmptyText(key) || IsEmptyText(iniPath)) return;
    WritePrivateProfileStringA(group, key, nullptr, iniPath);
}

int RemoveEnvironmentVariable(const char* name) {
    MARK_SOURCE();
    if (IsEmptyText(name)) return 0;
    // Whatever the data file records, Windows's own variables stay: without
    // Path or TEMP neither the system nor other programs work. Refused
    // before anything is touched, so nobody is told of a change either.
    if (IsProtectedEnvironmentVariable(name)) return 0;
    MARK_SOURCE();
    switch (EnvironmentRemovalFor(OSCode)) {
        case EnvironmentRemovalAutoexec:
            return RemoveFromAutoexec(name);
        case EnvironmentRemovalRegistry:
            return RemoveFromMachineEnvironment(name);
        default:
            return 0;
    }
}
