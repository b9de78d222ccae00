/*
 * Turns the arguments of the registry removals into key paths, roots and plans, and makes no
 * system call itself. RegistryUninstaller.cpp calls PlanAssociationRemoval first, reads the
 * extension's class key into ExtensionKeyContents, and then asks PlanExtensionRemoval which parts
 * of that key to delete. Names are compared after trimming and lower-casing, and key paths through
 * NormalisedRegistryKeyPath.
 */
#include "RegistryUninstaller.Rules.h"

#include "../OSCodes.h"
#include "../Registry.SharedKeys.h"
#include "../SourceMark.h"
#include "SharedStructuresInstUninst.h"

namespace {

const char* const UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char* const ClassesKey = "Software\\Classes\\";
const char* const FileExtsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

String Joined(const char* first, const char* second) {
    String joined(first);
    joined.Append(second);
    return joined;
}

// A null text reads as empty, so a missing argument matches a stored value that is missing or
// blank.
String LoweredTrimmed(const char* text) {
    String trimmed = TrimmedSpaces(text ? text : "");
    return LowerCased(trimmed.c_str(), trimmed.Length());
}

}  // namespace

// Only an exactly empty entry name falls back to the display name: " " is kept and is then refused
// by IsUsableEntryName.
String UninstallEntryName(const char* entryName, const char* displayName) {
    return String(entryName && *entryName ? entryName : displayName);
}

bool IsUsableEntryName(const char* entryName) { return !TrimmedSpaces(entryName).IsEmpty(); }

String UninstallEntryKeyPath(const char* entryName) { return Joined(UninstallKey, entryName); }

bool EntryValueMatches(const char* stored, const char* argument) {
    MARK_SOURCE();
    return LoweredTrimmed(stored).Equals(LoweredTrimmed(argument));
}

int64_t ScopeRoot(int32_t scope) {
    if (scope == 0) return RootCurrentUser;
    if (scope == 1) return RootLocalMachine;
    return 0;
}

AssociationRemoval PlanAssociationRemoval(const char* extension, const char* programKey,
                                          int32_t scope, int osCode) {
    MARK_SOURCE();
    AssociationRemoval plan = {false,    0,     String(), String(), String(),
                               String(), false, String(), 0};
    String ext = TrimmedSpaces(extension);
    String program = TrimmedSpaces(programKey);
    if (ext.IsEmpty() || program.IsEmpty()) return plan;
    // "txt" becomes ".txt", and ".txt" is kept as it is.
    if (ext[0] != '.') {
        String dotted(".");
        dotted.Append(ext);
        ext = static_cast<String&&>(dotted);
    }
    bool before2000 = osCode == Win95 || osCode == WinNT4 || osCode == Win98 || osCode == WinMe;
    // Only codes from Win2000 to Win8 that are multiples of 5 count; any other code leaves the
    // plan invalid.
    bool from2000 = osCode >= Win2000 && osCode <= Win8 && osCode % 5 == 0;
    if (!before2000 && !from2000) return plan;
    plan.Valid = true;
    plan.ExtensionKey = Joined(ClassesKey, ext.c_str());
    plan.ProgramKey = Joined(ClassesKey, program.c_str());
    plan.ProgramName = program;
    plan.ProgidsKey = Joined(plan.ExtensionKey.c_str(), "\\OpenWithProgids");
    if (before2000) {
        // These systems keep one class registry, the machine's.
        plan.ClassesRoot = RootLocalMachine;
        return plan;
    }
    // A scope other than 0 or 1 gives root 0 here while the plan stays valid, so the caller skips
    // the class keys.
    plan.ClassesRoot = ScopeRoot(scope);
    plan.RemoveFileExts = true;
    plan.FileExtsKey = Joined(FileExtsKey, ext.c_str());
    plan.Result = 1;
    return plan;
}

ExtensionRemoval PlanExtensionRemoval(const ExtensionKeyContents& contents,
                                      const char* programKey) {
    MARK_SOURCE();
    ExtensionRemoval removal = {false, false, false};
    if (!contents.Read) return removal;
    String program = NormalisedRegistryKeyPath(programKey);
    bool named = contents.DefaultSet && !program.IsEmpty() &&
                 NormalisedRegistryKeyPath(contents.Default.c_str()).Equals(program);
    // Each count allows only the product's own item. For a key with a default value and an
    // OpenWithProgids subkey that holds just the program's value, Values 1, Subkeys 1,
    // ProgidsValues 1 and ProgidsSubkeys 0 make the key the product's alone.
    uint32_t ownValues = contents.DefaultSet ? 1 : 0;
    uint32_t ownSubkeys = contents.HasProgids ? 1 : 0;
    uint32_t ownProgids = contents.ProgidsHasProgram ? 1 : 0;
    bool alone = contents.Values == ownValues && contents.Subkeys == ownSubkeys &&
                 (!contents.HasProgids ||
                  (contents.ProgidsSubkeys == 0 && contents.ProgidsValues == ownProgids));
    if (named && alone) {
        removal.DeleteKey = true;
        return removal;
    }
    // When the key is shared, the default value goes only if it names the program.
    removal.DeleteDefault = named;
    removal.DeleteProgidsEntry = contents.HasProgids && contents.ProgidsHasProgram;
    return removal;
}
