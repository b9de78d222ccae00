// The records that the uninstall data file becomes, and the lists that hold
// them. Lists own their elements; elements own their details records.
#pragma once

#include <stdint.h>

#include "../Text.h"

// Records are allocated separately in the block heap, zero-filled.
template <class T>
T* NewRecord() {
    return new (MemAlloc(BlockHeap, sizeof(T))) T();
}

template <class T>
void DeleteRecord(T* record) {
    if (!record) return;
    record->~T();
    MemFree(BlockHeap, record);
}

// A list of separately allocated records, owned by the list.
template <class T>
class RecordList {
public:
    RecordList() = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;
    ~RecordList() { Clear(); }

    size_t Count() const { return items_.Count(); }
    T& operator[](size_t index) { return *items_[index]; }
    const T& operator[](size_t index) const { return *items_[index]; }
    // Appends a new default record and returns it.
    T& AddNew() { return *items_.Add(NewRecord<T>()); }
    void Clear() {
        for (size_t i = 0; i < items_.Count(); i++) DeleteRecord(items_[i]);
        items_.Clear();
    }
    // Reorders by `Depth`, deepest first, keeping the file order of equals.
    void StableSortDeepestFirst();

private:
    List<T*> items_;
};

// The order of a depth as an unsigned key: deeper sorts first, and every
// 32-bit value, negative ones included, has its place.
inline uint32_t DeepestFirstKey(int32_t depth) {
    return ~(static_cast<uint32_t>(depth) ^ 0x80000000u);
}

// A position in a list with the depth of the element there, for orders
// computed without moving the list's own elements.
struct DepthIndex {
    int32_t Depth;
    uint32_t Index;
};

inline int32_t DepthOf(const DepthIndex& entry) { return entry.Depth; }
template <class T>
int32_t DepthOf(T* const& record) {
    return record->Depth;
}

// Reorders `n` elements (record pointers or DepthIndex) by their depth,
// deepest first, keeping the order of equals.
template <class E>
void StableSortDeepestFirst(E* items, size_t n) {
    // Counting sort by each byte of the key, lowest first: stable and linear
    // for any depths, where an insertion sort took seconds on a long list of
    // alternating depths. Bytes that every key shares are skipped, so depths
    // below 256 take one pass.
    if (n < 2) return;
    E* buffer = static_cast<E*>(MemAlloc(BaseHeap, MemArraySize(n, sizeof(E))));
    E* from = items;
    E* to = buffer;
    for (int shift = 0; shift < 32; shift += 8) {
        size_t counts[256] = {};
        for (size_t i = 0; i < n; i++)
            counts[(DeepestFirstKey(DepthOf(from[i])) >> shift) & 0xFF]++;
        if (counts[(DeepestFirstKey(DepthOf(from[0])) >> shift) & 0xFF] == n) continue;
        size_t start = 0;
        for (size_t& count : counts) {
            size_t here = count;
            count = start;
            start += here;
        }
        for (size_t i = 0; i < n; i++)
            to[counts[(DeepestFirstKey(DepthOf(from[i])) >> shift) & 0xFF]++] = from[i];
        E* swap = from;
        from = to;
        to = swap;
    }
    if (from != items) memcpy(static_cast<void*>(items), from, n * sizeof(E));
    MemFree(BaseHeap, buffer);
}

template <class T>
void RecordList<T>::StableSortDeepestFirst() {
    if (items_.Count() < 2) return;
    ::StableSortDeepestFirst(&items_[0], items_.Count());
}

// Which record a Details reference points to, so that its owner can free it.
enum DetailsKind {
    NoDetails = 0,
    MutexDetailsKind,
    WindowDetailsKind,
    ProcessDetailsKind,
    RegistryValueDetailsKind,
    FileAssociationDetailsKind,
    DllRegistrationDetailsKind,
    EnvironmentVariableDetailsKind,
    IniGroupDetailsKind,
    IniValueDetailsKind,
    RunProgramDetailsKind,
    FileCopyDetailsKind,
    FilePathDetailsKind,
    FolderCreateDetailsKind,
    FolderRemoveDetailsKind,
    BrowserDetailsKind,
};

