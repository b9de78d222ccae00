// Whether only administrators can change the place an elevated process
// copies its program and data from. Alone in its file: Wine neither keeps
// the access lists of Windows nor runs anyone without administrative
// rights, so a test build links a stand-in that answers either way.
#include <windows.h>

#include "../LateBinding.h"
#include "../Memory.h"
#include "../SourceMark.h"
#include "SecurityFunctions.h"
#include "Uninstaller.Rules.h"

namespace {

typedef BOOL(WINAPI* GetFileSecurityFn)(LPCSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, DWORD,
                                        LPDWORD);

// Larger descriptors than any folder carries are refused, not read.
const DWORD LargestDescriptor = 65536;

bool AdminOnly(GetFileSecurityFn query, const char* path, uint32_t rights) {
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD need = 0;
    query(path, wanted, nullptr, 0, &need);
    if (need == 0 || need > LargestDescriptor) return false;
    void* descriptor = MemAlloc(BaseHeap, need);
    DWORD size = 0;
    bool adminOnly =
        query(path, wanted, descriptor, need, &size) &&
        SecurityDescriptorIsAdminOnly(static_cast<unsigned char*>(descriptor), need, rights);
    MemFree(BaseHeap, descriptor);
    return adminOnly;
}

}  // namespace

int IsAdminOnlySource(const char* executable, const char* dataFile) {
    MARK_SOURCE();
    GetFileSecurityFn query =
        LookUpFunction<GetFileSecurityFn>(GetModuleHandleA("advapi32.dll"), "GetFileSecurityA");
    if (!query || !AdminOnly(query, executable, RightsToChangeContents) ||
        !AdminOnly(query, dataFile, RightsToChangeContents))
        return 0;
    // The folder may not take new entries either; every folder above it may
    // not let its entries be renamed, which would put another folder in its
    // place.
    String folder = FolderOfPath(executable);
    uint32_t rights = RightsToChangeContents;
    while (folder.Length() > 1) {
        folder.SetLength(folder.Length() - 1);  // without its final backslash
        // A drive's root is read as "C:\", with its backslash.
        String path(folder);
        if (path.Length() == 2 && path[1] == ':') path.AppendChar('\\');
        if (!AdminOnly(query, path.c_str(), rights)) return 0;
        rights = RightsToMoveEntries;
        folder = FolderOfPath(folder.c_str());
    }
    return 1;
}
