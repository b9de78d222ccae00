/*
 * Checks an uninstall data document for settings that load without error but leave an item doing
 * nothing, failing, or acting other than the vendor likely meant, and returns each as a finding
 * with a code, group, key and message. CheckUninstallData fills a Checker's protected-folder list
 * and then runs its section checks in a fixed order, which is also the order of the findings. The
 * checks read both the raw document and the global lists already loaded from it (UninstallConfig,
 * CloseItemsList, DoneTasksList, UninstallerTasksList, CreatedFilesList). Items are matched to
 * those lists by the count of items that ForEachItem visits, so the globals must have been loaded
 * from this same document first.
 */
#include "Kwu.Check.h"

#include <string.h>

#include <set>

#include "Kwu.PlanText.h"
#include "Localization.h"
#include "OSCodes.h"
#include "Registry.SharedKeys.h"
#include "RegistryUninstaller.Rules.h"
#include "SharedStructuresInstUninst.h"
#include "SpecialFolders.Protected.h"
#include "Uninstaller.Data.h"
#include "Uninstaller.Tasks.Select.h"
#include "Uninstaller.IpcMessage.h"
#include "Uninstaller.Texts.h"
#include "UninstallerTasks.Protected.h"

namespace {

// The longest path the uninstaller's ANSI calls take (MAX_PATH with its NUL).
const size_t LongestPath = 259;

// What each localized text is for, so that a missing one names what the user
// will see empty.
const char* const TextUses[] = {
    "",
    "title of the final message",
    "final message",
    "close-programs line for a mutex",
    "close-programs line for a window",
    "title of the close-programs warning",
    "close-programs warning",
    "title of the confirmation question",
    "confirmation question",
    "title of the progress window",
    "title of the window error",
    "window error",
    "label of the progress window",
    "caption of the progress window's button",
    "title of the restart question",
    "restart question",
    "close-programs line for a process",
    "message refusing another user",
};
// TextUses has 18 entries, so the static_assert fixes this at 17. Slot 0 stays empty because Texts
// indexes TextUses by text number, starting from 1.
const int ShownTexts = Text::LastShown;
static_assert(sizeof(TextUses) / sizeof(TextUses[0]) == ShownTexts + 1,
              "one use for each text shown, after the empty slot 0");

// Copies by Length rather than up to the first NUL, so a value with an embedded NUL keeps all its
// bytes in a message.
std::string Text(const String& s) { return std::string(s.c_str(), s.Length()); }

// The lower-cased copy is what every case-blind comparison here works on: root names, created
// files and task paths.
String Folded(const String& path) { return LowerCased(path.c_str(), path.Length()); }

// A path that names its drive ("C:\") or share ("\\server"); any other is
// taken from the current folder, which from the deletion of the created
// files on is the uninstaller's own: the temporary folder.
bool IsAbsolutePath(const char* p) {
    // A leading double backslash counts as absolute whatever follows it.
    if (p[0] == '\\' && p[1] == '\\') return true;
    // Needs a letter, a colon and a slash of either kind. "C:foo" has 'f' in the third place, so
    // it is relative, and "C:" alone is relative too.
    return ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' &&
           (p[2] == '\\' || p[2] == '/');
}

// "%NAME%": the uninstaller expands no variable in a path.
bool HasVariable(const char* p) {
    // Only the first '%' is examined. "50% off" has no second '%' and "100%%" has a '%' right
    // after the first, so both are false, while "%APPDATA%\x" is true.
    const char* open = strchr(p, '%');
    return open && open[1] != '%' && strchr(open + 1, '%');
}

// A registry path spelled with its root in front, which the uninstaller
// looks for under the BaseKey's root as it is.
bool BeginsWithRoot(const String& path) {
    // These are lower case because they are compared against the folded path, never against the
    // text as written.
    static const char* const Roots[] = {"hkey_local_machine",
                                        "hkey_current_user",
                                        "hkey_classes_root",
                                        "hkey_users",
                                        "hkey_current_config",
                                        "hklm",
                                        "hkcu",
                                        "hkcr",
                                        "hku",
                                        "hkcc"};
    // Trimming first lets " HKLM\Software" match as well.
    String folded = Folded(TrimmedSpaces(path.c_str()));
    for (const char* root : Roots) {
        size_t n = strlen(root);
        // The root must be followed by a backslash or be the whole text. "HKCU\Software" folds to
        // "hkcu\software", n is 4 and the fifth character is '\', so it matches. "hkey_users2"
        // does not match "hkey_users".
        if (folded.Length() >= n && strncmp(folded.c_str(), root, n) == 0 &&
            (folded[n] == '\\' || folded[n] == '\0'))
            return true;
    }
    return false;
}

// Holds the document by reference, the findings in the order they are found, and the protected
// folders that the folder-removal check compares against. Folders must be filled before
// UninstallerTasks runs.
struct Checker {
    const IniDocument& Doc;
    std::vector<Finding> Found;
    ProtectedFolders Folders;

