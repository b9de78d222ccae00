#include "Kwu.Check.h"

#include <string.h>

#include "Localization.h"
#include "OSCodes.h"
#include "Registry.SharedKeys.h"
#include "RegistryUninstaller.Rules.h"
#include "SharedStructuresInstUninst.h"
#include "SpecialFolders.Protected.h"
#include "Uninstaller.Data.h"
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
const int ShownTexts = Text::LastShown;
static_assert(sizeof(TextUses) / sizeof(TextUses[0]) == ShownTexts + 1,
              "one use for each text shown, after the empty slot 0");

struct Checker {
    const IniDocument& Doc;
    std::vector<Finding> Found;
    ProtectedFolders Folders;

    void Add(const std::string& group, const char* key, const std::string& message) {
        Found.push_back(Finding{group, key ? key : "", message});
    }

    void Switch(const std::string& group, const char* key, int32_t value) {
        if (value == 0 || value == 1) return;
        Add(group, key,
            std::to_string(value) + " is neither 0 nor 1: only exactly 1 switches it on");
    }

    void PathLength(const std::string& group, const char* key, const String& path) {
        if (path.Length() <= LongestPath) return;
        Add(group, key,
            std::to_string(path.Length()) + " characters, more than " +
                std::to_string(LongestPath) + ": the system refuses the path");
    }

    void BaseKey(const std::string& group, long g) {
        int64_t baseKey = Doc.ReadInteger(g, "BaseKey");
        if (baseKey == 0 || baseKey == 1) return;
        Add(group, "BaseKey",
            std::to_string(baseKey) +
                " is neither 0 (current user) nor 1 (local machine): the item "
                "does nothing");
    }

    void SharedKey(const std::string& group, const char* key, const String& path) {
        if (path.IsEmpty() || !IsSharedRegistryKey(path.c_str())) return;
        Add(group, key,
            std::string(path.c_str()) +
                " is shared by the system and other products: it is never deleted");
    }

    // Every value of the group that the code page cannot hold.
    void CodePage(const std::string& group, long g) {
        for (size_t i = 0; i < Doc.KeyCount(g); i++) {
            if (!Doc.ValueLosesCharacters(g, i)) continue;
            Add(group, Doc.KeyNameAt(g, i).c_str(),
                "holds characters that a single-byte code page cannot hold: they read as \"?\"");
        }
    }

    void UnknownType(const std::string& group, int32_t type, int highest) {
        Add(group, "Type",
            std::to_string(type) + " is not a Type (0 to " + std::to_string(highest) +
                "): the item does nothing");
    }

    // The Items of a list group: fields naming no group, and each field's item.
    template <class CheckItem>
    void Items(const char* listName, CheckItem checkItem) {
        long list = Doc.FindGroup(listName);
        CodePage(listName, list);
        size_t index = 0;
        ForEachItem(Doc, list, [&](const String& field, long g) {
            std::string group(field.c_str(), field.Length());
            if (field.IsEmpty()) {
                Add(listName, "Items", "an empty field reads the lines before the first group");
            } else if (g < 0) {
                Add(listName, "Items",
                    "group \"" + group + "\" is missing: its item is built from defaults");
            }
            // A missing group is its item's one finding.
            if (g >= 0) {
                CodePage(group, g);
                checkItem(group, g, index);
            }
            index++;
        });
    }

    void Config() {
        long g = Doc.FindGroup("UninstallerConfig");
        CodePage("UninstallerConfig", g);
        const UninstallConfigRecord& c = UninstallConfig;
        Switch("UninstallerConfig", "CreateAddRemoveEntry", c.CreateAddRemoveEntry);
        Switch("UninstallerConfig", "AddRemoveForAllUsers", c.AddRemoveForAllUsers);
        Switch("UninstallerConfig", "RebootRequired", c.RebootRequired);
        Switch("UninstallerConfig", "CanBeUninstalledByOthers", c.CanBeUninstalledByOthers);
        Switch("UninstallerConfig", "LangIsRTL", LangIsRTL);
        String entry =
            UninstallEntryName(c.AddRemoveEntryName.c_str(), c.AddRemoveProgramName.c_str());
        if (c.CreateAddRemoveEntry == 1 && !IsUsableEntryName(entry.c_str()))
            Add("UninstallerConfig", "AddRemoveEntryName",
                "no entry name (nor AddRemoveProgramName): no installed-programs entry is removed");
    }

    void Texts() {
        long g = Doc.FindGroup("LocalizationUninstall");
        CodePage("LocalizationUninstall", g);
        int count = LocalizedTextCount();
        if (count >= ShownTexts) return;
        std::string message = std::to_string(count) + (count == 1 ? " text" : " texts") +
                              " of the " + std::to_string(ShownTexts) + " shown; empty: ";
        for (int n = count + 1; n <= ShownTexts; n++) {
            if (n > count + 1) message += ", ";
            message += std::to_string(n) + " (" + TextUses[n] + ")";
        }
        Add("LocalizationUninstall", nullptr, message);
    }

