// The entry and association removals over the registry layer; what they
// compare and which keys they touch is decided in RegistryUninstaller.Rules.cpp.
#include "RegistryUninstaller.h"

#include "../OSCodes.h"
#include "../Registry.h"
#include "../SourceMark.h"
#include "RegistryUninstaller.Rules.h"
#include "SharedStructuresInstUninst.h"

namespace {

// Deletes the key with its subkeys when it is there; a key that is missing
// or cannot go leaves the caller's other removals to run.
void DeleteKeyIfPresent(int64_t root, const String& keyPath) {
    MARK_SOURCE();
    if (!KeyExists(root, keyPath.c_str())) return;
    MARK_SOURCE();
    DeleteKeyWithSubkeys(root, keyPath.c_str());
}

}  // namespace

int RemoveUninstallEntry(const char* entryName, const char* displayName, const char* displayVersion,
                         int scope) {
    MARK_SOURCE();
    String name = UninstallEntryName(entryName, displayName);
    int64_t root = ScopeRoot(scope);
    if (!IsUsableEntryName(name.c_str())) return 0;
    // Another scope selects no root, and no registry call is made on a null
    // handle.
    if (root == 0) return 0;
    MARK_SOURCE();
    String key = UninstallEntryKeyPath(name.c_str());
    if (!KeyExists(root, key.c_str())) return 0;
    // Name and version guard the entry: another installation may have taken
    // over the same key since, and then its entry stays.
    MARK_SOURCE();
    String storedName = ReadValue(root, key.c_str(), "DisplayName");
    if (!EntryValueMatches(storedName.c_str(), displayName)) return 0;
    MARK_SOURCE();
    String storedVersion = ReadValue(root, key.c_str(), "DisplayVersion");
    if (!EntryValueMatches(storedVersion.c_str(), displayVersion)) return 0;
    MARK_SOURCE();
    // The entry key alone: one with subkeys stays on the NT family.
    return DeleteKey(root, key.c_str());
}

int RemoveFileAssociation(const char* extension, const char* programKey, int scope) {
    MARK_SOURCE();
    AssociationRemoval plan = PlanAssociationRemoval(extension, programKey, scope, OSCode);
    if (!plan.Valid) return 0;
    if (plan.ClassesRoot != 0) {
        DeleteKeyIfPresent(plan.ClassesRoot, plan.ExtensionKey);
        DeleteKeyIfPresent(plan.ClassesRoot, plan.ProgramKey);
    }
    // Explorer keeps the user's choice of program per user, whichever hive
    // the classes were registered in.
    if (plan.RemoveFileExts) DeleteKeyIfPresent(RootCurrentUser, plan.FileExtsKey);
    return plan.Result;
}