    void Add(const char* code, const std::string& group, const char* key,
             const std::string& message) {
        // A null key becomes an empty key name, for a finding that concerns the group as a whole.
        Found.push_back(Finding{group, key ? key : "", message, code});
    }

    void Switch(const std::string& group, const char* key, int32_t value) {
        // Only 0 and 1 pass. Any other value, negative ones included, is reported.
        if (value == 0 || value == 1) return;
        Add("not-a-switch", group, key,
            std::to_string(value) + " is neither 0 nor 1: only exactly 1 switches it on");
    }

    void PathLength(const std::string& group, const char* key, const String& path) {
        // At 259 characters a path passes. At 260 it is reported.
        if (path.Length() <= LongestPath) return;
        Add("path-too-long", group, key,
            std::to_string(path.Length()) + " characters, more than " +
                std::to_string(LongestPath) + ": the system refuses the path");
    }

    void BaseKey(const std::string& group, long g) {
        // BaseKey is read from the raw text as a 64-bit integer rather than from the loaded item,
        // so any written value other than 0 or 1 is reported as written.
        int64_t baseKey = Doc.ReadInteger(g, "BaseKey");
        if (baseKey == 0 || baseKey == 1) return;
        Add("base-key", group, "BaseKey",
            std::to_string(baseKey) +
                " is neither 0 (current user) nor 1 (local machine): the item "
                "does nothing");
    }

    void SharedKey(const std::string& group, const char* key, const String& path) {
        // An empty path is skipped without asking IsSharedRegistryKey.
        if (path.IsEmpty() || !IsSharedRegistryKey(path.c_str())) return;
        Add("shared-key", group, key,
            std::string(path.c_str()) +
                " is shared by the system and other products: it is never deleted");
    }

    // A value record under an environment key that names a variable of
    // Windows itself: the engine refuses it as it refuses the variable's own
    // record.
    void EnvironmentValue(const std::string& group, const TaskItem& item) {
        // DetailsOf gives null for an item without registry-value details, and such an item is
        // skipped.
        const auto* d = DetailsOf<RegistryValueDetails>(item);
        if (!d || !IsProtectedEnvironmentValue(d->KeyPath.c_str(), d->ValueName.c_str())) return;
        Add("protected-variable", group, "ValueName",
            std::string(d->ValueName.c_str()) + " is Windows's own variable: it is never removed");
    }

    // A path used as written: relative, or with a variable left in it.
    void PathForm(const std::string& group, const char* key, const String& path) {
        if (path.IsEmpty()) return;
        // The variable check comes first. "%ProgramFiles%\App" gets only unexpanded-variable, even
        // though it is also not absolute.
        if (HasVariable(path.c_str()))
            Add("unexpanded-variable", group, key,
                Text(path) +
                    " holds a %VARIABLE%, which the uninstaller never expands: the path "
                    "names nothing");
        else if (!IsAbsolutePath(path.c_str()))
            Add("relative-path", group, key,
                Text(path) +
                    " is relative: it is taken from the uninstaller's current folder, "
                    "the temporary folder, not the product's");
    }

    void KeyRoot(const std::string& group, const char* key, const String& path) {
        if (!BeginsWithRoot(path)) return;
        Add("key-path-with-root", group, key,
            Text(path) +
                " begins with a root's name: it is looked for under the BaseKey's "
                "root as it is and never found; BaseKey chooses the root");
    }

