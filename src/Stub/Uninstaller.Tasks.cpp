#include "Uninstaller.Tasks.h"

#include <windows.h>

#include "../Browser.h"
#include "../Guards.h"
#include "../LateBinding.h"
#include "../Registry.h"
#include "../SourceMark.h"
#include "../SpecialFolders.Protected.h"
#include "../SpecialFolders.h"
#include "MiscShared.h"
#include "SecurityFunctions.h"
#include "SharedTasks.h"
#include "Uninstaller.ForUser.h"
#include "Uninstaller.IpcClient.h"
#include "Uninstaller.Rules.h"
#include "Uninstaller.State.h"
#include "Uninstaller.Tasks.Select.h"
#include "Uninstaller.Unattended.h"
#include "UninstallerTasks.Protected.h"

namespace {

bool IsTrailingJunk(char c) { return c == ' ' || c == '/' || c == '\\'; }

// Every folder creation first drops trailing blanks and separators.
void CreateOneFolder(const char* path, size_t length) {
    while (length && IsTrailingJunk(path[length - 1])) length--;
    if (!length) return;
    String folder(path, length);
    CreateDirectoryA(folder.c_str(), nullptr);
}

void AddLongPath(ProtectedFolders* folders, const char* path) {
    folders->Add(LongPathOf(path).c_str());
}

// A text value of an open key, expanded; empty when it is missing, of
// another type or longer than a path.
String ExpandedValue(HKEY key, const char* name) {
    char data[MAX_PATH + 1];
    DWORD type = 0;
    DWORD size = MAX_PATH;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return String();
    }
    data[size] = '\0';
    return LongPathOf(ExpandEnvironmentText(data).c_str());
}

