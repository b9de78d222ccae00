#include "Uninstaller.CleanRoom.h"

#include <windows.h>

#include <shellapi.h>
#include <string.h>

#include "../Guards.h"
#include "../SourceMark.h"
#include "MiscShared.h"
#include "OSVersionEx.h"
#include "SecurityFunctions.h"
#include "Uninstaller.Rules.h"
#include "Uninstaller.State.h"
#include "Uninstaller.Unattended.h"

int CleanRoomRun = 0;

namespace {

// SYSTEM's own account, S-1-5-18, as the system stores it.
const unsigned char SystemSid[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};

bool RunsAsSystem() {
    // TOKEN_USER: the SID's address and attributes, then the SID itself.
    union {
        TOKEN_USER user;
        unsigned char bytes[128];
    } buffer;
    if (!ReadOwnToken(TokenUser, &buffer, sizeof(buffer))) return false;
    const unsigned char* sid = static_cast<const unsigned char*>(buffer.user.User.Sid);
    return sid && memcmp(sid, SystemSid, sizeof(SystemSid)) == 0;
}

// "Temp" in the Windows folder, named by the system, never by the
// environment, which the user sets. The exe is marked as aware of terminal
// servers, so the folder is the shared one, not a folder of the user's own.
String WindowsTemporaryFolder() {
    char folder[MAX_PATH + 1];
    UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return String();
    String path(folder, length);
    EndWithBackslash(&path);
    path.Append("Temp");
    return path;
}

}  // namespace

int NeedsCleanRoom() {
    // Without User Account Control an administrator's processes share one
    // token, and the user's own temporary folder is no weaker than the
    // process; with it, the user's unelevated programs can write there.
    // SYSTEM's temporary folder is the Windows one, where every user can.
    return IsNTFamily() && (RunsAsSystem() || (IsProcessElevated() && IsUacEnabled())) ? 1 : 0;
}

String MakeCleanRoom() {
    MARK_SOURCE();
    String temp = WindowsTemporaryFolder();
    typedef BOOL(WINAPI * DescriptorFn)(LPCSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
    DescriptorFn describe = LookUpFunction<DescriptorFn>(
        GetModuleHandleA("advapi32.dll"), "ConvertStringSecurityDescriptorToSecurityDescriptorA");
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Full control for SYSTEM and Administrators alone, inherited by what is
    // copied in; "P" cuts inheritance from the temporary folder, where every
    // user may create entries.
    if (temp.IsEmpty() || !describe ||
        !describe("D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", 1, &descriptor, nullptr))
        return String();
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    String room;
    // A new name each time: a folder that exists, whoever made it, is never
    // taken as the clean room.
    for (int attempt = 0; attempt < 4 && room.IsEmpty(); attempt++) {
        // The GUID without its braces, which the interpreter's "rd" of some
        // systems does not take.
        String guid = NewGuidString();
        String name(temp);
        name.Append("\\kwu-");
        name.Append(guid.c_str() + 1, guid.Length() - 2);
        if (CreateDirectoryA(name.c_str(), &attributes)) {
            room = name;
            room.AppendChar('\\');
        }
    }
    LocalFree(descriptor);
    return room;
}

bool IsInCleanRoom(const char* executable) {
    return IsCleanRoomPath(WindowsTemporaryFolder().c_str(), executable);
}

String CommandInterpreter() {
    if (!IsNTFamily()) return QueryText(GetEnvironmentVariableA, "comspec");
    char interpreter[MAX_PATH + 1];
    UINT length = GetSystemDirectoryA(interpreter, MAX_PATH - 8);
    if (length == 0 || length >= MAX_PATH - 8) return String();
    memcpy(interpreter + length, "\\cmd.exe", 9);
    return String(interpreter);
}

void RemoveCleanRoomLater(const char* executable) {
    String interpreter = CommandInterpreter();
    String parameters = CleanRoomRemovalParameters(executable);
    // Started in the system folder: a process whose current folder is the
    // room, as this one's is, keeps the room from being removed.
    if (!interpreter.IsEmpty())
        ShellExecuteA(nullptr, "open", interpreter.c_str(), parameters.c_str(),
                      FolderOfPath(interpreter.c_str()).c_str(), SW_HIDE);
}