    // A field that a split run sends to the user's process: the CSV rules
    // there would split it.
    void Travels(const std::string& group, const char* key, const String& text) {
        // IpcFieldTravels alone decides whether the text survives the trip. This method only
        // reports the text when it does not.
        if (IpcFieldTravels(text.c_str())) return;
        Add("quote-before-comma", group, key,
            "holds a quote before a comma: a split run cannot send it to the user's process, "
            "and the item fails");
    }

    // The fields of an item's work for the user (see PlanStepIsForUser).
    void UserFields(const std::string& group, long g, const TaskItem& item, const char* keyName) {
        // A raw key name is checked only when the item's BaseKey is 0 (current user), the case in
        // which the key goes to the user's process.
        if (keyName && Doc.ReadInteger(g, "BaseKey") == 0)
            Travels(group, keyName, Doc.ReadText(g, keyName));
        if (const auto* d = DetailsOf<RegistryValueDetails>(item)) {
            // A registry value that is not under the current user returns from the whole method,
            // not just from this block.
            if (d->BaseKey != 0) return;
            Travels(group, "KeyPath", d->KeyPath);
            Travels(group, "ValueName", d->ValueName);
        }
        if (const auto* d = DetailsOf<FileAssociationDetails>(item)) {
            // ForAll 0 is a per-user association. Any other value ends the check.
            if (d->ForAll != 0) return;
            Travels(group, "Extension", d->Extension);
            Travels(group, "ProgramKey", d->ProgramKey);
        }
        if (const auto* d = DetailsOf<RunProgramDetails>(item)) {
            // Only RunForUser exactly 1 sends the program to the user's process. Any other value
            // ends the check.
            if (d->RunForUser != 1) return;
            Travels(group, "ProgramPath", d->ProgramPath);
            Travels(group, "CommandLine", d->CommandLine);
        }
        // A browser item's address is always checked, with no switch that keeps it out.
        if (const auto* d = DetailsOf<BrowserDetails>(item)) Travels(group, "Address", d->Address);
    }

    // Every value of the group that the code page cannot hold.
    void CodePage(const std::string& group, long g) {
        // Each key of the group is checked by position, so every lossy value gets its own finding
        // under its own key name.
        for (size_t i = 0; i < Doc.KeyCount(g); i++) {
            if (!Doc.ValueLosesCharacters(g, i)) continue;
            Add("code-page", group, Doc.KeyNameAt(g, i).c_str(),
                "holds characters that a single-byte code page cannot hold: they read as \"?\"");
        }
    }

    void UnknownType(const std::string& group, int32_t type, int highest) {
        Add("unknown-type", group, "Type",
            std::to_string(type) + " is not a Type (0 to " + std::to_string(highest) +
                "): the item does nothing");
    }

    // The Items of a list group: every field naming no group or a group named
    // before (the uninstaller takes each group once, and one item for all
    // the fields naming none), then each item the uninstaller makes.
    template <class CheckItem>
    void Items(const char* listName, CheckItem checkItem) {
        long list = Doc.FindGroup(listName);
        CodePage(listName, list);
        String items = Doc.ReadText(list, "Items");
        std::set<long> named;
        // Fields are cut by length and commas, not by NUL. Because start may equal Length, a
        // trailing comma yields one last empty field. For "A,,B," the fields are "A", "", "B" and
        // "", which gives two empty-item findings.
        for (size_t start = 0; !items.IsEmpty() && start <= items.Length();) {
            const char* p = items.c_str() + start;
            const char* comma = static_cast<const char*>(memchr(p, ',', items.Length() - start));
            size_t length = comma ? static_cast<size_t>(comma - p) : items.Length() - start;
            std::string group(p, length);
            // A field with an embedded NUL cannot name a group, so it is taken as missing rather
            // than handed to FindGroup cut short.
            long g = group.find('\0') != std::string::npos ? -1 : Doc.FindGroup(group.c_str());
            if (group.empty()) {
                Add("empty-item", listName, "Items",
                    "an empty field reads the lines before the first group");
            } else if (g < 0) {
                Add("missing-group", listName, "Items",
                    "group \"" + group + "\" is missing: its item is built from defaults");
            } else if (!named.insert(g).second) {
                Add("group-named-again", listName, "Items",
                    "group \"" + group + "\" is named again: it gives no second item");
            }
            // g is recorded even after an empty or missing field, so a later field resolving to
            // the same group counts as a repeat.
            named.insert(g);
            start += length + 1;
        }
        // index counts every item visited, missing groups included, because the loaded lists hold
        // an item for them too. That keeps checkItem's index aligned with the list.
        size_t index = 0;
        ForEachItem(Doc, list, [&](const String& field, long g) {
            // A missing group is its item's one finding.
            if (g >= 0) {
                std::string group(field.c_str(), field.Length());
                CodePage(group, g);
                checkItem(group, g, index);
            }
            index++;
        });
    }