// Every account's profile the machine lists, not only the running one's:
// under SYSTEM, or elevated by another account, the shell names none of the
// users' own. False when there is no list (Windows 95, 98 and Me).
bool AddListedProfiles(ProtectedFolders* folders) {
    MARK_SOURCE();
    const char* ListKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
    // The 64-bit view where there is one; Windows 2000 knows no views.
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ListKey, 0, KEY_READ | KEY_WOW64_64KEY, &opened) !=
            ERROR_SUCCESS &&
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, ListKey, 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        return false;
    }
    KeyGuard list(opened);
    String profiles = ExpandedValue(list.Get(), "ProfilesDirectory");
    folders->AddProfilesFolder(profiles.c_str());
    folders->AddProfile(ExpandedValue(list.Get(), "Public").c_str());
    folders->AddProfile(ExpandedValue(list.Get(), "Default").c_str());
    char name[256];
    for (DWORD i = 0;; i++) {
        MARK_SOURCE();
        DWORD length = sizeof(name);
        LONG result =
            RegEnumKeyExA(list.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) break;
        HKEY entry = nullptr;
        if (RegOpenKeyExA(list.Get(), name, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
        KeyGuard guard(entry);
        folders->AddProfile(ExpandedValue(entry, "ProfileImagePath").c_str());
    }
    return !profiles.IsEmpty();
}

// The folders no product owns, looked up once per run.
const ProtectedFolders& SystemFolders() {
    static ProtectedFolders folders;
    static bool filled = false;
    if (filled) return folders;
    filled = true;
    MARK_SOURCE();
    // The shell's own folders of the machine and of the user, in both
    // Program Files views; a folder the system lacks comes back empty and
    // is skipped.
    static const uint8_t Csidls[] = {
        0x25 /* SYSTEM */,
        0x29 /* SYSTEMX86 */,
        0x26 /* PROGRAM_FILES */,
        0x2A /* PROGRAM_FILESX86 */,
        0x2B /* PROGRAM_FILES_COMMON */,
        0x2C /* PROGRAM_FILES_COMMONX86 */,
        0x23 /* COMMON_APPDATA */,
        0x10 /* DESKTOPDIRECTORY */,
        0x05 /* PERSONAL */,
        0x1A /* APPDATA */,
        0x1C /* LOCAL_APPDATA */,
        0x19 /* COMMON_DESKTOPDIRECTORY */,
        0x2E /* COMMON_DOCUMENTS */,
        0x14 /* FONTS */,
        0x0B /* STARTMENU */,
        0x16 /* COMMON_STARTMENU */,
        0x02 /* PROGRAMS */,
        0x17 /* COMMON_PROGRAMS */,
        0x07 /* STARTUP */,
        0x18 /* COMMON_STARTUP */,
        0x27 /* MYPICTURES */,
        0x0D /* MYMUSIC */,
        0x0E /* MYVIDEO */,
        0x06 /* FAVORITES */,
        0x20 /* INTERNET_CACHE */,
        0x21 /* COOKIES */,
        0x22 /* HISTORY */,
        0x15 /* TEMPLATES */,
    };
    for (int csidl : Csidls) {
        AddLongPath(&folders, GetSpecialFolderPath(csidl).c_str());
        // An elevated client of a split run is another account: the folders
        // of the user who started the run come from that user's process.
        // Its answers can only add folders to keep, never allow a deletion.
        if (IpcClientMode)
            AddLongPath(&folders, IpcGetFolder(csidl, WaitIdlePumpingEvents).c_str());
    }
    AddStandardFolders(&folders);
    // Nothing inside the Windows folder is a product's own.
    char windows[MAX_PATH + 1];
    DWORD length = GetWindowsDirectoryA(windows, sizeof(windows));
    if (length > 0 && length < sizeof(windows)) folders.AddTree(LongPathOf(windows).c_str());
    folders.AddTree(LongPathOf(GetSpecialFolderPath(0x24 /* WINDOWS */).c_str()).c_str());
    String profile = GetSpecialFolderPath(0x28 /* PROFILE */);
    folders.AddProfile(LongPathOf(profile.c_str()).c_str());
    if (IpcClientMode) {
        String user = IpcGetFolder(0x28 /* PROFILE */, WaitIdlePumpingEvents);
        folders.AddProfile(LongPathOf(user.c_str()).c_str());
    }
    // Without a profile list the profiles folder is the one that holds the
    // user's profile.
    if (!AddListedProfiles(&folders) && !profile.IsEmpty()) {
        String trimmed(profile.c_str(), profile.Length() - 1);  // without its final "\"
        String users = FolderOfPath(trimmed.c_str());
        if (!users.IsEmpty()) folders.AddProfilesFolder(LongPathOf(users.c_str()).c_str());
    }
    // A 32-bit process on 64-bit Windows gets only the 32-bit Program Files
    // folders from the shell; the 64-bit ones, which the file system does not
    // redirect, are named by these variables.
    static const char* const Programs64[] = {"ProgramW6432", "CommonProgramW6432"};
    for (const char* name : Programs64)
        AddLongPath(&folders, QueryText(GetEnvironmentVariableA, name).c_str());
    char temp[MAX_PATH + 1];
    length = GetTempPathA(sizeof(temp), temp);
    if (length > 0 && length < sizeof(temp)) AddLongPath(&folders, temp);
    return folders;
}

// The folder's path as the file system gives it, every link on the way
// followed (GetFinalPathNameByHandleA, Vista and later; "\\?\C:\..."). Before
// Vista, the long form of each component, and empty when one is a link: those
// systems cannot name its target. Empty too when the folder cannot be opened.
String FinalFolderPath(const char* path) {
    MARK_SOURCE();
    typedef DWORD(WINAPI * FinalPathFn)(HANDLE, LPSTR, DWORD, DWORD);
    FinalPathFn finalPath =
        LookUpFunction<FinalPathFn>(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA");
    String result;
    if (finalPath) {
        // Backup semantics open a folder; without FILE_FLAG_OPEN_REPARSE_POINT
        // every link is followed to what it names.
        FileGuard folder(CreateFileA(path, FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!folder.IsValid()) return result;
        const DWORD Capacity = 32768;
        DWORD length = finalPath(folder.Get(), result.Reserve(Capacity), Capacity, 0);
        result.SetLength(length > 0 && length < Capacity ? length : 0);
        return result;
    }
    String folder = NormalisedFolderPath(path);
    // Shares and what the guard cannot read are refused by their spelling.
    if (folder.IsEmpty() || folder[0] == '\\') return result;
    result.Append(folder.c_str(), 3);
    const char* p = folder.c_str() + 3;
    while (*p) {
        MARK_SOURCE();
        const char* end = p;
        while (*end && *end != '\\') end++;
        String probe(result);
        probe.Append(p, static_cast<size_t>(end - p));
        WIN32_FIND_DATAA entry;
        FindGuard find(FindFirstFileA(probe.c_str(), &entry));
        if (!find.IsValid() || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return String();
        result.Append(entry.cFileName);
        if (*end) result.AppendChar('\\');
        p = *end ? end + 1 : end;
    }
    return result;
}

String Joined(const String& folder, const char* name) {
    String path(folder);
    EndWithBackslash(&path);
    path.Append(name);
    return path;
}

// One folder's contents, then the folder; `attributes` are the folder's own.
void DeleteFolderTree(const String& folder, DWORD attributes, bool recursive, bool force) {
    MARK_SOURCE();
    // A link (junction or symbolic link) is removed as a link and its
    // attributes are left alone: both would reach what it points to, which
    // belongs to someone else.
    bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!link) {
        WIN32_FIND_DATAA entry;
        String pattern = Joined(folder, "*.*");
        FindGuard find(FindFirstFileA(pattern.c_str(), &entry));
        if (find.IsValid()) {
            do {
                MARK_SOURCE();
                const char* name = entry.cFileName;
                if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
                String path = Joined(folder, name);
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    if (recursive) DeleteFolderTree(path, entry.dwFileAttributes, recursive, force);
                } else {
                    if (force) ClearAttributesUnlessLink(path.c_str());
                    DeleteFileA(path.c_str());
                }
            } while (FindNextFileA(find.Get(), &entry));
        }
    }
    MARK_SOURCE();
    if (force && !link) SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
}

void RunProgramTask(const RunProgramDetails& d, int pass) {
    MARK_SOURCE();
    if (pass != d.ExecutionTime || d.ProgramPath.IsEmpty()) return;
    int started = 0;
    if (d.RunForUser == 1) {
        started = UserStartProgram(d.ProgramPath.c_str(), d.CommandLine.c_str(), d.RunMode,
                                   d.RunHidden, d.WaitUntilQuit, WaitIdlePumpingEvents);
    } else {
        started = StartProgram(d.ProgramPath.c_str(), d.CommandLine.c_str(), d.RunMode, d.RunHidden,
                               d.WaitUntilQuit, WaitIdlePumpingEvents);
    }
    LogOperation(d.RunForUser == 1 ? "run program as the user" : "run program",
                 d.ProgramPath.c_str(), d.CommandLine.c_str(), ResultText(started));
}

void CopyFileTask(const FileCopyDetails& d) {
    MARK_SOURCE();
    if (d.SourceFile.IsEmpty() || d.DestinationFile.IsEmpty()) return;
    CreateFolderPath(FolderOfPath(d.DestinationFile.c_str()).c_str());
    MARK_SOURCE();
    if (QueryFileSize(d.DestinationFile.c_str()) > 0)
        SetFileAttributesA(d.DestinationFile.c_str(), FILE_ATTRIBUTE_NORMAL);
    BOOL copied = CopyFileA(d.SourceFile.c_str(), d.DestinationFile.c_str(), FALSE);
    LogOperation("copy file", d.SourceFile.c_str(), d.DestinationFile.c_str(), ResultText(copied));
}

void DeleteFileTask(const FilePathDetails& d) {
    MARK_SOURCE();
    if (d.FilePath.IsEmpty()) return;
    const char* path = d.FilePath.c_str();
    const char* result = "not there";
    if (QueryFileSize(path) != FileSizeMissing) {
        ClearAttributesUnlessLink(path);
        result = ResultText(DeleteFileA(path));
    }
    LogOperation("delete file", path, nullptr, result);
}

}  // namespace

void CreateFolderPath(const char* path) {
    MARK_SOURCE();
    if (!path) return;
    size_t length = strlen(path);
    for (size_t i = 1; i <= length; i++) {
        if (path[i - 1] == '\\') CreateOneFolder(path, i);
    }
}

void DeleteRegistryValue(const RegistryValueDetails& d) {
    MARK_SOURCE();
    if (d.KeyPath.IsEmpty()) return;
    const char* key = d.KeyPath.c_str();
    const char* value = d.ValueName.c_str();
    const char* result = "not there";
    const char* rootName = d.BaseKey == 1 ? "HKLM" : "HKCU";
    if (d.BaseKey != 0 && d.BaseKey != 1) return;
    // A variable of Windows itself stays whichever record names it, the
    // variable's own or one of a registry value.
    if (IsProtectedEnvironmentValue(key, value)) {
        LogRegistryOperation("delete registry value", rootName, key, value,
                             "refused, a variable of Windows itself");
        return;
    }
    if (d.BaseKey == 0) {
        // A check that got no answer (IpcNoAnswer) is the item's failure.
        int exists = UserValueExists(RootCurrentUser, key, value, WaitIdlePumpingEvents);
        if (exists)
            result = ResultText(
                exists == 1 && UserDeleteValue(RootCurrentUser, key, value, WaitIdlePumpingEvents));
    } else if (ValueExists(RootLocalMachine, key, value)) {
        result = ResultText(DeleteValue(RootLocalMachine, key, value));
    }
    LogRegistryOperation("delete registry value", rootName, key, value, result);
}

namespace {

// Why the folder must not be deleted, as the log says it; null when it may
// go. `finalPath` is set for a folder that exists.
const char* FolderRefusal(const char* path, String* finalPath) {
    MARK_SOURCE();
    // Conservative: a product's record can name only a folder of its own;
    // the system's folders, every user's and the ones above them are never
    // emptied, whether named directly or reached through a link or another
    // spelling.
    const char* refused = "refused, a folder of the system or above one";
    if (IsProtectedFolder(path, SystemFolders())) return refused;
    // The folders of the user who started a split run come from that user's
    // process: once it has stopped answering, the guard may lack some of
    // them and cannot tell whether this is one.
    if (IpcServerWentSilent()) return "refused, the user's process stopped answering";
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return nullptr;
    *finalPath = FinalFolderPath(path);
    if (finalPath->IsEmpty()) return "refused, where it leads cannot be told";
    return IsProtectedFolder(finalPath->c_str(), SystemFolders()) ? refused : nullptr;
}

}  // namespace

bool FolderRefused(const char* action, const char* path) {
    String final;
    const char* refusal = FolderRefusal(path, &final);
    if (refusal) LogOperation(action, path, final.IsEmpty() ? nullptr : final.c_str(), refusal);
    return refusal != nullptr;
}

int DeleteFolder(const char* path, bool recursive, bool force) {
    MARK_SOURCE();
    const char* action = recursive ? "delete folder with its contents" : "delete folder's files";
    if (FolderRefused(action, path)) return 0;
    MARK_SOURCE();
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        LogOperation(action, path, nullptr, "not there");
        return 0;
    }
    DeleteFolderTree(String(path), attributes, recursive, force);
    int gone = GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? 1 : 0;
    LogOperation(action, path, nullptr, gone ? "done" : "kept, not empty or in use");
    return gone;
}