// Frees a details record of the given kind; null is ignored.
void FreeDetails(DetailsKind kind, void* details);

struct UninstallConfigRecord {
    String ProgramName;
    String ProgramVersion;
    int32_t CreateAddRemoveEntry = 0;
    String AddRemoveEntryName;
    String AddRemoveProgramName;
    String AddRemoveProgramVersion;
    int32_t AddRemoveForAllUsers = 0;
    int32_t RebootRequired = 0;
    String UserThatInstalled;
    int32_t CanBeUninstalledByOthers = 0;
    int32_t RunModeTrailer = 0;
    int32_t UninstCheckForInstances = 0;
};

struct CloseItemMutexDetails {
    String MutexName;
};

struct CloseItemWindowDetails {
    String WindowName;
    String WindowClass;
    int32_t MatchExactly = 0;
};

struct CloseItemProcessDetails {
    String ProcessName;
};

// The Types of the list elements by name. An element keeps its Type as read,
// an unknown one included, and is compared with these names; the file's
// numbers are the values.

// The Types of the close items: the sign that betrays a running instance.
namespace CloseItemType {
enum Value : int32_t {
    Mutex = 0,    // CloseItemMutexDetails
    Window = 1,   // CloseItemWindowDetails
    Process = 2,  // CloseItemProcessDetails
};
}  // namespace CloseItemType

struct CloseItem {
    int32_t ID = 0;
    int32_t Type = 0;
    void* Details = nullptr;
    DetailsKind Kind = NoDetails;
    ~CloseItem() { FreeDetails(Kind, Details); }
};

// The per-task OS flags, in the order of their keys in the data file.
enum { TaskOSFlagCount = 12 };
extern const char* const TaskOSFlagNames[TaskOSFlagCount];

// The Types of the DoneTasks items: the change the installer recorded.
namespace DoneTaskType {
enum Value : int32_t {
    RegistryKeyCreated = 0,      // a RegistryKeyEntry; the item has no details
    RegistryValueWritten = 1,    // RegistryValueDetails
    FileAssociationMade = 2,     // FileAssociationDetails
    DllRegistered = 3,           // DllRegistrationDetails
    EnvironmentVariableSet = 4,  // EnvironmentVariableDetails
    IniGroupWritten = 5,         // IniGroupDetails
    IniValueWritten = 6,         // IniValueDetails
};
}  // namespace DoneTaskType

// The Types of the UninstallerTasks items: the work the product asks for.
// The file tasks are not CopyFile and DeleteFile: <windows.h> makes those
// names macros.
namespace TaskType {
enum Value : int32_t {
    RunProgram = 0,           // RunProgramDetails
    DeleteRegistryKey = 1,    // a RegistryKeyEntry; the item has no details
    DeleteRegistryValue = 2,  // RegistryValueDetails
    CopyOneFile = 3,          // FileCopyDetails
    DeleteOneFile = 4,        // FilePathDetails
    CreateFolder = 5,         // FolderCreateDetails
    DeleteFolder = 6,         // FolderRemoveDetails
    OpenInBrowser = 7,        // BrowserDetails
};
}  // namespace TaskType

struct TaskItem {
    int32_t Type = 0;
    void* Details = nullptr;
    int32_t OSFlags[TaskOSFlagCount] = {};
    DetailsKind Kind = NoDetails;
    ~TaskItem() { FreeDetails(Kind, Details); }
};

struct RegistryValueDetails {
    int64_t BaseKey = 0;  // 0: the current user's hive, 1: the local machine
    String KeyPath;
    String ValueName;
};

struct FileAssociationDetails {
    String ProgramKey;
    String Extension;
    int32_t ForAll = 0;
};

struct DllRegistrationDetails {
    String DLLPath;
};

struct EnvironmentVariableDetails {
    String VariableName;
};

struct IniGroupDetails {
    String IniPath;
    String GroupName;
};

struct IniValueDetails {
    String IniPath;
    String Group;
    String ValueName;
};

struct RunProgramDetails {
    String ProgramPath;
    String CommandLine;
    int32_t RunMode = 0;
    int32_t ExecutionTime = 0;
    int32_t RunHidden = 0;
    int32_t WaitUntilQuit = 0;
    int32_t RunForUser = 0;
};