    void Config() {
        long g = Doc.FindGroup("UninstallerConfig");
        CodePage("UninstallerConfig", g);
        // The switches are checked on the loaded record and on the global LangIsRTL, i.e. the
        // values as the uninstaller holds them, not the raw text.
        const UninstallConfigRecord& c = UninstallConfig;
        Switch("UninstallerConfig", "CreateAddRemoveEntry", c.CreateAddRemoveEntry);
        Switch("UninstallerConfig", "AddRemoveForAllUsers", c.AddRemoveForAllUsers);
        Switch("UninstallerConfig", "RebootRequired", c.RebootRequired);
        Switch("UninstallerConfig", "CanBeUninstalledByOthers", c.CanBeUninstalledByOthers);
        Switch("UninstallerConfig", "LangIsRTL", LangIsRTL);
        String entry =
            UninstallEntryName(c.AddRemoveEntryName.c_str(), c.AddRemoveProgramName.c_str());
        // Entry-name checks apply only when CreateAddRemoveEntry is exactly 1. With no usable
        // name, the empty-name and empty-version findings are not added.
        if (c.CreateAddRemoveEntry == 1 && !IsUsableEntryName(entry.c_str())) {
            Add("no-entry-name", "UninstallerConfig", "AddRemoveEntryName",
                "no entry name (nor AddRemoveProgramName): no installed-programs entry is removed");
        } else if (c.CreateAddRemoveEntry == 1) {
            // The entry goes only while it shows this name and version, and
            // one that is listed shows them.
            if (TrimmedSpaces(c.AddRemoveProgramName.c_str()).IsEmpty())
                Add("entry-shows-nothing", "UninstallerConfig", "AddRemoveProgramName",
                    "empty: the entry is removed only while its display name is empty too, so "
                    "the installed-programs entry is never removed");
            if (TrimmedSpaces(c.AddRemoveProgramVersion.c_str()).IsEmpty())
                Add("entry-shows-nothing", "UninstallerConfig", "AddRemoveProgramVersion",
                    "empty: the entry is removed only while its display version is empty too, "
                    "so the installed-programs entry is never removed");
        }
        // Only exactly 0 restricts uninstalling to the installing user. A blank or space-only
        // UserThatInstalled then names no one.
        if (c.CanBeUninstalledByOthers == 0 && TrimmedSpaces(c.UserThatInstalled.c_str()).IsEmpty())
            Add("nobody-may-uninstall", "UninstallerConfig", "CanBeUninstalledByOthers",
                "0 with no UserThatInstalled: only the installing user may uninstall, and no "
                "user is named, so nobody ever can");
    }

    void Texts() {
        long g = Doc.FindGroup("LocalizationUninstall");
        CodePage("LocalizationUninstall", g);
        // Every number above the count is reported as empty, so texts are taken as numbered from 1
        // with no gaps.
        int count = LocalizedTextCount();
        if (count >= ShownTexts) return;
        // With 15 texts the message reads "15 texts of the 17 shown; empty: 16 (close-programs
        // line for a process), 17 (message refusing another user)". With 1 it says "1 text".
        std::string message = std::to_string(count) + (count == 1 ? " text" : " texts") +
                              " of the " + std::to_string(ShownTexts) + " shown; empty: ";
        for (int n = count + 1; n <= ShownTexts; n++) {
            if (n > count + 1) message += ", ";
            message += std::to_string(n) + " (" + TextUses[n] + ")";
        }
        Add("missing-texts", "LocalizationUninstall", nullptr, message);
    }

