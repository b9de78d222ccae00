#include "Registry.SharedKeys.h"

#include "SourceMark.h"

namespace {

// How the lists were chosen: a key belongs here when Windows creates it and
// other products or the system keep their own keys below it, so deleting it
// takes more than the product with it. The product's own keys are always
// deeper (Software\Vendor, Software\Classes\Vendor.Document, an entry
// below Uninstall), and those stay deletable. Keys are written as Windows spells
// them and compared without regard to letter case.

// Keys directly under a root, as HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE
// have them.
const char* const RootKeys[] = {
    "Software",
    "System",
    "Hardware",
    "SAM",
    "Security",
    "Environment",
    "Volatile Environment",
    "Control Panel",
    "Control Panel\\Desktop",
    "Control Panel\\International",
    "AppEvents",
    "AppEvents\\Schemes",
    "Console",
    "Keyboard Layout",
    "Network",
    "Printers",
    "Identities",
};

// Below Software\ and below Software\Wow6432Node\ (the 32-bit view that a
// 64-bit Windows keeps apart).
const char* const SoftwareKeys[] = {
    "Classes",
    "Classes\\Wow6432Node",
    "Wow6432Node",
    "Microsoft",
    "Microsoft\\Windows",
    "Microsoft\\Windows\\CurrentVersion",
    "Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "Microsoft\\Windows\\CurrentVersion\\Run",
    "Microsoft\\Windows\\CurrentVersion\\RunOnce",
    "Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
    "Microsoft\\Windows\\CurrentVersion\\RunServices",
    "Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
    "Microsoft\\Windows\\CurrentVersion\\App Paths",
    "Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
    "Microsoft\\Windows\\CurrentVersion\\Setup",
    "Microsoft\\Windows\\CurrentVersion\\Policies",
    "Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
    "Microsoft\\Windows\\CurrentVersion\\Policies\\System",
    "Microsoft\\Windows\\CurrentVersion\\Shell Extensions",
    "Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved",
    "Microsoft\\Windows\\CurrentVersion\\Explorer",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellIconOverlayIdentifiers",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace",
    "Microsoft\\Windows NT",
    "Microsoft\\Windows NT\\CurrentVersion",
    "Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
    "Microsoft\\Windows NT\\CurrentVersion\\Fonts",
    "Microsoft\\Internet Explorer",
    "Microsoft\\Active Setup",
    "Microsoft\\Active Setup\\Installed Components",
    "Policies",
    "Policies\\Microsoft",
    "Policies\\Microsoft\\Windows",
    "Clients",
    "RegisteredApplications",
};

// The class keys, found under each of ClassRoots and, as HKEY_CLASSES_ROOT
// shows them, at the top. Besides the registries of COM and the shell's
// common types, the keys of the executable types: without them Windows can
// start no program or shortcut, which no product may take away.
const char* const ClassKeys[] = {
    "CLSID",
    "Interface",
    "TypeLib",
    "AppID",
    "Component Categories",
    "*",
    "*\\shellex",
    "*\\shellex\\ContextMenuHandlers",
    "*\\shellex\\PropertySheetHandlers",
    "AllFilesystemObjects",
    "AllFilesystemObjects\\shellex",
    "AllFilesystemObjects\\shellex\\ContextMenuHandlers",
    "Directory",
    "Directory\\shell",
    "Directory\\shellex",
    "Directory\\shellex\\ContextMenuHandlers",
    "Directory\\Background",
    "Directory\\Background\\shell",
    "Directory\\Background\\shellex",
    "Directory\\Background\\shellex\\ContextMenuHandlers",
    "Folder",
    "Folder\\shell",
    "Folder\\shellex",
    "Folder\\shellex\\ContextMenuHandlers",
    "Drive",
    "Drive\\shell",
    "Drive\\shellex",
    "Drive\\shellex\\ContextMenuHandlers",
    "Applications",
    "SystemFileAssociations",
    "MIME",
    "MIME\\Database",
    "MIME\\Database\\Content Type",
    "Protocols",
    "Protocols\\Handler",
    "Protocols\\Filter",
    "Unknown",
    ".exe",
    "exefile",
    ".com",
    "comfile",
    ".bat",
    "batfile",
    ".cmd",
    "cmdfile",
    ".pif",
    "piffile",
    ".lnk",
    "lnkfile",
    ".scr",
    "scrfile",
    ".msi",
    "Msi.Package",
    ".dll",
    "dllfile",
    ".sys",
    "sysfile",
    ".cpl",
    "cplfile",
    ".inf",
    "inffile",
    ".reg",
    "regfile",
};

const char* const ClassRoots[] = {
    "Software\\Classes",
    "Software\\Classes\\Wow6432Node",
    "Software\\Wow6432Node\\Classes",
};

const char* const SoftwareRoots[] = {
    "Software",
    "Software\\Wow6432Node",
};

// Below System\ + each control set.
const char* const ControlSets[] = {
    "System\\CurrentControlSet",
    "System\\ControlSet001",
    "System\\ControlSet002",
    "System\\ControlSet003",
};
const char* const ControlSetKeys[] = {
    "Control",
    "Control\\Session Manager",
    "Control\\Session Manager\\Environment",
    "Control\\Class",
    "Control\\Network",
    "Control\\Nls",
    "Control\\Print",
    "Control\\Print\\Monitors",
    "Control\\Terminal Server",
    "Enum",
    "Hardware Profiles",
    "Services",
    "Services\\EventLog",
    "Services\\EventLog\\Application",
    "Services\\Tcpip",
    "Services\\Tcpip\\Parameters",
};
const char* const SystemKeys[] = {
    "System\\Select",
    "System\\Setup",
    "System\\MountedDevices",
};

// `length` lowered bytes equal `entry`; every entry is ASCII, so ASCII
// folding of the entry matches the system's lower-casing of the path.
bool EqualsFolded(const char* lowered, size_t length, const char* entry) {
    for (size_t i = 0; i < length; i++) {
        if (!entry[i] || lowered[i] != AsciiLower(entry[i])) return false;
    }
    return entry[length] == '\0';
}

template <size_t N>
bool InList(const char* lowered, size_t length, const char* const (&list)[N]) {
    for (const char* entry : list) {
        if (EqualsFolded(lowered, length, entry)) return true;
    }
    return false;
}

// The part of `path` below `root`: the empty text for the root itself, null
// when `path` is not at or below it.
const char* Below(const String& path, const char* root) {
    size_t length = strlen(root);
    if (path.Length() < length || !EqualsFolded(path.c_str(), length, root)) return nullptr;
    if (path.Length() == length) return "";
    return path[length] == '\\' ? path.c_str() + length + 1 : nullptr;
}

// The path is one of `roots` or one of `keys` below one of them.
template <size_t N, size_t M>
bool SharedBelow(const String& path, const char* const (&roots)[N], const char* const (&keys)[M]) {
    for (const char* root : roots) {
        const char* rest = Below(path, root);
        if (rest && (!*rest || InList(rest, strlen(rest), keys))) return true;
    }
    return false;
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

bool IsSharedRegistryKey(const char* keyPath) {
    MARK_SOURCE();
    String path = NormalisedRegistryKeyPath(keyPath);
    const char* p = path.c_str();
    size_t length = path.Length();
    if (length == 0) return true;
    if (InList(p, length, RootKeys) || InList(p, length, ClassKeys)) return true;
    if (InList(p, length, SystemKeys)) return true;
    return SharedBelow(path, SoftwareRoots, SoftwareKeys) ||
           SharedBelow(path, ClassRoots, ClassKeys) ||
           SharedBelow(path, ControlSets, ControlSetKeys);
}