int RunUninstallerTask(const TaskItem& item, int pass) {
    MARK_SOURCE();
    if (ApplicableOSFlag(item.OSFlags, OSCode) == 0) return 0;
    if (!item.Details) return 1;
    if (item.Type != TaskType::RunProgram && pass != PassBeforeRemoval) return 1;
    switch (item.Type) {
        case TaskType::RunProgram:
            if (const auto* d = DetailsOf<RunProgramDetails>(item)) RunProgramTask(*d, pass);
            break;
        case TaskType::DeleteRegistryValue:
            if (const auto* d = DetailsOf<RegistryValueDetails>(item)) DeleteRegistryValue(*d);
            break;
        case TaskType::CopyOneFile:
            if (const auto* d = DetailsOf<FileCopyDetails>(item)) CopyFileTask(*d);
            break;
        case TaskType::DeleteOneFile:
            if (const auto* d = DetailsOf<FilePathDetails>(item)) DeleteFileTask(*d);
            break;
        case TaskType::CreateFolder:
            if (const auto* d = DetailsOf<FolderCreateDetails>(item)) {
                if (!d->Address.IsEmpty()) {
                    CreateFolderPath(d->Address.c_str());
                    CreateOneFolder(d->Address.c_str(), d->Address.Length());
                    LogOperation(
                        "create folder", d->Address.c_str(), nullptr,
                        QueryFileSize(d->Address.c_str()) == FileSizeFolder ? "done" : "failed");
                }
            }
            break;
        case TaskType::DeleteFolder:
            if (const auto* d = DetailsOf<FolderRemoveDetails>(item)) {
                if (d->Address.IsEmpty()) break;
                if (QueryFileSize(d->Address.c_str()) == FileSizeFolder)
                    DeleteFolder(d->Address.c_str(), d->Recursive == 1, d->Force == 1);
                else
                    LogOperation("delete folder", d->Address.c_str(), nullptr, "not there");
            }
            break;
        case TaskType::OpenInBrowser:
            if (const auto* d = DetailsOf<BrowserDetails>(item)) {
                if (d->Address.IsEmpty()) break;
                // Nobody would read the page, and under SYSTEM the browser
                // would run as SYSTEM on a desktop nobody sees.
                if (Unattended.Silent) {
                    LogOperation("open web page", d->Address.c_str(), nullptr,
                                 "skipped, unattended run");
                    break;
                }
                // A browser never runs elevated: it starts whatever the user's
                // settings name. The client of a split run sends every page to
                // the user's own process, whatever RunForUser says; another
                // elevated process has no such process and skips it.
                const char* result = "skipped, a browser never runs elevated";
                if (IpcClientMode || !IsProcessElevated())
                    result = ResultText(
                        UserLaunchDefaultBrowser(d->Address.c_str(), WaitIdlePumpingEvents));
                LogOperation("open web page", d->Address.c_str(), nullptr, result);
            }
            break;
        default:
            break;
    }
    MARK_SOURCE();
    return 1;
}