    void CloseItems() {
        Switch("CloseItemsUninstaller", "UninstCheckForInstances",
               UninstallConfig.UninstCheckForInstances);
        Items("CloseItemsUninstaller", [&](const std::string& group, long, size_t i) {
            const CloseItem& item = CloseItemsList[i];
            // Types run from 0 to CloseItemType::Process. Anything outside that range is reported,
            // and the window switch check below still runs.
            if (item.Type < 0 || item.Type > CloseItemType::Process)
                UnknownType(group, item.Type, CloseItemType::Process);
            if (const auto* d = DetailsOf<CloseItemWindowDetails>(item))
                Switch(group, "MatchExactly", d->MatchExactly);
        });
    }

    void DoneTasks() {
        Items("DoneTasks", [&](const std::string& group, long g, size_t i) {
            const TaskItem& item = DoneTasksList[i];
            // Only a created registry key passes a raw key name to UserFields. Other types rely on
            // their details alone.
            UserFields(group, g, item,
                       item.Type == DoneTaskType::RegistryKeyCreated ? "KeyPath" : nullptr);
            switch (item.Type) {
                case DoneTaskType::RegistryKeyCreated:
                    BaseKey(group, g);
                    SharedKey(group, "KeyPath", Doc.ReadText(g, "KeyPath"));
                    KeyRoot(group, "KeyPath", Doc.ReadText(g, "KeyPath"));
                    break;
                case DoneTaskType::RegistryValueWritten:
                    BaseKey(group, g);
                    EnvironmentValue(group, item);
                    KeyRoot(group, "KeyPath", Doc.ReadText(g, "KeyPath"));
                    break;
                case DoneTaskType::DllRegistered:
                    if (const auto* d = DetailsOf<DllRegistrationDetails>(item))
                        PathLength(group, "DLLPath", d->DLLPath);
                    break;
                case DoneTaskType::EnvironmentVariableSet:
                    if (const auto* d = DetailsOf<EnvironmentVariableDetails>(item)) {
                        if (IsProtectedEnvironmentVariable(d->VariableName.c_str()))
                            Add("protected-variable", group, "VariableName",
                                std::string(d->VariableName.c_str()) +
                                    " is Windows's own variable: it is never removed");
                    }
                    break;
                case DoneTaskType::IniGroupWritten:
                    if (const auto* d = DetailsOf<IniGroupDetails>(item))
                        PathLength(group, "IniPath", d->IniPath);
                    break;
                case DoneTaskType::IniValueWritten:
                    if (const auto* d = DetailsOf<IniValueDetails>(item))
                        PathLength(group, "IniPath", d->IniPath);
                    break;
                case DoneTaskType::FileAssociationMade:
                    if (const auto* d = DetailsOf<FileAssociationDetails>(item)) {
                        // The removal is planned as it would run on Windows 8, with any nonzero
                        // ForAll treated as 1. The shared-key check is made only on the keys of a
                        // valid plan.
                        AssociationRemoval r =
                            PlanAssociationRemoval(d->Extension.c_str(), d->ProgramKey.c_str(),
                                                   d->ForAll == 0 ? 0 : 1, Win8);
                        if (r.Valid) {
                            SharedKey(group, "Extension", r.ExtensionKey);
                            SharedKey(group, "ProgramKey", r.ProgramKey);
                        }
                    }
                    break;
                default:
                    // Any type not listed in the cases above lands here, with IniValueWritten as
                    // the highest valid type.
                    UnknownType(group, item.Type, DoneTaskType::IniValueWritten);
                    break;
            }
        });
    }

