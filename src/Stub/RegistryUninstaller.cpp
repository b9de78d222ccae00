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

// The extension's class key as PlanExtensionRemoval judges it; Read stays
// false when the key is missing or any count cannot be read.
ExtensionKeyContents ReadExtensionKey(int64_t root, const AssociationRemoval& plan) {
    MARK_SOURCE();
    ExtensionKeyContents contents = {false, false, String(), 0, 0, false, 0, 0, false};
    const char* key = plan.ExtensionKey.c_str();
    if (!CountKeyContents(root, key, &contents.Subkeys, &contents.Values)) return contents;
    contents.DefaultSet = ValueExists(root, key, "") != 0;
    contents.Default = ReadValue(root, key, "");
    contents.HasProgids = KeyExists(root, plan.ProgidsKey.c_str()) != 0;
    if (contents.HasProgids) {
        MARK_SOURCE();
        if (!CountKeyContents(root, plan.ProgidsKey.c_str(), &contents.ProgidsSubkeys,
                              &contents.ProgidsValues))
            return contents;
        contents.ProgidsHasProgram =
            ValueExists(root, plan.ProgidsKey.c_str(), plan.ProgramName.c_str()) != 0;
    }
    contents.Read = true;
    return contents;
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
    int extensionGone = 0;
    bool kept = false;
    if (plan.ClassesRoot != 0) {
        int64_t root = plan.ClassesRoot;
        ExtensionKeyContents contents = ReadExtensionKey(root, plan);
        ExtensionRemoval removal = PlanExtensionRemoval(contents, plan.ProgramName.c_str());
        kept = contents.Read && !removal.DeleteKey;
        MARK_SOURCE();
        if (removal.DeleteKey)
            extensionGone = DeleteKeyWithSubkeys(root, plan.ExtensionKey.c_str());
        if (removal.DeleteDefault) DeleteValue(root, plan.ExtensionKey.c_str(), "");
        if (removal.DeleteProgidsEntry)
            DeleteValue(root, plan.ProgidsKey.c_str(), plan.ProgramName.c_str());
        DeleteKeyIfPresent(root, plan.ProgramKey);
    }
    // Explorer keeps the user's choice of program per user, whichever hive
    // the classes were registered in; while the extension stays another's,
    // so does the user's choice for it.
    if (plan.RemoveFileExts && extensionGone) DeleteKeyIfPresent(RootCurrentUser, plan.FileExtsKey);
    return kept ? AssociationSharedKept : plan.Result;
}
