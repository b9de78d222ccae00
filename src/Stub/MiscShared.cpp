#include "MiscShared.h"

#include <windows.h>

#include "../Guards.h"
#include "../LateBinding.h"
#include "OnErrorUninstaller.h"
#include "Uninstaller.Rules.h"

int64_t QueryFileSize(const char* path) {
    MARK_SOURCE();
    // Attributes first: unlike a directory search, they never match wildcards.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileSizeMissing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileSizeFolder;
    // The directory entry, not the file: opening it would need a sharing
    // mode that Windows 95, 98 and Me refuse (FILE_SHARE_DELETE) or that a
    // program holding the file open exclusively denies. The name holds no
    // wildcard here, or its attributes could not have been read.
    MARK_SOURCE();
    WIN32_FIND_DATAA entry;
    FindGuard find(FindFirstFileA(path, &entry));
    if (!find.IsValid()) return 0;  // exists, but its size cannot be read
    return static_cast<int64_t>((static_cast<uint64_t>(entry.nFileSizeHigh) << 32) |
                                entry.nFileSizeLow);
}

String GetCurrentUserName() {
    MARK_SOURCE();
    char name[260];
    DWORD size = sizeof(name);
    if (!GetUserNameA(name, &size)) {
        String blanks;
        for (int i = 0; i < 260; i++) blanks.AppendChar(' ');
        return blanks;
    }
    name[sizeof(name) - 1] = '\0';
    return String(name);
}

String GetExecutablePath() {
    MARK_SOURCE();
    // Long enough for any path the system accepts, "\\?\" forms included.
    const DWORD LongestPath = 32768;
    String path;
    for (DWORD capacity = MAX_PATH + 1;; capacity *= 2) {
        DWORD length = GetModuleFileNameA(nullptr, path.Reserve(capacity), capacity);
        if (length == 0) return String();
        // A result that fills the buffer may have been cut short.
        if (length < capacity) {
            path.SetLength(length);
            return StripLongPathPrefix(path.c_str());
        }
        if (capacity >= LongestPath) return String();
    }
}

String LongPathOf(const char* path) {
    MARK_SOURCE();
    typedef DWORD(WINAPI * LongPathFn)(LPCSTR, LPSTR, DWORD);
    LongPathFn longPath =
        LookUpFunction<LongPathFn>(GetModuleHandleA("kernel32.dll"), "GetLongPathNameA");
    if (!longPath) return String(path);
    String result;
    DWORD need = longPath(path, nullptr, 0);
    if (need == 0 || need > 32768) return String(path);
    DWORD length = longPath(path, result.Reserve(need), need);
    if (length == 0 || length >= need) return String(path);
    result.SetLength(length);
    return result;
}

void ClearAttributesUnlessLink(const char* path) {
    MARK_SOURCE();
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
}