    void UninstallerTasks() {
        Items("UninstallerTasks", [&](const std::string& group, long g, size_t i) {
            const TaskItem& item = UninstallerTasksList[i];
            UserFields(group, g, item, item.Type == TaskType::DeleteRegistryKey ? "Key" : nullptr);
            // A type out of range is reported and nothing else is checked for that item.
            if (item.Type < 0 || item.Type > TaskType::OpenInBrowser) {
                UnknownType(group, item.Type, TaskType::OpenInBrowser);
                return;
            }
            bool anyFlag = false;
            // Any nonzero flag counts as set, not only 1.
            for (int32_t flag : item.OSFlags) anyFlag = anyFlag || flag != 0;
            // Registry-key deletion is exempt from both OS-flag checks.
            if (item.Type != TaskType::DeleteRegistryKey && !anyFlag)
                Add("no-os-flag", group, nullptr,
                    "no OS flag is set (Win95 to WinServer2012): the task never runs");
            if (item.Type != TaskType::DeleteRegistryKey && anyFlag &&
                item.OSFlags[OSFlagIndex(Win8)] == 0)
                Add("not-on-windows-8", group, "Win8",
                    "0 while other systems are set: the task never runs on Windows 8, 10 and "
                    "11, which all report themselves as Windows 8");
            if (const auto* d = DetailsOf<RunProgramDetails>(item)) {
                PathLength(group, "ProgramPath", d->ProgramPath);
                PathForm(group, "ProgramPath", d->ProgramPath);
                // Only a program for the second pass (ExecutionTime 1) can be caught by the
                // deletion of the created files.
                if (d->ExecutionTime == 1 && IsCreatedFile(d->ProgramPath))
                    Add("program-deleted-first", group, "ProgramPath",
                        Text(d->ProgramPath) +
                            " is a created file: it is deleted before the second pass starts "
                            "it, so it never runs");
                if (d->RunMode != 0 && d->RunMode != 1)
                    Add("run-mode", group, "RunMode",
                        std::to_string(d->RunMode) +
                            " is neither 0 (direct) nor 1 (shell): nothing is started");
                if (d->ExecutionTime != 0 && d->ExecutionTime != 1)
                    Add("execution-time", group, "ExecutionTime",
                        std::to_string(d->ExecutionTime) +
                            " is neither 0 (first pass) nor 1 (second pass): the program never "
                            "runs");
                Switch(group, "RunHidden", d->RunHidden);
                Switch(group, "WaitUntilQuit", d->WaitUntilQuit);
                Switch(group, "RunForUser", d->RunForUser);
            }
            if (item.Type == TaskType::DeleteRegistryKey) {
                BaseKey(group, g);
                SharedKey(group, "Key", Doc.ReadText(g, "Key"));
                KeyRoot(group, "Key", Doc.ReadText(g, "Key"));
                // The raw value keeps only its low 32 bits. 4294967297 reads as 1 and passes,
                // while 4294967295 reads as -1 and is reported.
                Switch(
                    group, "ForceRemove",
                    static_cast<int32_t>(static_cast<uint32_t>(Doc.ReadInteger(g, "ForceRemove"))));
            }
            if (item.Type == TaskType::DeleteRegistryValue) {
                BaseKey(group, g);
                EnvironmentValue(group, item);
                KeyRoot(group, "Key", Doc.ReadText(g, "Key"));
            }
            if (const auto* d = DetailsOf<FileCopyDetails>(item)) {
                PathLength(group, "SourceFile", d->SourceFile);
                PathLength(group, "DestinationFile", d->DestinationFile);
                PathForm(group, "SourceFile", d->SourceFile);
                PathForm(group, "DestinationFile", d->DestinationFile);
            }
            if (const auto* d = DetailsOf<FilePathDetails>(item)) {
                PathLength(group, "FilePath", d->FilePath);
                PathForm(group, "FilePath", d->FilePath);
            }
            if (const auto* d = DetailsOf<FolderCreateDetails>(item)) {
                PathLength(group, "Address", d->Address);
                PathForm(group, "Address", d->Address);
            }
            if (const auto* d = DetailsOf<FolderRemoveDetails>(item)) {
                PathLength(group, "Address", d->Address);
                PathForm(group, "Address", d->Address);
                Switch(group, "Recursive", d->Recursive);
                Switch(group, "Force", d->Force);
                // An empty address is not passed to IsProtectedFolder.
                if (!d->Address.IsEmpty() && IsProtectedFolder(d->Address.c_str(), Folders))
                    Add("protected-folder", group, "Address",
                        std::string(d->Address.c_str()) +
                            " is a drive root, a system folder or above one: it is never deleted");
            }
            if (const auto* d = DetailsOf<BrowserDetails>(item))
                Switch(group, "RunForUser", d->RunForUser);
        });
    }

