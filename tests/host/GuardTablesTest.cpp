#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Registry.SharedKeys.h"
#include "TextRun.h"
#include "UninstallerTasks.Protected.h"

// The guards' tables against the lists they were made from, written out in
// full here: every entry read back through the walk the guard itself uses,
// every one answered protected by the real lookup in every form that lookup
// supports, and malformed tables that must not leave any listed name
// unprotected.

namespace {

const std::vector<std::string> PlainTopKeys = {
    "Software",
    "System",
    "System\\Select",
    "System\\Setup",
    "System\\MountedDevices",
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

const std::vector<std::string> PlainSoftwareRoots = {
    "Software",
    "Software\\Wow6432Node",
};

const std::vector<std::string> PlainSoftwareKeys = {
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
    "Microsoft\\Windows\\CurrentVersion\\Installer",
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
    "Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
    "Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options",
    "Microsoft\\.NETFramework",
    "Microsoft\\Internet Explorer",
    "Microsoft\\Active Setup",
    "Microsoft\\Active Setup\\Installed Components",
    "Policies",
    "Policies\\Microsoft",
    "Policies\\Microsoft\\Windows",
    "Clients",
    "RegisteredApplications",
};

const std::vector<std::string> PlainClassRoots = {
    "Software\\Classes",
    "Software\\Classes\\Wow6432Node",
    "Software\\Wow6432Node\\Classes",
};

const std::vector<std::string> PlainClassKeys = {
    "CLSID",
    "Interface",
    "TypeLib",
    "AppID",
    "Component Categories",
    "Installer",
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

const std::vector<std::string> PlainControlSets = {
    "System\\CurrentControlSet",
    "System\\ControlSet#",
};

const std::vector<std::string> PlainControlSetKeys = {
    "Control",
    "Control\\Session Manager",
    "Control\\Session Manager\\Environment",
    "Control\\Class",
    "Control\\Network",
    "Control\\Nls",
    "Control\\Print",
    "Control\\Print\\Monitors",
    "Control\\Terminal Server",
    "Control\\Lsa",
    "Control\\SafeBoot",
    "Enum",
    "Hardware Profiles",
    "Services",
    "Services\\*",
    "Services\\EventLog",
    "Services\\EventLog\\Application",
    "Services\\Tcpip",
    "Services\\Tcpip\\Parameters",
};

const std::vector<std::string> PlainVariables = {
    "Path",
    "PATHEXT",
    "ComSpec",
    "windir",
    "winbootdir",
    "SystemRoot",
    "SystemDrive",
    "TEMP",
    "TMP",
    "OS",
    "PROCESSOR_*",
    "NUMBER_OF_PROCESSORS",
    "PSModulePath",
    "DriverData",
    "USERNAME",
    "USERDOMAIN",
    "USERPROFILE",
    "COMPUTERNAME",
    "LOGONSERVER",
    "HOMEDRIVE",
    "HOMEPATH",
    "HOMESHARE",
    "APPDATA",
    "LOCALAPPDATA",
    "ALLUSERSPROFILE",
    "ProgramData",
    "PUBLIC",
    "ProgramFiles",
    "ProgramFiles(x86)",
    "ProgramW6432",
    "CommonProgramFiles",
    "CommonProgramFiles(x86)",
    "CommonProgramW6432",
    "PROMPT",
    "FP_NO_HOST_CHECK",
    "__PSLockdownPolicy",
};

// The entries as the guard's walk visits them.
std::vector<std::string> Visited(TextRun run) {
    std::vector<std::string> entries;
    AnyText(run, [&](const char* entry) {
        entries.push_back(entry);
        return false;
    });
    return entries;
}

// The table holds exactly `plain`, in order, and nothing else: its bytes are
// the entries each with its NUL and the literal's own NUL, so a stray or a
// missing "\0" shows, though the walk itself passes over both.
void ExpectTable(const char* name, TextRun run, const std::vector<std::string>& plain) {
    SCOPED_TRACE(name);
    std::vector<std::string> visited = Visited(run);
    ASSERT_EQ(visited.size(), plain.size());
    size_t bytes = 1;
    for (size_t i = 0; i < plain.size(); i++) {
        EXPECT_EQ(visited[i], plain[i]) << "entry " << i;
        bytes += plain[i].size() + 1;
    }
    EXPECT_EQ(run.Size, bytes);
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A run built at run time in a buffer of its exact size, so that
// AddressSanitizer sees a walk that overruns it.
struct BuiltRun {
    std::unique_ptr<char[]> Bytes;
    TextRun Run;
};

// `entries` each ended by a NUL, then the run's own NUL; `lastEnded` false
// drops the last entry's NUL, as a table whose last "\0" was forgotten.
BuiltRun MakeRun(const std::vector<std::string>& entries, bool lastEnded = true) {
    std::string bytes;
    for (const std::string& entry : entries) bytes.append(entry).push_back('\0');
    if (!lastEnded && !bytes.empty()) bytes.pop_back();
    size_t size = bytes.size() + 1;
    BuiltRun built{std::unique_ptr<char[]>(new char[size]), TextRun{nullptr, size}};
    memcpy(built.Bytes.get(), bytes.c_str(), size);
    built.Run.Texts = built.Bytes.get();
    return built;
}

// `plain` with `bad` inserted after `after`; `plain` itself for null.
std::vector<std::string> WithInserted(std::vector<std::string> plain, const std::string& after,
                                      const char* bad) {
    if (!bad) return plain;
    for (size_t i = 0; i < plain.size(); i++) {
        if (plain[i] == after) {
            plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(i) + 1, bad);
            return plain;
        }
    }
    ADD_FAILURE() << after << " is not in the list";
    return plain;
}

TEST(TextRunCount, CountsOnlyWellFormedRuns) {
    EXPECT_EQ(TextRunCount("Path\0TEMP\0TMP\0"), 3u);
    EXPECT_EQ(TextRunCount("Path\0"), 1u);
    // A forgotten "\0" joins two entries: one fewer than the table's count.
    EXPECT_EQ(TextRunCount("Path\0TEMP"
                           "TMP\0"),
              2u);
    // A doubled "\0", a last entry without its own, nothing at all.
    EXPECT_EQ(TextRunCount("Path\0\0TEMP\0"), 0u);
    EXPECT_EQ(TextRunCount("Path\0TEMP"), 0u);
    EXPECT_EQ(TextRunCount(""), 0u);
}

TEST(AnyText, WalksToTheEndOfTheRunWhateverItsEntries) {
    // A stray "\0" skips nothing, a missing last "\0" reads the last entry
    // up to the literal's own NUL and no further.
    EXPECT_EQ(Visited(TextRunOf("a\0\0b\0")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Visited(TextRunOf("\0a\0b")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Visited(TextRun{"", 0}), std::vector<std::string>{});
    BuiltRun unended = MakeRun({"a", "b"}, false);
    EXPECT_EQ(Visited(unended.Run), (std::vector<std::string>{"a", "b"}));
    int calls = 0;
    EXPECT_TRUE(AnyText(TextRunOf("a\0b\0c\0"), [&](const char* entry) {
        calls++;
        return entry[0] == 'b';
    }));
    EXPECT_EQ(calls, 2);
}

TEST(SharedRegistryKeyTables, HoldEveryKeyOfThePlainLists) {
    const SharedKeyTables& tables = SharedRegistryKeyTables();
    ExpectTable("TopKeys", tables.TopKeys, PlainTopKeys);
    ExpectTable("SoftwareRoots", tables.SoftwareRoots, PlainSoftwareRoots);
    ExpectTable("SoftwareKeys", tables.SoftwareKeys, PlainSoftwareKeys);
    ExpectTable("ClassRoots", tables.ClassRoots, PlainClassRoots);
    ExpectTable("ClassKeys", tables.ClassKeys, PlainClassKeys);
    ExpectTable("ControlSets", tables.ControlSets, PlainControlSets);
    ExpectTable("ControlSetKeys", tables.ControlSetKeys, PlainControlSetKeys);
}

// The keys an entry stands for: a control set root ending in "#" for
// numbered sets (not only the three Windows makes first), an entry ending
// in "\*" for the key above and one key below it; else the entry itself.
std::vector<std::string> KeysOf(const std::string& entry) {
    if (entry.back() == '#') {
        std::string stem = entry.substr(0, entry.size() - 1);
        return {stem + "001", stem + "002", stem + "003", stem + "004", stem + "042", stem + "999"};
    }
    if (entry.size() > 1 && entry.compare(entry.size() - 2, 2, "\\*") == 0) {
        std::string parent = entry.substr(0, entry.size() - 2);
        return {parent, parent + "\\KestrelwynService"};
    }
    return {entry};
}

// Every key of the lists, in every place the lookup takes it: the top keys
// and the class keys at the top, the software keys below both views of
// Software, the class keys below each class root, the control-set keys
// below each control set, and the roots themselves. `parents`, when given,
// gets the keys whose every child is listed ("Services" of "Services\*").
std::vector<std::string> EveryListedKey(std::vector<std::string>* parents = nullptr) {
    std::vector<std::string> keys = PlainTopKeys;
    keys.insert(keys.end(), PlainClassKeys.begin(), PlainClassKeys.end());
    const struct {
        const std::vector<std::string>& Roots;
        const std::vector<std::string>& Keys;
    } pairs[] = {
        {PlainSoftwareRoots, PlainSoftwareKeys},
        {PlainClassRoots, PlainClassKeys},
        {PlainControlSets, PlainControlSetKeys},
    };
    for (const auto& pair : pairs) {
        for (const std::string& rootEntry : pair.Roots) {
            for (const std::string& root : KeysOf(rootEntry)) {
                keys.push_back(root);
                for (const std::string& entry : pair.Keys) {
                    std::vector<std::string> expanded = KeysOf(entry);
                    for (const std::string& key : expanded) keys.push_back(root + "\\" + key);
                    if (parents && expanded.size() == 2)
                        parents->push_back(root + "\\" + expanded[0]);
                }
            }
        }
    }
    return keys;
}

TEST(IsSharedRegistryKey, EveryListedKeyUnderEveryRootItIsListedFor) {
    std::vector<std::string> parents;
    std::vector<std::string> keys = EveryListedKey(&parents);
    ASSERT_FALSE(parents.empty());
    for (const std::string& key : keys) {
        EXPECT_TRUE(IsSharedRegistryKey(key.c_str())) << key;
        std::string spelled = "\\" + Upper(key) + "\\";
        EXPECT_TRUE(IsSharedRegistryKey(spelled.c_str())) << spelled;
        // Shared means the key itself and those above it: a product's key
        // below it may go, unless the list shares each key below this one.
        std::string below = key + "\\KestrelwynProduct";
        bool eachChild = std::find(parents.begin(), parents.end(), key) != parents.end();
        EXPECT_EQ(IsSharedRegistryKey(below.c_str()), eachChild) << below;
    }
}

// Deleting a key with its subkeys takes every listed key below it, so each
// key above a listed one is shared too: Explorer\Desktop above
// Desktop\NameSpace, Services above each service.
TEST(IsSharedRegistryKey, EveryKeyAboveAListedKey) {
    for (const std::string& key : EveryListedKey()) {
        for (size_t at = key.find('\\'); at != std::string::npos; at = key.find('\\', at + 1)) {
            std::string above = key.substr(0, at);
            EXPECT_TRUE(IsSharedRegistryKey(above.c_str())) << above << " above " << key;
        }
    }
}

// The outside review's case: one entry after "Active Setup" that the lookup
// cannot take as a key used to end the scan, leaving Software\Policies and
// Software\Clients deletable. Each kind of bad entry must leave every other
// key, before and after it, shared under both views of Software.
TEST(IsSharedRegistryKeyIn, MalformedEntryHidesNoOtherKey) {
    const std::string tooLong(300, 'x');
    const struct {
        const char* What;
        const char* Bad;  // inserted after "Active Setup"
        bool LastEnded;
    } cases[] = {
        {"a stray \"\\0\"", "", true},
        {"a prefix-compressed entry with more '+' than its parent has components",
         "+++++Installed Components", true},
        {"an entry longer than any key path", tooLong.c_str(), true},
        {"doubled and trailing separators", "Microsoft\\\\Active Setup\\", true},
        {"a last entry without its \"\\0\"", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::string> entries =
            WithInserted(PlainSoftwareKeys, "Microsoft\\Active Setup", c.Bad);
        BuiltRun software = MakeRun(entries, c.LastEnded);
        SharedKeyTables tables = SharedRegistryKeyTables();
        tables.SoftwareKeys = software.Run;
        for (const std::string& root : PlainSoftwareRoots) {
            for (const std::string& key : PlainSoftwareKeys) {
                std::string path = root + "\\" + key;
                EXPECT_TRUE(IsSharedRegistryKeyIn(tables, path.c_str())) << path;
            }
            std::string product = root + "\\KestrelwynProduct";
            EXPECT_FALSE(IsSharedRegistryKeyIn(tables, product.c_str())) << product;
        }
    }
}

TEST(ProtectedEnvironmentVariables, HoldEveryNameOfThePlainList) {
    ExpectTable("ProtectedVariables", ProtectedEnvironmentVariables(), PlainVariables);
}

// The name itself for an exact entry; for a prefix entry ("PROCESSOR_*")
// the bare prefix and a longer name.
std::vector<std::string> NamesListedBy(const std::string& entry) {
    if (entry.back() != '*') return {entry};
    std::string prefix = entry.substr(0, entry.size() - 1);
    return {prefix, prefix + "LEVEL"};
}

TEST(IsProtectedEnvironmentVariable, EveryListedNameInAnyCase) {
    for (const std::string& entry : PlainVariables) {
        for (const std::string& name : NamesListedBy(entry)) {
            EXPECT_TRUE(IsProtectedEnvironmentVariable(name.c_str())) << name;
            EXPECT_TRUE(IsProtectedEnvironmentVariable(Upper(name).c_str())) << name;
            std::string longer = name + "X";
            EXPECT_EQ(IsProtectedEnvironmentVariable(longer.c_str()), entry.back() == '*')
                << longer;
        }
    }
}

TEST(IsProtectedEnvironmentVariableIn, MalformedEntryHidesNoOtherName) {
    const struct {
        const char* What;
        const char* Bad;  // inserted after "Path"
        bool LastEnded;
    } cases[] = {
        {"a stray \"\\0\"", "", true},
        {"a last entry without its \"\\0\"", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        BuiltRun run = MakeRun(WithInserted(PlainVariables, "Path", c.Bad), c.LastEnded);
        for (const std::string& entry : PlainVariables) {
            for (const std::string& name : NamesListedBy(entry)) {
                EXPECT_TRUE(IsProtectedEnvironmentVariableIn(run.Run, name.c_str())) << name;
            }
        }
        EXPECT_FALSE(IsProtectedEnvironmentVariableIn(run.Run, "TOOLHOME"));
    }
}

}  // namespace