    void CloseItems() {
        Switch("CloseItemsUninstaller", "UninstCheckForInstances",
               UninstallConfig.UninstCheckForInstances);
        Items("CloseItemsUninstaller", [&](const std::string& group, long, size_t i) {
            const CloseItem& item = CloseItemsList[i];
            if (item.Type < 0 || item.Type > CloseItemType::Process)
                UnknownType(group, item.Type, CloseItemType::Process);
            if (const auto* d = DetailsOf<CloseItemWindowDetails>(item))
                Switch(group, "MatchExactly", d->MatchExactly);
        });
    }

    void DoneTasks() {
        Items("DoneTasks", [&](const std::string& group, long g, size_t i) {
            const TaskItem& item = DoneTasksList[i];
            switch (item.Type) {
                case DoneTaskType::RegistryKeyCreated:
                    BaseKey(group, g);
                    SharedKey(group, "KeyPath", Doc.ReadText(g, "KeyPath"));
                    break;
                case DoneTaskType::RegistryValueWritten:
                    BaseKey(group, g);
                    break;
                case DoneTaskType::DllRegistered:
                    if (const auto* d = DetailsOf<DllRegistrationDetails>(item))
                        PathLength(group, "DLLPath", d->DLLPath);
                    break;
                case DoneTaskType::EnvironmentVariableSet:
                    if (const auto* d = DetailsOf<EnvironmentVariableDetails>(item)) {
                        if (IsProtectedEnvironmentVariable(d->VariableName.c_str()))
                            Add(group, "VariableName",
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
                    UnknownType(group, item.Type, DoneTaskType::IniValueWritten);
                    break;
            }
        });
    }

    void UninstallerTasks() {
        Items("UninstallerTasks", [&](const std::string& group, long g, size_t i) {
            const TaskItem& item = UninstallerTasksList[i];
            if (item.Type < 0 || item.Type > TaskType::OpenInBrowser) {
                UnknownType(group, item.Type, TaskType::OpenInBrowser);
                return;
            }
            bool anyFlag = false;
            for (int32_t flag : item.OSFlags) anyFlag = anyFlag || flag != 0;
            if (item.Type != TaskType::DeleteRegistryKey && !anyFlag)
                Add(group, nullptr,
                    "no OS flag is set (Win95 to WinServer2012): the task never runs");
            if (const auto* d = DetailsOf<RunProgramDetails>(item)) {
                PathLength(group, "ProgramPath", d->ProgramPath);
                if (d->RunMode != 0 && d->RunMode != 1)
                    Add(group, "RunMode",
                        std::to_string(d->RunMode) +
                            " is neither 0 (direct) nor 1 (shell): nothing is started");
                if (d->ExecutionTime != 0 && d->ExecutionTime != 1)
                    Add(group, "ExecutionTime",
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
                Switch(
                    group, "ForceRemove",
                    static_cast<int32_t>(static_cast<uint32_t>(Doc.ReadInteger(g, "ForceRemove"))));
            }
            if (item.Type == TaskType::DeleteRegistryValue) BaseKey(group, g);
            if (const auto* d = DetailsOf<FileCopyDetails>(item)) {
                PathLength(group, "SourceFile", d->SourceFile);
                PathLength(group, "DestinationFile", d->DestinationFile);
            }
            if (const auto* d = DetailsOf<FilePathDetails>(item))
                PathLength(group, "FilePath", d->FilePath);
            if (const auto* d = DetailsOf<FolderCreateDetails>(item))
                PathLength(group, "Address", d->Address);
            if (const auto* d = DetailsOf<FolderRemoveDetails>(item)) {
                PathLength(group, "Address", d->Address);
                Switch(group, "Recursive", d->Recursive);
                Switch(group, "Force", d->Force);
                if (!d->Address.IsEmpty() && IsProtectedFolder(d->Address.c_str(), Folders))
                    Add(group, "Address",
                        std::string(d->Address.c_str()) +
                            " is a drive root, a system folder or above one: it is never deleted");
            }
            if (const auto* d = DetailsOf<BrowserDetails>(item))
                Switch(group, "RunForUser", d->RunForUser);
        });
    }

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
        }
    }
};

}  // namespace

std::vector<Finding> CheckUninstallData(const IniDocument& doc) {
    Checker c{doc, {}, {}};
    // The folders of a standard installation, the same list the engine adds
    // to the machine's own: a vendor means these.
    AddStandardFolders(&c.Folders);
    c.Texts();
    c.Config();
    c.CloseItems();
    c.DoneTasks();
    c.UninstallerTasks();
    c.Paths("CreatedFiles");
    c.Paths("CreatedFolders");
    c.Paths("LeaveFiles");
    return c.Found;
}