    // Checks length and form of every value in a plain path group. Its key name is used as the
    // finding's key.
    void Paths(const char* groupName) {
        long g = Doc.FindGroup(groupName);
        CodePage(groupName, g);
        for (size_t i = 0; i < Doc.KeyCount(g); i++) {
            String path = Doc.ValueAt(g, i);
            // A created folder is held with a final backslash.
            if (strcmp(groupName, "CreatedFolders") == 0 &&
                (path.IsEmpty() || path[path.Length() - 1] != '\\'))
                path.AppendChar('\\');
            PathLength(groupName, Doc.KeyNameAt(g, i).c_str(), path);
            // LeaveFiles values get only the length check here. LeaveFiles() checks them further.
            if (strcmp(groupName, "LeaveFiles") != 0)
                PathForm(groupName, Doc.KeyNameAt(g, i).c_str(), path);
        }
    }

    // Compares trimmed, folded text on both sides. A created file that IsLeaveFile matches does
    // not count.
    bool IsCreatedFile(const String& path) const {
        String p = Folded(TrimmedSpaces(path.c_str()));
        for (size_t i = 0; i < CreatedFilesList.Count(); i++)
            if (Folded(TrimmedSpaces(CreatedFilesList[i].c_str())).Equals(p) &&
                !IsLeaveFile(CreatedFilesList[i].c_str()))
                return true;
        return false;
    }

    // Files to be left that never match a created file, or that a folder
    // task of the first pass deletes before the created files are reached.
    void LeaveFiles() {
        // Field names are collected in Items order, missing groups included, so tasks[t] names the
        // field of UninstallerTasksList[t] by the same alignment that Items relies on.
        std::vector<std::string> tasks;
        ForEachItem(Doc, Doc.FindGroup("UninstallerTasks"),
                    [&](const String& field, long) { tasks.push_back(Text(field)); });
        long g = Doc.FindGroup("LeaveFiles");
        for (size_t i = 0; i < Doc.KeyCount(g); i++) {
            String path = Doc.ValueAt(g, i);
            String keyName = Doc.KeyNameAt(g, i);
            const char* key = keyName.c_str();
            // Any '/' anywhere in the value draws the finding.
            if (strchr(path.c_str(), '/'))
                Add("leave-file-slash", "LeaveFiles", key,
                    Text(path) +
                        " is spelled with \"/\": it never matches a created file, "
                        "whose paths use \"\\\"");
            // Only folder-removal tasks with at least one OS flag set are considered. A recursive
            // task (Recursive exactly 1) also covers subfolders, as PathInFolder judges it.
            for (size_t t = 0; t < UninstallerTasksList.Count(); t++) {
                const auto* d = DetailsOf<FolderRemoveDetails>(UninstallerTasksList[t]);
                bool anyFlag = false;
                for (int32_t flag : UninstallerTasksList[t].OSFlags) anyFlag = anyFlag || flag;
                if (!d || !anyFlag || !PathInFolder(path, d->Address, d->Recursive == 1)) continue;
                Add("leave-file-in-deleted-folder", "LeaveFiles", key,
                    Text(TrimmedSpaces(path.c_str())) + " lies in " + Text(d->Address) +
                        ", which the folder task [" + tasks[t] +
                        "] deletes earlier: it is deleted all the same");
                // Only the first folder task that covers the file is named, so each leave file
                // gets at most one such finding.
                break;
            }
        }
    }
};

}  // namespace

std::vector<Finding> CheckUninstallData(const IniDocument& doc) {
    // Folders starts empty. AddStandardFolders must fill it before UninstallerTasks, whose
    // folder-removal check reads it.
    Checker c{doc, {}, {}};
    // The folders of a standard installation, the same list the engine adds
    // to the machine's own: a vendor means these.
    AddStandardFolders(&c.Folders);
    // Findings come out in this order of sections. The LeaveFiles length findings from Paths come
    // before that group's own checks.
    c.Texts();
    c.Config();
    c.CloseItems();
    c.DoneTasks();
    c.UninstallerTasks();
    c.Paths("CreatedFiles");
    c.Paths("CreatedFolders");
    c.Paths("LeaveFiles");
    c.LeaveFiles();
    return c.Found;
}
