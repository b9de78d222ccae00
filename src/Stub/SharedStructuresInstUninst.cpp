/*
 * Holds the process-wide uninstall records and the routines that free, deduplicate and reset them.
 * FreeDetails turns a DetailsKind tag back into its record type, so that CloseItem and TaskItem
 * destructors can free their untyped Details pointer. AddLeaveFile keeps LeaveFilesList and a
 * private set of normalized keys in step, and IsLeaveFile consults only that set.
 * ResetUninstallData empties everything but RunModeTrailer, and calls ClearUninstallItems for the
 * task, created-file, folder and registry lists.
 */
#include "SharedStructuresInstUninst.h"

#include "../Localization.h"

// Index i names TaskItem.OSFlags[i], so the order here must follow the flag keys of the data file.
const char* const TaskOSFlagNames[TaskOSFlagCount] = {
    "Win95",         "WinNT4",   "Win98",         "WinMe", "Win2000", "WinXP",
    "WinServer2003", "WinVista", "WinServer2008", "Win7",  "Win8",    "WinServer2012",
};

// The lists are plain globals with trivial construction (all fields zero),
// so they exist before any code runs and need no start-up order.
UninstallConfigRecord UninstallConfig;
List<String> LeaveFilesList;
RecordList<CloseItem> CloseItemsList;
RecordList<TaskItem> DoneTasksList;
RecordList<TaskItem> UninstallerTasksList;
List<String> CreatedFilesList;
RecordList<CreatedFolder> CreatedFoldersList;
RecordList<RegistryKeyEntry> RegistryKeysList;

// The kind must be the one the record was made with, as DetailsKindOf gives it, because
// DeleteRecord runs that type's destructor to release its String members before returning the
// block to the heap.
void FreeDetails(DetailsKind kind, void* details) {
    if (!details) return;
    switch (kind) {
        case MutexDetailsKind:
            DeleteRecord(static_cast<CloseItemMutexDetails*>(details));
            break;
        case WindowDetailsKind:
            DeleteRecord(static_cast<CloseItemWindowDetails*>(details));
            break;
        case ProcessDetailsKind:
            DeleteRecord(static_cast<CloseItemProcessDetails*>(details));
            break;
        case RegistryValueDetailsKind:
            DeleteRecord(static_cast<RegistryValueDetails*>(details));
            break;
        case FileAssociationDetailsKind:
            DeleteRecord(static_cast<FileAssociationDetails*>(details));
            break;
        case DllRegistrationDetailsKind:
            DeleteRecord(static_cast<DllRegistrationDetails*>(details));
            break;
        case EnvironmentVariableDetailsKind:
            DeleteRecord(static_cast<EnvironmentVariableDetails*>(details));
            break;
        case IniGroupDetailsKind:
            DeleteRecord(static_cast<IniGroupDetails*>(details));
            break;
        case IniValueDetailsKind:
            DeleteRecord(static_cast<IniValueDetails*>(details));
            break;
        case RunProgramDetailsKind:
            DeleteRecord(static_cast<RunProgramDetails*>(details));
            break;
        case FileCopyDetailsKind:
            DeleteRecord(static_cast<FileCopyDetails*>(details));
            break;
        case FilePathDetailsKind:
            DeleteRecord(static_cast<FilePathDetails*>(details));
            break;
        case FolderCreateDetailsKind:
            DeleteRecord(static_cast<FolderCreateDetails*>(details));
            break;
        case FolderRemoveDetailsKind:
            DeleteRecord(static_cast<FolderRemoveDetails*>(details));
            break;
        case BrowserDetailsKind:
            DeleteRecord(static_cast<BrowserDetails*>(details));
            break;
        case NoDetails:
            break;
    }
}

namespace {

// The normalized forms of LeaveFilesList, for membership in constant time.
StringSet LeaveFileKeys;

// Trims spaces, then lower-cases, so " Readme.TXT " and "readme.txt" share the key "readme.txt".
String LeaveFileKey(const char* path) {
    String trimmed = TrimmedSpaces(path);
    return LowerCased(trimmed.c_str(), trimmed.Length());
}

}  // namespace

int AddLeaveFile(const char* path) {
    // The set is tried first, so a duplicate returns 0 before reaching the list; the list keeps
    // the path as given, not its key.
    if (!LeaveFileKeys.Insert(LeaveFileKey(path))) return 0;
    LeaveFilesList.Add(String(path));
    return 1;
}

int IsLeaveFile(const char* path) {
    String key = LeaveFileKey(path);
    // Only the set is looked at, so the set and LeaveFilesList must always be changed together.
    return LeaveFileKeys.Contains(key.c_str(), key.Length()) ? 1 : 0;
}

void ResetUninstallData() {
    // The run-mode trailer comes from the executable, read before the data
    // file is loaded: it is no part of the data and stays.
    int32_t trailer = UninstallConfig.RunModeTrailer;
    // A fresh record puts every field back to its default of empty text or 0, including
    // RunModeTrailer, which is restored next.
    UninstallConfig = UninstallConfigRecord();
    UninstallConfig.RunModeTrailer = trailer;
    LangIsRTL = 0;
    LeaveFilesList.Clear();
    // Cleared with the list, or IsLeaveFile would go on matching the files of the previous data.
    LeaveFileKeys.Clear();
    CloseItemsList.Clear();
    ClearUninstallItems();
}

// RecordList::Clear deletes each record, and each TaskItem destructor then frees its details
// record.
void ClearUninstallItems() {
    DoneTasksList.Clear();
    UninstallerTasksList.Clear();
    CreatedFilesList.Clear();
    CreatedFoldersList.Clear();
    RegistryKeysList.Clear();
}
