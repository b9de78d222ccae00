// Shell folders by CSIDL number and by known-folder identifier. Shared with
// an installer, so the libraries are found here by name rather than through
// the uninstaller's start-up table.
#include "SpecialFolders.h"

#include <windows.h>

#include <shlobj.h>

#include "LateBinding.h"
#include "SourceMark.h"

const KnownFolderId FolderIdSystem = {
    0x1AC14E77, 0x02E7, 0x4E5D, {0xB7, 0x44, 0x2E, 0xB1, 0xAE, 0x51, 0x98, 0xB7}};
const KnownFolderId FolderIdWindows = {
    0xF38BF404, 0x1D43, 0x42F2, {0x93, 0x05, 0x67, 0xDE, 0x0B, 0x28, 0xFC, 0x23}};

static_assert(sizeof(KnownFolderId) == sizeof(GUID), "a known-folder identifier is a GUID");

namespace {

// Once loaded, a library stays until the process ends; GetModuleHandleA
// finds it again without counting another reference. A first load goes to
// the system folder, never to a file of that name beside the program.
HMODULE SystemLibrary(const char* name) {
    HMODULE library = GetModuleHandleA(name);
    return library ? library : LoadSystemLibrary(name);
}

// CoTaskMemFree comes from ole32 by name: the program imports nothing from
// that library. Without it the block stays allocated, which costs a few
// bytes and nothing else.
void FreeShellMemory(void* block) {
    MARK_SOURCE();
    if (!block) return;
    typedef void(WINAPI * CoTaskMemFreeFn)(void*);
    CoTaskMemFreeFn taskMemFree =
        LookUpFunction<CoTaskMemFreeFn>(SystemLibrary("ole32.dll"), "CoTaskMemFree");
    if (taskMemFree) taskMemFree(block);
}

}  // namespace

String GetSpecialFolderPath(int csidl) {
    MARK_SOURCE();
    LPITEMIDLIST list = nullptr;
    // The result code is not needed: without a list there is no path.
    SHGetSpecialFolderLocation(nullptr, csidl, &list);
    char buffer[MAX_PATH] = {};
    MARK_SOURCE();
    // A folder with no file-system path (the printers, say) gives FALSE and
    // may leave the buffer as it likes.
    if (!list || !SHGetPathFromIDListA(list, buffer)) buffer[0] = '\0';
    buffer[MAX_PATH - 1] = '\0';
    String path(buffer);
    if (!path.IsEmpty() && path[path.Length() - 1] != '\\') path.AppendChar('\\');
    FreeShellMemory(list);
    return TrimmedSpaces(path.c_str());
}

String GetKnownFolderPath(const KnownFolderId& id) {
    MARK_SOURCE();
    typedef HRESULT(WINAPI * KnownFolderPathFn)(const GUID*, DWORD, HANDLE, wchar_t**);
    // Vista and later only, so looked up at every call.
    KnownFolderPathFn knownFolderPath =
        LookUpFunction<KnownFolderPathFn>(SystemLibrary("shell32.dll"), "SHGetKnownFolderPath");
    if (!knownFolderPath) return String();
    GUID guid;
    memcpy(&guid, &id, sizeof(guid));
    wchar_t* wide = nullptr;
    const DWORD CreateWhenMissing = 0x8000;  // KF_FLAG_CREATE
    MARK_SOURCE();
    HRESULT result = knownFolderPath(&guid, CreateWhenMissing, nullptr, &wide);
    String path;
    if (result == S_OK && wide) path = WideToAnsiText(wide);
    // The block is the caller's to free whether the call succeeded or not.
    FreeShellMemory(wide);
    return path;
}

String WideToAnsiText(const wchar_t* text) {
    MARK_SOURCE();
    String ansi;
    if (!text) return ansi;
    int need = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (need <= 0) return ansi;
    MARK_SOURCE();
    int written = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.Reserve(static_cast<size_t>(need)),
                                      need, nullptr, nullptr);
    // The count includes the NUL.
    ansi.SetLength(written > 0 ? static_cast<size_t>(written - 1) : 0);
    return ansi;
}
