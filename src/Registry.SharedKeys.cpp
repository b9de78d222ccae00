#include "Registry.SharedKeys.h"

#include "SourceMark.h"

namespace {

// How the lists were chosen: a key belongs here when Windows creates it and
// other products or the system keep their own keys below it, so deleting it
// takes more than the product with it. The product's own keys are always
// deeper (Software\Vendor, Software\Classes\Vendor.Document, an entry
// below Uninstall), and those stay deletable. Keys are written out in full,
// as Windows spells them, and compared without regard to letter case. Each
// list is a run of texts (TextRun.h) with its count checked beside it.
//
// A listed key protects every key above it as well: deleting
// Explorer\Desktop with its subkeys takes Desktop\NameSpace along. An entry
// ending in "\*" stands for each key one level below the rest (every
// service below Services); a control set entry ending in "#" for the name
// followed by any number (ControlSet001, ControlSet004, ...).

// Keys at the top of HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, and the
// few below System that hold no control set.
constexpr char TopKeys[] =
    "Software\0"
    "System\0"
    "System\\Select\0"
    "System\\Setup\0"
    "System\\MountedDevices\0"
    "Hardware\0"
    "SAM\0"
    "Security\0"
    "Environment\0"
    "Volatile Environment\0"
    "Control Panel\0"
    "Control Panel\\Desktop\0"
    "Control Panel\\International\0"
    "AppEvents\0"
    "AppEvents\\Schemes\0"
    "Console\0"
    "Keyboard Layout\0"
    "Network\0"
    "Printers\0"
    "Identities\0";
static_assert(TextRunCount(TopKeys) == 20, "a \"\\0\" missing or doubled in TopKeys");

// Below Software\ and below Software\Wow6432Node\ (the 32-bit view that a
// 64-bit Windows keeps apart).
constexpr char SoftwareRoots[] =
    "Software\0"
    "Software\\Wow6432Node\0";
static_assert(TextRunCount(SoftwareRoots) == 2, "a \"\\0\" missing or doubled in SoftwareRoots");
constexpr char SoftwareKeys[] =
    "Classes\0"
    "Classes\\Wow6432Node\0"
    "Wow6432Node\0"
    "Microsoft\0"
    "Microsoft\\Windows\0"
    "Microsoft\\Windows\\CurrentVersion\0"
    "Microsoft\\Windows\\CurrentVersion\\Uninstall\0"
    "Microsoft\\Windows\\CurrentVersion\\Run\0"
    "Microsoft\\Windows\\CurrentVersion\\RunOnce\0"
    "Microsoft\\Windows\\CurrentVersion\\RunOnceEx\0"
    "Microsoft\\Windows\\CurrentVersion\\RunServices\0"
    "Microsoft\\Windows\\CurrentVersion\\RunServicesOnce\0"
    "Microsoft\\Windows\\CurrentVersion\\App Paths\0"
    "Microsoft\\Windows\\CurrentVersion\\SharedDLLs\0"
    "Microsoft\\Windows\\CurrentVersion\\Setup\0"
    "Microsoft\\Windows\\CurrentVersion\\Installer\0"
    "Microsoft\\Windows\\CurrentVersion\\Policies\0"
    "Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\0"
    "Microsoft\\Windows\\CurrentVersion\\Policies\\System\0"
    "Microsoft\\Windows\\CurrentVersion\\Shell Extensions\0"
    "Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved\0"
    "Microsoft\\Windows\\CurrentVersion\\Explorer\0"
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\0"
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\0"
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders\0"
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellIconOverlayIdentifiers\0"
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\0"
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace\0"
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace\0"
    "Microsoft\\Windows NT\0"
    "Microsoft\\Windows NT\\CurrentVersion\0"
    "Microsoft\\Windows NT\\CurrentVersion\\Winlogon\0"
    "Microsoft\\Windows NT\\CurrentVersion\\Fonts\0"
    "Microsoft\\Windows NT\\CurrentVersion\\ProfileList\0"
    "Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\0"
    "Microsoft\\.NETFramework\0"
    "Microsoft\\Internet Explorer\0"
    "Microsoft\\Active Setup\0"
    "Microsoft\\Active Setup\\Installed Components\0"
    "Policies\0"
    "Policies\\Microsoft\0"
    "Policies\\Microsoft\\Windows\0"
    "Clients\0"
    "RegisteredApplications\0";
static_assert(TextRunCount(SoftwareKeys) == 44, "a \"\\0\" missing or doubled in SoftwareKeys");

// The class keys, found under each of ClassRoots and, as HKEY_CLASSES_ROOT
// shows them, at the top. Besides the registries of COM and the shell's
// common types, the keys of the executable types: without them Windows can
// start no program or shortcut, which no product may take away.
constexpr char ClassRoots[] =
    "Software\\Classes\0"
    "Software\\Classes\\Wow6432Node\0"
    "Software\\Wow6432Node\\Classes\0";
static_assert(TextRunCount(ClassRoots) == 3, "a \"\\0\" missing or doubled in ClassRoots");
constexpr char ClassKeys[] =
    "CLSID\0"
    "Interface\0"
    "TypeLib\0"
    "AppID\0"
    "Component Categories\0"
    "Installer\0"
    "*\0"
    "*\\shellex\0"
    "*\\shellex\\ContextMenuHandlers\0"
    "*\\shellex\\PropertySheetHandlers\0"
    "AllFilesystemObjects\0"
    "AllFilesystemObjects\\shellex\0"
    "AllFilesystemObjects\\shellex\\ContextMenuHandlers\0"
    "Directory\0"
    "Directory\\shell\0"
    "Directory\\shellex\0"
    "Directory\\shellex\\ContextMenuHandlers\0"
    "Directory\\Background\0"
    "Directory\\Background\\shell\0"
    "Directory\\Background\\shellex\0"
    "Directory\\Background\\shellex\\ContextMenuHandlers\0"
    "Folder\0"
    "Folder\\shell\0"
    "Folder\\shellex\0"
    "Folder\\shellex\\ContextMenuHandlers\0"
    "Drive\0"
    "Drive\\shell\0"
    "Drive\\shellex\0"
    "Drive\\shellex\\ContextMenuHandlers\0"
    "Applications\0"
    "SystemFileAssociations\0"
    "MIME\0"
    "MIME\\Database\0"
    "MIME\\Database\\Content Type\0"
    "Protocols\0"
    "Protocols\\Handler\0"
    "Protocols\\Filter\0"
    "Unknown\0"
    ".exe\0"
    "exefile\0"
    ".com\0"
    "comfile\0"
    ".bat\0"
    "batfile\0"
    ".cmd\0"
    "cmdfile\0"
    ".pif\0"
    "piffile\0"
    ".lnk\0"
    "lnkfile\0"
    ".scr\0"
    "scrfile\0"
    ".msi\0"
    "Msi.Package\0"
    ".dll\0"
    "dllfile\0"
    ".sys\0"
    "sysfile\0"
    ".cpl\0"
    "cplfile\0"
    ".inf\0"
    "inffile\0"
    ".reg\0"
    "regfile\0";
static_assert(TextRunCount(ClassKeys) == 64, "a \"\\0\" missing or doubled in ClassKeys");

// Below each control set.
constexpr char ControlSets[] =
    "System\\CurrentControlSet\0"
    "System\\ControlSet#\0";
static_assert(TextRunCount(ControlSets) == 2, "a \"\\0\" missing or doubled in ControlSets");
constexpr char ControlSetKeys[] =
    "Control\0"
    "Control\\Session Manager\0"
    "Control\\Session Manager\\Environment\0"
    "Control\\Class\0"
    "Control\\Network\0"
    "Control\\Nls\0"
    "Control\\Print\0"
    "Control\\Print\\Monitors\0"
    "Control\\Terminal Server\0"
    "Control\\Lsa\0"
    "Control\\SafeBoot\0"
    "Enum\0"
    "Hardware Profiles\0"
    "Services\0"
    "Services\\*\0"
    "Services\\EventLog\0"
    "Services\\EventLog\\Application\0"
    "Services\\Tcpip\0"
    "Services\\Tcpip\\Parameters\0";
static_assert(TextRunCount(ControlSetKeys) == 19, "a \"\\0\" missing or doubled in ControlSetKeys");

// In the order of SharedKeyTables' fields.
constexpr SharedKeyTables Tables = {
    TextRunOf(TopKeys),        TextRunOf(SoftwareRoots), TextRunOf(SoftwareKeys),
    TextRunOf(ClassRoots),     TextRunOf(ClassKeys),     TextRunOf(ControlSets),
    TextRunOf(ControlSetKeys),
};

// The first `length` lowered bytes equal those of `entry`, which is at
// least as long; every entry is ASCII, so ASCII folding of the entry
// matches the system's lower-casing of the path.
bool StartsFolded(const char* lowered, size_t length, const char* entry) {
    for (size_t i = 0; i < length; i++) {
        if (!entry[i] || lowered[i] != AsciiLower(entry[i])) return false;
    }
    return true;
}

// `length` lowered bytes name the key of `entry` or a key above it.
bool Covers(const char* lowered, size_t length, const char* entry) {
    for (size_t i = 0; i < length; i++) {
        // "\*" at the entry's end: any one key name, so no separator follows.
        if (entry[i] == '*' && entry[i + 1] == '\0' && i > 0 && entry[i - 1] == '\\')
            return memchr(lowered + i, '\\', length - i) == nullptr;
        if (!entry[i] || lowered[i] != AsciiLower(entry[i])) return false;
    }
    return entry[length] == '\0' || entry[length] == '\\';
}

bool InList(const char* lowered, size_t length, TextRun list) {
    return AnyText(list, [=](const char* entry) { return Covers(lowered, length, entry); });
}

// The part of `path` below `root`: the empty text for the root itself, null
// when `path` is not at or below it. A root ending in "#" takes one or more
// digits in its place.
const char* Below(const String& path, const char* root) {
    size_t length = strlen(root);
    bool numbered = length > 0 && root[length - 1] == '#';
    if (numbered) length--;
    if (path.Length() < length || !StartsFolded(path.c_str(), length, root)) return nullptr;
    size_t end = length;
    while (numbered && end < path.Length() && path[end] >= '0' && path[end] <= '9') end++;
    if (numbered && end == length) return nullptr;
    if (path.Length() == end) return "";
    return path[end] == '\\' ? path.c_str() + end + 1 : nullptr;
}

// The path is one of `roots`, above one, or one of `keys` below one of
// them or above such a key.
bool SharedBelow(const String& path, TextRun roots, TextRun keys) {
    return AnyText(roots, [&](const char* root) {
        if (Covers(path.c_str(), path.Length(), root)) return true;
        const char* rest = Below(path, root);
        return rest && (!*rest || InList(rest, strlen(rest), keys));
    });
}

}  // namespace

