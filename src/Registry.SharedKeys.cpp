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
const char RootKeys[] =
    "Software\0"
    "System\0"
    "Hardware\0"
    "SAM\0"
    "Security\0"
    "Environment\0"
    "Volatile Environment\0"
    "Control Panel\0"
    "+Desktop\0"
    "+International\0"
    "AppEvents\0"
    "+Schemes\0"
    "Console\0"
    "Keyboard Layout\0"
    "Network\0"
    "Printers\0"
    "Identities\0";

// Below Software\ and below Software\Wow6432Node\ (the 32-bit view that a
// 64-bit Windows keeps apart).
const char SoftwareKeys[] =
    "Classes\0"
    "+Wow6432Node\0"
    "Wow6432Node\0"
    "Microsoft\0"
    "+Windows\0"
    "++CurrentVersion\0"
    "+++Uninstall\0"
    "+++Run\0"
    "+++RunOnce\0"
    "+++RunOnceEx\0"
    "+++RunServices\0"
    "+++RunServicesOnce\0"
    "+++App Paths\0"
    "+++SharedDLLs\0"
    "+++Setup\0"
    "+++Policies\0"
    "++++Explorer\0"
    "++++System\0"
    "+++Shell Extensions\0"
    "++++Approved\0"
    "+++Explorer\0"
    "++++FileExts\0"
    "++++Shell Folders\0"
    "++++User Shell Folders\0"
    "++++ShellIconOverlayIdentifiers\0"
    "++++Browser Helper Objects\0"
    "++++Desktop\\NameSpace\0"
    "++++MyComputer\\NameSpace\0"
    "+Windows NT\0"
    "++CurrentVersion\0"
    "+++Winlogon\0"
    "+++Fonts\0"
    "+Internet Explorer\0"
    "+Active Setup\0"
    "++Installed Components\0"
    "Policies\0"
    "+Microsoft\0"
    "++Windows\0"
    "Clients\0"
    "RegisteredApplications\0";

// The class keys, found under each of ClassRoots and, as HKEY_CLASSES_ROOT
// shows them, at the top. Besides the registries of COM and the shell's
// common types, the keys of the executable types: without them Windows can
// start no program or shortcut, which no product may take away.
const char ClassKeys[] =
    "CLSID\0"
    "Interface\0"
    "TypeLib\0"
    "AppID\0"
    "Component Categories\0"
    "*\0"
    "+shellex\0"
    "++ContextMenuHandlers\0"
    "++PropertySheetHandlers\0"
    "AllFilesystemObjects\0"
    "+shellex\0"
    "++ContextMenuHandlers\0"
    "Directory\0"
    "+shell\0"
    "+shellex\0"
    "++ContextMenuHandlers\0"
    "+Background\0"
    "++shell\0"
    "++shellex\0"
    "+++ContextMenuHandlers\0"
    "Folder\0"
    "+shell\0"
    "+shellex\0"
    "++ContextMenuHandlers\0"
    "Drive\0"
    "+shell\0"
    "+shellex\0"
    "++ContextMenuHandlers\0"
    "Applications\0"
    "SystemFileAssociations\0"
    "MIME\0"
    "+Database\0"
    "++Content Type\0"
    "Protocols\0"
    "+Handler\0"
    "+Filter\0"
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

const char ClassRoots[] =
    "Software\\Classes\0"
    "Software\\Classes\\Wow6432Node\0"
    "Software\\Wow6432Node\\Classes\0";

const char SoftwareRoots[] =
    "Software\0"
    "Software\\Wow6432Node\0";

// Below System\ + each control set.
const char ControlSets[] =
    "System\\CurrentControlSet\0"
    "System\\ControlSet001\0"
    "System\\ControlSet002\0"
    "System\\ControlSet003\0";
const char ControlSetKeys[] =
    "Control\0"
    "+Session Manager\0"
    "++Environment\0"
    "+Class\0"
    "+Network\0"
    "+Nls\0"
    "+Print\0"
    "++Monitors\0"
    "+Terminal Server\0"
    "Enum\0"
    "Hardware Profiles\0"
    "Services\0"
    "+EventLog\0"
    "++Application\0"
    "+Tcpip\0"
    "++Parameters\0";
const char SystemKeys[] =
    "System\\Select\0"
    "+Setup\0"
    "+MountedDevices\0";

// `length` lowered bytes equal `entry`; every entry is ASCII, so ASCII
// folding of the entry matches the system's lower-casing of the path.
bool EqualsFolded(const char* lowered, size_t length, const char* entry) {
    for (size_t i = 0; i < length; i++) {
        if (!entry[i] || lowered[i] != AsciiLower(entry[i])) return false;
    }
    return entry[length] == '\0';
}

// Each list is its entries one after the other, each ended by a NUL, and an
// empty entry (the literal's own NUL) after the last: no table of pointers.
// An entry starts with one '+' for each leading component it shares with the
// entry before it ("Microsoft\Windows", then "++CurrentVersion"), so that a
// parent path shared by many keys is stored once.
bool InList(const char* lowered, size_t length, const char* list) {
    char full[128];  // the longest entry written out is under 80 bytes
    size_t fullLength = 0;
    for (const char* entry = list; *entry; entry += strlen(entry) + 1) {
        size_t keep = 0;  // bytes of the entry before, up to its kept components
        for (; *entry == '+'; entry++) {
            while (keep < fullLength && full[keep] != '\\') keep++;
            keep++;
        }
        size_t restLength = strlen(entry);
        if (keep > fullLength + 1 || keep + restLength >= sizeof(full)) return false;
        if (keep) full[keep - 1] = '\\';
        memcpy(full + keep, entry, restLength + 1);
        fullLength = keep + restLength;
        if (EqualsFolded(lowered, length, full)) return true;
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
bool SharedBelow(const String& path, const char* roots, const char* keys) {
    for (const char* root = roots; *root; root += strlen(root) + 1) {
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