struct FileCopyDetails {
    String SourceFile;
    String DestinationFile;
};

struct FilePathDetails {
    String FilePath;
};

struct FolderCreateDetails {
    String Address;
};

struct FolderRemoveDetails {
    String Address;
    int32_t Recursive = 0;
    int32_t Force = 0;
};

struct BrowserDetails {
    String Address;
    int32_t RunForUser = 0;
};

// The kind that marks each details record.
template <class T>
struct DetailsKindOf;
#define KW_DETAILS_KIND(Record, KindValue)              \
    template <>                                         \
    struct DetailsKindOf<Record> {                      \
        static constexpr DetailsKind Value = KindValue; \
    }
KW_DETAILS_KIND(CloseItemMutexDetails, MutexDetailsKind);
KW_DETAILS_KIND(CloseItemWindowDetails, WindowDetailsKind);
KW_DETAILS_KIND(CloseItemProcessDetails, ProcessDetailsKind);
KW_DETAILS_KIND(RegistryValueDetails, RegistryValueDetailsKind);
KW_DETAILS_KIND(FileAssociationDetails, FileAssociationDetailsKind);
KW_DETAILS_KIND(DllRegistrationDetails, DllRegistrationDetailsKind);
KW_DETAILS_KIND(EnvironmentVariableDetails, EnvironmentVariableDetailsKind);
KW_DETAILS_KIND(IniGroupDetails, IniGroupDetailsKind);
KW_DETAILS_KIND(IniValueDetails, IniValueDetailsKind);
KW_DETAILS_KIND(RunProgramDetails, RunProgramDetailsKind);
KW_DETAILS_KIND(FileCopyDetails, FileCopyDetailsKind);
KW_DETAILS_KIND(FilePathDetails, FilePathDetailsKind);
KW_DETAILS_KIND(FolderCreateDetails, FolderCreateDetailsKind);
KW_DETAILS_KIND(FolderRemoveDetails, FolderRemoveDetailsKind);
KW_DETAILS_KIND(BrowserDetails, BrowserDetailsKind);
#undef KW_DETAILS_KIND

// The details record of a list element (CloseItem or TaskItem) as `T`; null
// when the element has none or one of another kind.
template <class T, class Item>
T* DetailsOf(const Item& item) {
    return item.Kind == DetailsKindOf<T>::Value ? static_cast<T*>(item.Details) : nullptr;
}

// The predefined roots as the registry knows them, kept as 64-bit numbers so
// that the records do not depend on the system headers.
enum : int64_t {
    RootCurrentUser = static_cast<int64_t>(static_cast<int32_t>(0x80000001u)),
    RootLocalMachine = static_cast<int64_t>(static_cast<int32_t>(0x80000002u)),
};

struct RegistryKeyEntry {
    int64_t Root = 0;
    String KeyPath;
    int32_t Depth = 0;
    int32_t ForceRemove = 0;
};

struct CreatedFolder {
    String Path;  // always ends in a backslash
    int32_t Depth = 0;
};

// The process-wide uninstall data, empty until the data file is loaded.
extern UninstallConfigRecord UninstallConfig;
extern List<String> LeaveFilesList;
extern RecordList<CloseItem> CloseItemsList;
extern RecordList<TaskItem> DoneTasksList;
extern RecordList<TaskItem> UninstallerTasksList;
extern List<String> CreatedFilesList;
extern RecordList<CreatedFolder> CreatedFoldersList;
extern RecordList<RegistryKeyEntry> RegistryKeysList;

// Appends `path` to LeaveFilesList unless an entry already equals it after
// both are trimmed of spaces and lower-cased. Returns 1 when appended.
int AddLeaveFile(const char* path);

// 1 when `path` matches an entry of LeaveFilesList by the same comparison.
int IsLeaveFile(const char* path);

// Empties every list and resets the configuration and LangIsRTL; the
// configuration's RunModeTrailer keeps its value.
void ResetUninstallData();

// Empties the lists of the items the uninstall works through (the records,
// the tasks, the registry keys, the created files and folders); the
// configuration, the close items and the files to leave stay.
void ClearUninstallItems();
