// The search for a running process by its executable's file name.
#include "Process.h"

#include <stddef.h>

#include "../Guards.h"
#include "../LateBinding.h"
#include "../Memory.h"
#include "../SourceMark.h"
#include "Uninstaller.CloseItems.Text.h"
#include "Uninstaller.State.h"

#ifdef KW_CHECK_32BIT_LAYOUT
static_assert(sizeof(PROCESSENTRY32) == 296, "the ANSI process entry of the tool-help functions");
#endif

namespace {

// Windows NT 4.0 has no tool-help functions; its process list comes from the
// native system query. Only the fields read here are named.
struct NativeProcessRecord {
    ULONG NextEntryOffset;  // 0 for the last record
    ULONG ThreadCount;
    int64_t Unread[6];
    USHORT ImageNameLength;  // in bytes, without the NUL
    USHORT ImageNameMaximumLength;
    const wchar_t* ImageName;
};
#ifdef KW_CHECK_32BIT_LAYOUT
static_assert(offsetof(NativeProcessRecord, ImageNameLength) == 56, "image name length pair");
static_assert(offsetof(NativeProcessRecord, ImageName) == 60, "image name text");
#endif

const ULONG SystemProcessInformation = 5;
const LONG StatusInfoLengthMismatch = static_cast<LONG>(0xC0000004u);
const ULONG FirstQuerySize = 8192;
const ULONG LargestQuerySize = 524288;

typedef LONG(WINAPI* ZwQuerySystemInformationFn)(ULONG, void*, ULONG, ULONG*);
typedef HANDLE(WINAPI* CreateToolhelp32SnapshotFn)(DWORD, DWORD);
typedef BOOL(WINAPI* Process32Fn)(HANDLE, PROCESSENTRY32*);

// The image name in the ANSI code page, up to its NUL or its counted length.
String ImageNameOf(const NativeProcessRecord& record) {
    if (!record.ImageName) return String();
    int count = 0;
    int limit = record.ImageNameLength / 2;
    while (count < limit && record.ImageName[count]) count++;
    if (!count) return String();
    // Two bytes a character hold any text of the code pages NT 4.0 has.
    String name;
    char* bytes = name.Reserve(static_cast<size_t>(count) * 2);
    int written =
        WideCharToMultiByte(CP_ACP, 0, record.ImageName, count, bytes, count * 2, nullptr, nullptr);
    name.SetLength(written > 0 ? static_cast<size_t>(written) : 0);
    return name;
}

// Walks the answer of the native query; `size` bounds the walk in case a
// record claims to lie past the buffer.
int NativeListHolds(const unsigned char* list, ULONG size, const String& wanted) {
    ULONG offset = 0;
    while (offset <= size - sizeof(NativeProcessRecord)) {
        MARK_SOURCE();
        NativeProcessRecord record;
        memcpy(&record, list + offset, sizeof(record));
        if (record.ImageNameLength || record.ImageNameMaximumLength) {
            String name = ImageNameOf(record);
            if (NormalizedName(name.c_str()).Equals(wanted)) return 1;
        }
        if (!record.NextEntryOffset) break;
        if (record.NextEntryOffset > size - offset) break;
        offset += record.NextEntryOffset;
    }
    return 0;
}

int IsProcessRunningNative(const String& wanted) {
    MARK_SOURCE();
    ZwQuerySystemInformationFn query =
        LookUpFunction<ZwQuerySystemInformationFn>(LateBound.Ntdll, "ZwQuerySystemInformation");
    if (!query) return 0;
    // The list's size is not known in advance; the buffer doubles until it
    // fits, and a list past the largest size counts as no process found.
    ULONG size = FirstQuerySize;
    for (;;) {
        MARK_SOURCE();
        void* buffer = MemAlloc(BlockHeap, size);
        LONG status = query(SystemProcessInformation, buffer, size, nullptr);
        if (status == StatusInfoLengthMismatch && size < LargestQuerySize) {
            MemFree(BlockHeap, buffer);
            size *= 2;
            continue;
        }
        int found = 0;
        if (status == 0) found = NativeListHolds(static_cast<unsigned char*>(buffer), size, wanted);
        MemFree(BlockHeap, buffer);
        return found;
    }
}

int IsProcessRunningInSnapshot(const String& wanted) {
    MARK_SOURCE();
    HMODULE kernel = LateBound.Kernel32;
    CreateToolhelp32SnapshotFn createSnapshot =
        LookUpFunction<CreateToolhelp32SnapshotFn>(kernel, "CreateToolhelp32Snapshot");
    // By these names kernel32 exports the ANSI forms; the W forms end in W.
    Process32Fn first = LookUpFunction<Process32Fn>(kernel, "Process32First");
    Process32Fn next = LookUpFunction<Process32Fn>(kernel, "Process32Next");
    if (!createSnapshot || !first || !next) return 0;
    MARK_SOURCE();
    HANDLE taken = createSnapshot(TH32CS_SNAPPROCESS, 0);
    if (!taken || taken == INVALID_HANDLE_VALUE) return 0;
    SnapshotGuard snapshot(taken);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = first(snapshot.Get(), &entry); more; more = next(snapshot.Get(), &entry)) {
        MARK_SOURCE();
        // The 9x family gives full paths, the NT family file names.
        entry.szExeFile[sizeof(entry.szExeFile) - 1] = '\0';
        if (NormalizedName(FilePartOfPath(entry.szExeFile)).Equals(wanted)) return 1;
    }
    return 0;
}

}  // namespace

int IsProcessRunning(const char* name) {
    MARK_SOURCE();
    String wanted = NormalizedName(name);
    if (OSCode == WinNT4) return IsProcessRunningNative(wanted);
    return IsProcessRunningInSnapshot(wanted);
}