String NormalisedRegistryKeyPath(const char* keyPath) {
    String path;
    if (!keyPath) return path;
    const char* p = keyPath;
    const char* end = p + strlen(p);
    while (p < end && *p == ' ') p++;
    while (end > p && end[-1] == ' ') end--;
    while (p < end) {
        if (*p == '\\') {
            p++;
            continue;
        }
        const char* component = p;
        while (p < end && *p != '\\') p++;
        if (!path.IsEmpty()) path.AppendChar('\\');
        path.Append(component, static_cast<size_t>(p - component));
    }
    if (!path.IsEmpty()) LowerCaseBytes(path.Reserve(path.Length()), path.Length());
    return path;
}

const SharedKeyTables& SharedRegistryKeyTables() { return Tables; }

bool IsSharedRegistryKeyIn(const SharedKeyTables& tables, const char* keyPath) {
    MARK_SOURCE();
    String path = NormalisedRegistryKeyPath(keyPath);
    const char* p = path.c_str();
    size_t length = path.Length();
    if (length == 0) return true;
    return InList(p, length, tables.TopKeys) || InList(p, length, tables.ClassKeys) ||
           SharedBelow(path, tables.SoftwareRoots, tables.SoftwareKeys) ||
           SharedBelow(path, tables.ClassRoots, tables.ClassKeys) ||
           SharedBelow(path, tables.ControlSets, tables.ControlSetKeys);
}

bool IsSharedRegistryKey(const char* keyPath) { return IsSharedRegistryKeyIn(Tables, keyPath); }

bool IsEnvironmentKey(const char* keyPath) {
    MARK_SOURCE();
    String path = NormalisedRegistryKeyPath(keyPath);
    // A user's own: Environment under HKEY_CURRENT_USER, or in a hive of
    // HKEY_USERS, below one key name (the account's SID).
    const char* p = path.c_str();
    const char* separator = strchr(p, '\\');
    if (!strcmp(p, "environment") || (separator && !strcmp(separator + 1, "environment")))
        return true;
    return AnyText(TextRunOf(ControlSets), [&](const char* root) {
        const char* rest = Below(path, root);
        return rest && !strcmp(rest, "control\\session manager\\environment");
    });
}
