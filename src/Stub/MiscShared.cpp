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
    // A copy in a temporary folder that the ANSI code page cannot spell was
    // started by its short form, which the system may not give back here.
    String shortForm = ExecutableShortForm();
    if (!shortForm.IsEmpty()) return StripLongPathPrefix(shortForm.c_str());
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

String QueryText(TextQuery query, const char* subject) {
    MARK_SOURCE();
    String result;
    if (!query) return result;
    DWORD need = query(subject, nullptr, 0);
    if (need == 0 || need > 32768) return result;
    DWORD length = query(subject, result.Reserve(need), need);
    if (length == 0 || length >= need) return String();
    result.SetLength(length);
    return result;
}

String LongPathOf(const char* path) {
    MARK_SOURCE();
    String result = QueryText(
        LookUpFunction<TextQuery>(GetModuleHandleA("kernel32.dll"), "GetLongPathNameA"), path);
    return result.IsEmpty() ? String(path) : result;
}

bool NarrowExactly(unsigned codePage, const wchar_t* wide, String* out) {
    MARK_SOURCE();
    out->Clear();
    int length = WideCharToMultiByte(codePage, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return false;
    char* bytes = out->Reserve(static_cast<size_t>(length));
    if (WideCharToMultiByte(codePage, 0, wide, -1, bytes, length, nullptr, nullptr) != length)
        return false;
    // Neither a best-fit look-alike nor, on every system, the default
    // character is reported: the text converted back must be the same.
    int wideLength = 0;
    while (wide[wideLength]) wideLength++;
    wideLength++;
    wchar_t* back = static_cast<wchar_t*>(
        MemAlloc(BaseHeap, MemArraySize(static_cast<size_t>(wideLength), sizeof(wchar_t))));
    bool same = MultiByteToWideChar(codePage, 0, bytes, -1, back, wideLength) == wideLength &&
                memcmp(back, wide, sizeof(wchar_t) * static_cast<size_t>(wideLength)) == 0;
    MemFree(BaseHeap, back);
    out->SetLength(static_cast<size_t>(length - 1));
    return same;
}

namespace {

// The short (8.3) form of an existing wide path in ANSI, when the ANSI code
// page cannot spell the path itself: the file system chose the short form's
// characters so that they can be spelled. Empty when the path is spelled
// exactly, and where the short form cannot be had.
String ShortSpellingIfNeeded(const wchar_t* path) {
    MARK_SOURCE();
    String ansi;
    if (NarrowExactly(CP_ACP, path, &ansi)) return String();
    typedef DWORD(WINAPI * ShortPathFn)(LPCWSTR, LPWSTR, DWORD);
    ShortPathFn shortPath =
        LookUpFunction<ShortPathFn>(GetModuleHandleA("kernel32.dll"), "GetShortPathNameW");
    wchar_t shortForm[MAX_PATH + 1];
    DWORD length = shortPath ? shortPath(path, shortForm, MAX_PATH + 1) : 0;
    if (length == 0 || length > MAX_PATH || !NarrowExactly(CP_ACP, shortForm, &ansi))
        return String();
    return ansi;
}

}  // namespace

String TemporaryFolderShortForm() {
    MARK_SOURCE();
    typedef DWORD(WINAPI * TempPathFn)(DWORD, LPWSTR);
    TempPathFn tempPath =
        LookUpFunction<TempPathFn>(GetModuleHandleA("kernel32.dll"), "GetTempPathW");
    wchar_t folder[MAX_PATH + 1];
    DWORD length = tempPath ? tempPath(MAX_PATH + 1, folder) : 0;
    if (length == 0 || length > MAX_PATH) return String();
    return ShortSpellingIfNeeded(folder);
}

String ExecutableShortForm() {
    MARK_SOURCE();
    typedef DWORD(WINAPI * ModuleNameFn)(HMODULE, LPWSTR, DWORD);
    ModuleNameFn moduleName =
        LookUpFunction<ModuleNameFn>(GetModuleHandleA("kernel32.dll"), "GetModuleFileNameW");
    wchar_t path[MAX_PATH + 1];
    DWORD length = moduleName ? moduleName(nullptr, path, MAX_PATH + 1) : 0;
    if (length == 0 || length > MAX_PATH) return String();
    // Only the folder is shortened where the file's own name can be spelled:
    // the names of the data file and the batch file are derived from it.
    DWORD cut = length;
    while (cut && path[cut - 1] != L'\\') cut--;
    String name;
    if (cut == 0 || !NarrowExactly(CP_ACP, path + cut, &name)) return ShortSpellingIfNeeded(path);
    path[cut - 1] = L'\0';
    String folder = ShortSpellingIfNeeded(path);
    if (folder.IsEmpty()) return folder;
    folder.AppendChar('\\');
    folder.Append(name);
    return folder;
}

void ClearAttributesUnlessLink(const char* path) {
    MARK_SOURCE();
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
}
