// The uninstall-entry and association removals, the INI removals and the
// environment-variable removal against Wine's real registry, profile API and
// file system. Keys and files are made and checked with the plain system
// calls, under names of each test's own; the OS code is set per case, since
// the branches for Windows 98 and XP cannot otherwise run under one Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "OSCodes.h"
#include "RegistryHelpers.h"
#include "RegistryUninstaller.h"
#include "UninstallerTasks.h"

namespace {

const char* const UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const ClassesKey = "Software\\Classes\\";
const char* const FileExtsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
const char* const EnvironmentKey =
    "System\\CurrentControlSet\\Control\\Session Manager\\Environment";

std::string Unique() {
    static int run = 0;
    return std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++run);
}

// Sets the process-wide OS code for one scope and puts the old one back.
class OSCodeScope {
public:
    explicit OSCodeScope(int code) : saved_(OSCode) { OSCode = code; }
    ~OSCodeScope() { OSCode = saved_; }
    OSCodeScope(const OSCodeScope&) = delete;
    OSCodeScope& operator=(const OSCodeScope&) = delete;

private:
    int saved_;
};

HKEY ScopeKey(int scope) { return scope == 0 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// --- The uninstall entry ------------------------------------------------

class RegistryTasksEntry : public ::testing::Test {
protected:
    void SetUp() override { name_ = "KwTest" + Unique(); }
    void TearDown() override {
        for (const std::string& name : made_) {
            RawDeleteTree(HKEY_CURRENT_USER, Key(name));
            RawDeleteTree(HKEY_LOCAL_MACHINE, Key(name));
        }
    }

    static std::string Key(const std::string& name) {
        return std::string(UninstallKey) + "\\" + name;
    }

    // An entry as an installer writes it; a null text leaves that value out.
    void MakeEntry(HKEY root, const std::string& name, const char* displayName,
                   const char* displayVersion) {
        made_.push_back(name);
        ASSERT_TRUE(RawCreate(root, Key(name)));
        if (displayName) {
            ASSERT_TRUE(RawSetText(root, Key(name), "DisplayName", displayName));
        }
        if (displayVersion) {
            ASSERT_TRUE(RawSetText(root, Key(name), "DisplayVersion", displayVersion));
        }
    }

    std::string name_;
    std::vector<std::string> made_;
};

struct EntryCase {
    const char* DisplayName;  // the argument; the entry holds "Kestrelwyn Demo" and "1.2"
    const char* DisplayVersion;
    int Result;
};

TEST_F(RegistryTasksEntry, NameAndVersionGuardTheEntryInBothScopes) {
    const EntryCase cases[] = {
        {"Kestrelwyn Demo", "1.2", 1},
        {"  kestrelwyn DEMO ", " 1.2  ", 1},
        {"KESTRELWYN DEMO", "1.2", 1},
        {"Kestrelwyn Demo", "1.3", 0},
        {"Kestrelwyn Demo", "1.2.0", 0},
        {"Kestrelwyn Demo", "", 0},
        {"Kestrelwyn  Demo", "1.2", 0},
        {"Kestrelwyn", "1.2", 0},
        {"", "1.2", 0},
    };
    for (int scope : {0, 1}) {
        for (const EntryCase& c : cases) {
            std::string name =
                name_ + "_" + std::to_string(&c - cases) + "_" + std::to_string(scope);
            MakeEntry(ScopeKey(scope), name, "Kestrelwyn Demo", "1.2");
            EXPECT_EQ(RemoveUninstallEntry(name.c_str(), c.DisplayName, c.DisplayVersion, scope),
                      c.Result)
                << "scope " << scope << ", \"" << c.DisplayName << "\" \"" << c.DisplayVersion
                << "\"";
            EXPECT_EQ(RawExists(ScopeKey(scope), Key(name)), c.Result == 0)
                << "scope " << scope << ", \"" << c.DisplayName << "\" \"" << c.DisplayVersion
                << "\"";
        }
    }
}

TEST_F(RegistryTasksEntry, OnlyTheScopesHiveIsSearched) {
    MakeEntry(HKEY_LOCAL_MACHINE, name_, "Demo", "1");
    EXPECT_EQ(RemoveUninstallEntry(name_.c_str(), "Demo", "1", 0), 0);
    EXPECT_EQ(RemoveUninstallEntry(name_.c_str(), "Demo", "1", 2), 0);
    EXPECT_EQ(RemoveUninstallEntry(name_.c_str(), "Demo", "1", -1), 0);
    EXPECT_TRUE(RawExists(HKEY_LOCAL_MACHINE, Key(name_)));
    EXPECT_EQ(RemoveUninstallEntry(name_.c_str(), "Demo", "1", 1), 1);
    EXPECT_FALSE(RawExists(HKEY_LOCAL_MACHINE, Key(name_)));
    EXPECT_EQ(RemoveUninstallEntry(name_.c_str(), "Demo", "1", 1), 0) << "already gone";
}

TEST_F(RegistryTasksEntry, MissingValuesMatchOnlyEmptyArguments) {
    MakeEntry(HKEY_CURRENT_USER, name_, nullptr, nullptr);
    EXPECT_EQ(RemoveUninstallEntry(name_.c_str(), "Demo", "", 0), 0);
    EXPECT_EQ(RemoveUninstallEntry(name_.c_str(), "", "1", 0), 0);
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Key(name_)));
    EXPECT_EQ(RemoveUninstallEntry(name_.c_str(), " ", "", 0), 1);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Key(name_)));
}

TEST_F(RegistryTasksEntry, AnEntryWithASubkeyStays) {
    MakeEntry(HKEY_CURRENT_USER, name_, "Demo", "1");
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, Key(name_) + "\\Extra"));
    EXPECT_EQ(RemoveUninstallEntry(name_.c_str(), "Demo", "1", 0), 0);
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Key(name_) + "\\Extra"));
}

TEST_F(RegistryTasksEntry, AnEmptyEntryNameMeansTheDisplayName) {
    const std::string display = name_ + " Display";
    MakeEntry(HKEY_CURRENT_USER, display, display.c_str(), "2");
    EXPECT_EQ(RemoveUninstallEntry("", display.c_str(), "2", 0), 1);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Key(display)));

    // The key path takes the name untrimmed.
    MakeEntry(HKEY_CURRENT_USER, display, display.c_str(), "2");
    EXPECT_EQ(RemoveUninstallEntry(nullptr, (" " + display).c_str(), "2", 0), 0);
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Key(display)));
}

TEST_F(RegistryTasksEntry, ABlankNameRemovesNothing) {
    // Empty arguments match the Uninstall key itself, which has neither
    // value, so only the name can refuse; a lone backslash names that key.
    MakeEntry(HKEY_CURRENT_USER, name_, "", "");
    const bool uninstallKeyThere = RawExists(HKEY_LOCAL_MACHINE, UninstallKey);
    for (const char* name : {"", " ", "   ", "\\"}) {
        for (int scope : {0, 1}) {
            EXPECT_EQ(RemoveUninstallEntry(name, "", "", scope), 0)
                << "\"" << name << "\", scope " << scope;
        }
    }
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Key(name_)));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, UninstallKey));
    EXPECT_EQ(RawExists(HKEY_LOCAL_MACHINE, UninstallKey), uninstallKeyThere);
}

// --- File associations --------------------------------------------------

// Which of the association's keys are still there afterwards.
struct AssociationKeys {
    bool UserClasses;     // extension and program key under HKEY_CURRENT_USER
    bool MachineClasses;  // the same under HKEY_LOCAL_MACHINE
    bool FileExts;        // the per-user FileExts key of the extension
};

struct AssociationCase {
    int OSCode;
    int Scope;
    int Result;
    AssociationKeys After;
};

class RegistryTasksAssociation : public ::testing::Test {
protected:
    void SetUp() override {
        std::string unique = Unique();
        extension_ = ".kwt" + unique;
        program_ = "KestrelwynTest.Document" + unique;
    }
    void TearDown() override {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            RawDeleteTree(root, ClassesKey + extension_);
            RawDeleteTree(root, ClassesKey + program_);
        }
        RawDeleteTree(HKEY_CURRENT_USER, FileExtsKey + extension_);
    }

    // Each key with a subkey, as an installer leaves them.
    void MakeAll() {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            ASSERT_TRUE(RawSetText(root, ClassesKey + extension_, "", program_));
            ASSERT_TRUE(RawCreate(root, ClassesKey + program_ + "\\shell\\open\\command"));
        }
        ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, FileExtsKey + extension_ + "\\OpenWithList"));
    }

    bool ClassesThere(HKEY root) const {
        bool ext = RawExists(root, ClassesKey + extension_);
        bool program = RawExists(root, ClassesKey + program_);
        // Each key is removed alone; a half-removed pair is a fault of its own.
        EXPECT_EQ(ext, program) << "extension and program key parted";
        return ext && program;
    }

    AssociationKeys Present() const {
        return {ClassesThere(HKEY_CURRENT_USER), ClassesThere(HKEY_LOCAL_MACHINE),
                RawExists(HKEY_CURRENT_USER, FileExtsKey + extension_)};
    }

    std::string extension_;  // with its dot
    std::string program_;
};

TEST_F(RegistryTasksAssociation, RootsAndResultFollowTheSystemAndScope) {
    const AssociationCase cases[] = {
        // One class registry, the machine's, whatever the scope; no FileExts.
        {Win98, 0, 0, {true, false, true}},
        {Win98, 1, 0, {true, false, true}},
        {Win98, 2, 0, {true, false, true}},
        {Win95, 0, 0, {true, false, true}},
        {WinMe, 0, 0, {true, false, true}},
        {WinNT4, 0, 0, {true, false, true}},
        // The scope's hive, then the user's FileExts key in either case.
        {Win2000, 0, 1, {false, true, false}},
        {WinXP, 0, 1, {false, true, false}},
        {WinXP, 1, 1, {true, false, false}},
        {Win7, 1, 1, {true, false, false}},
        {Win8, 0, 1, {false, true, false}},
        // No class key is touched, so neither is the user's FileExts key.
        {Win7, 2, 1, {true, true, true}},
        // No known system: nothing.
        {WinUnknown, 0, 0, {true, true, true}},
        {WinNT3, 1, 0, {true, true, true}},
    };
    for (const AssociationCase& c : cases) {
        // The extension as recorded, with and without its dot and blanks.
        for (const std::string& ext :
             {extension_, extension_.substr(1), "  " + extension_.substr(1) + " "}) {
            MakeAll();
            int result = 0;
            {
                OSCodeScope os(c.OSCode);
                result = RemoveFileAssociation(ext.c_str(), (" " + program_).c_str(), c.Scope);
            }
            std::string row = "OS " + std::to_string(c.OSCode) + ", scope " +
                              std::to_string(c.Scope) + ", extension \"" + ext + "\"";
            EXPECT_EQ(result, c.Result) << row;
            AssociationKeys after = Present();
            EXPECT_EQ(after.UserClasses, c.After.UserClasses) << row;
            EXPECT_EQ(after.MachineClasses, c.After.MachineClasses) << row;
            EXPECT_EQ(after.FileExts, c.After.FileExts) << row;
            TearDown();
        }
    }
}

TEST_F(RegistryTasksAssociation, BlankArgumentsRemoveNothing) {
    MakeAll();
    OSCodeScope os(WinXP);
    const std::string program = program_;
    const std::string ext = extension_;
    const std::pair<std::string, std::string> cases[] = {
        {"", program}, {"   ", program}, {".", ""}, {ext, ""}, {ext, "  "}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemoveFileAssociation(c.first.c_str(), c.second.c_str(), 0), 0)
            << "\"" << c.first << "\", \"" << c.second << "\"";
    }
    EXPECT_EQ(RemoveFileAssociation(nullptr, program.c_str(), 0), 0);
    EXPECT_EQ(RemoveFileAssociation(ext.c_str(), nullptr, 0), 0);
    AssociationKeys after = Present();
    EXPECT_TRUE(after.UserClasses);
    EXPECT_TRUE(after.MachineClasses);
    EXPECT_TRUE(after.FileExts);
}

TEST_F(RegistryTasksAssociation, AMissingKeyDoesNotStopTheOthers) {
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, ClassesKey + program_ + "\\shell"));
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, FileExtsKey + extension_));
    OSCodeScope os(WinXP);
    EXPECT_EQ(RemoveFileAssociation(extension_.c_str(), program_.c_str(), 0), 1);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, ClassesKey + program_));
    // The user's choice goes only with the extension's key, which the
    // product no longer had.
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, FileExtsKey + extension_));
}

// An extension the product took over from others, as .txt is: Windows' own
// values, another program's open-with entry and keys, the user's choice.
// Only the product's name and entry go, in either hive and on every family
// of systems; the extension, everything else in it and the user's choice
// stay. Each row adds one thing of another's to the product's key.
TEST_F(RegistryTasksAssociation, ASharedExtensionKeepsEverythingButTheProductsTraces) {
    const std::string ext = ClassesKey + extension_;
    const std::string progids = ext + "\\OpenWithProgids";
    const std::string choice = FileExtsKey + extension_ + "\\UserChoice";
    const struct {
        const char* What;
        std::string Key;  // below the extension's key; empty for itself
        const char* Value;
    } others[] = {
        {"another program's OpenWithProgids entry", "\\OpenWithProgids", "Other.Editor"},
        {"Windows' content type", "", "Content Type"},
        {"a ShellNew key", "\\ShellNew", "NullFile"},
        {"a PersistentHandler", "\\PersistentHandler", ""},
    };
    const struct {
        int OSCode;
        int Scope;
        HKEY Root;
    } systems[] = {{WinXP, 0, HKEY_CURRENT_USER},
                   {Win7, 1, HKEY_LOCAL_MACHINE},
                   {Win98, 0, HKEY_LOCAL_MACHINE}};
    for (const auto& sys : systems) {
        for (const auto& other : others) {
            std::string row = std::string(other.What) + ", OS " + std::to_string(sys.OSCode);
            ASSERT_TRUE(RawSetText(sys.Root, ext, "", program_));
            ASSERT_TRUE(RawSetText(sys.Root, progids, program_.c_str(), ""));
            ASSERT_TRUE(RawSetText(sys.Root, ext + other.Key, *other.Value ? other.Value : nullptr,
                                   "other"));
            ASSERT_TRUE(RawCreate(sys.Root, ClassesKey + program_ + "\\shell\\open\\command"));
            ASSERT_TRUE(RawSetText(HKEY_CURRENT_USER, choice, "Progid", "Other.Editor"));
            int result = 0;
            {
                OSCodeScope os(sys.OSCode);
                result = RemoveFileAssociation(extension_.c_str(), program_.c_str(), sys.Scope);
            }
            EXPECT_EQ(result, AssociationSharedKept) << row;
            EXPECT_TRUE(
                RawValueExists(sys.Root, ext + other.Key, *other.Value ? other.Value : nullptr))
                << row;
            EXPECT_FALSE(RawValueExists(sys.Root, ext, nullptr)) << row;
            EXPECT_FALSE(RawValueExists(sys.Root, progids, program_.c_str())) << row;
            EXPECT_FALSE(RawExists(sys.Root, ClassesKey + program_)) << row;
            EXPECT_TRUE(RawValueExists(HKEY_CURRENT_USER, choice, "Progid")) << row;
            TearDown();
        }
    }
}

// Another program took the extension over since: its name stays, and so
// does the key, even with nothing else of another's in it.
TEST_F(RegistryTasksAssociation, AnExtensionNamingAnotherProgramKeepsItsName) {
    const std::string ext = ClassesKey + extension_;
    ASSERT_TRUE(RawSetText(HKEY_CURRENT_USER, ext, "", "Other.Editor"));
    ASSERT_TRUE(RawSetText(HKEY_CURRENT_USER, ext + "\\OpenWithProgids", program_.c_str(), ""));
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, FileExtsKey + extension_ + "\\OpenWithList"));
    OSCodeScope os(Win7);
    EXPECT_EQ(RemoveFileAssociation(extension_.c_str(), program_.c_str(), 0),
              AssociationSharedKept);
    EXPECT_EQ(RawValue(HKEY_CURRENT_USER, ext, nullptr), std::string("1:Other.Editor") + '\0');
    EXPECT_FALSE(RawValueExists(HKEY_CURRENT_USER, ext + "\\OpenWithProgids", program_.c_str()));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, FileExtsKey + extension_));
}

// The product's own extension with its own OpenWithProgids entry goes whole,
// as a unique extension always did.
TEST_F(RegistryTasksAssociation, TheProductsOwnOpenWithProgidsEntryGoesWithItsKey) {
    const std::string ext = ClassesKey + extension_;
    ASSERT_TRUE(RawSetText(HKEY_CURRENT_USER, ext, "", program_));
    ASSERT_TRUE(RawSetText(HKEY_CURRENT_USER, ext + "\\OpenWithProgids", program_.c_str(), ""));
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, FileExtsKey + extension_ + "\\UserChoice"));
    OSCodeScope os(Win7);
    EXPECT_EQ(RemoveFileAssociation(extension_.c_str(), program_.c_str(), 0), 1);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, ext));
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, FileExtsKey + extension_));
}

TEST_F(RegistryTasksAssociation, ASharedProgramKeyStays) {
    // A data file naming "CLSID" as the program key: the product's extension
    // goes, the registry of every COM class stays. Only the prefix's own
    // CLSID key is used; it is never made or removed here.
    const std::string shared = std::string(ClassesKey) + "CLSID";
    ASSERT_TRUE(RawExists(HKEY_LOCAL_MACHINE, shared));
    const struct {
        int OSCode;
        int Scope;
        const char* Program;
    } cases[] = {
        {WinXP, 1, "CLSID"},
        {Win7, 1, " clsid\\ "},
        {Win98, 0, "CLSID"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, ClassesKey + extension_, "", "CLSID"));
        {
            OSCodeScope os(c.OSCode);
            RemoveFileAssociation(extension_.c_str(), c.Program, c.Scope);
        }
        EXPECT_FALSE(RawExists(HKEY_LOCAL_MACHINE, ClassesKey + extension_)) << c.OSCode;
        ASSERT_TRUE(RawExists(HKEY_LOCAL_MACHINE, shared))
            << c.OSCode << " \"" << c.Program << "\"";
    }
}

// --- INI files ------------------------------------------------------------

class RegistryTasksIni : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH + 1];
        GetTempPathA(sizeof(temp), temp);
        path_ = std::string(temp) + "kw_ini_" + Unique() + ".ini";
        for (const char* line : {"Keep|a|1", "Gone|x|1", "Gone|y|2", "Values|x|1", "Values|y|2"}) {
            std::string text(line);
            size_t bar1 = text.find('|');
            size_t bar2 = text.find('|', bar1 + 1);
            ASSERT_TRUE(WritePrivateProfileStringA(text.substr(0, bar1).c_str(),
                                                   text.substr(bar1 + 1, bar2 - bar1 - 1).c_str(),
                                                   text.substr(bar2 + 1).c_str(), path_.c_str()));
        }
    }
    void TearDown() override { DeleteFileA(path_.c_str()); }

    std::string Read(const char* group, const char* key) const {
        char value[64];
        GetPrivateProfileStringA(group, key, "(none)", value, sizeof(value), path_.c_str());
        return value;
    }

    // The group names of the file, each followed by ";".
    std::string Groups() const {
        char names[1024];
        DWORD length = GetPrivateProfileSectionNamesA(names, sizeof(names), path_.c_str());
        std::string list;
        for (const char* name = names; name < names + length && *name; name += strlen(name) + 1) {
            list += std::string(name) + ";";
        }
        return list;
    }

    std::string path_;
};

TEST_F(RegistryTasksIni, AGroupGoesWithAllItsKeys) {
    ASSERT_EQ(Groups(), "Keep;Gone;Values;");
    RemoveIniGroup("gone", path_.c_str());
    EXPECT_EQ(Groups(), "Keep;Values;");
    EXPECT_EQ(Read("Gone", "x"), "(none)");
    EXPECT_EQ(Read("Keep", "a"), "1");
    RemoveIniGroup("Missing", path_.c_str());
    EXPECT_EQ(Groups(), "Keep;Values;");
}

TEST_F(RegistryTasksIni, OneValueGoesAndTheGroupStaysEvenWhenEmpty) {
    RemoveIniValue("Values", "X", path_.c_str());
    EXPECT_EQ(Read("Values", "x"), "(none)");
    EXPECT_EQ(Read("Values", "y"), "2");
    RemoveIniValue("Values", "y", path_.c_str());
    EXPECT_EQ(Read("Values", "y"), "(none)");
    EXPECT_EQ(Groups(), "Keep;Gone;Values;");
    EXPECT_EQ(Read("Gone", "x"), "1");
}

TEST_F(RegistryTasksIni, MissingNamesTouchNothing) {
    // A null key would delete the whole group; a null or empty file name
    // would mean WIN.INI.
    RemoveIniValue("Gone", nullptr, path_.c_str());
    RemoveIniValue("Gone", "", path_.c_str());
    RemoveIniValue(nullptr, "x", path_.c_str());
    RemoveIniGroup(nullptr, path_.c_str());
    RemoveIniGroup("", path_.c_str());
    EXPECT_EQ(Groups(), "Keep;Gone;Values;");
    EXPECT_EQ(Read("Gone", "x"), "1");

    const std::string group = "KestrelwynTest" + Unique();
    ASSERT_TRUE(WritePrivateProfileStringA(group.c_str(), "k", "v", "win.ini"));
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        RemoveIniGroup(group.c_str(), path);
        RemoveIniValue(group.c_str(), "k", path);
    }
    char value[16];
    GetPrivateProfileStringA(group.c_str(), "k", "", value, sizeof(value), "win.ini");
    EXPECT_STREQ(value, "v");
    WritePrivateProfileStringA(group.c_str(), nullptr, nullptr, "win.ini");
}

// --- Environment variables ----------------------------------------------

// Counts the setting-change broadcasts that reach a hidden top-level window
// of this thread: SendMessageTimeout calls its procedure directly. The text
// is not compared: Wine 8 hands a broadcast's lParam on garbled (a sent
// message to the window itself arrives intact).
class BroadcastCounter {
public:
    BroadcastCounter() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KestrelwynTestBroadcast";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
        count_ = 0;
    }
    ~BroadcastCounter() { DestroyWindow(window_); }
    BroadcastCounter(const BroadcastCounter&) = delete;
    BroadcastCounter& operator=(const BroadcastCounter&) = delete;

    bool Ready() const { return window_ != nullptr; }
    int Count() const { return count_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_SETTINGCHANGE && wParam == 0 && lParam) count_++;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    HWND window_;
    static int count_;
};
int BroadcastCounter::count_ = 0;

class RegistryTasksEnvironment : public ::testing::Test {
protected:
    void SetUp() override { name_ = "KW_TEST_VARIABLE_" + Unique(); }
    void TearDown() override {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, EnvironmentKey, 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(key, name_.c_str());
            RegCloseKey(key);
        }
    }

    std::string name_;
};

TEST_F(RegistryTasksEnvironment, TheNTFamilyDeletesTheMachineValueAndTellsEveryone) {
    BroadcastCounter broadcasts;
    ASSERT_TRUE(broadcasts.Ready());
    for (int code : {WinNT4, WinXP, Win7}) {
        ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, EnvironmentKey, name_.c_str(), "C:\\Kw"));
        int before = broadcasts.Count();
        OSCodeScope os(code);
        EXPECT_EQ(RemoveEnvironmentVariable(name_.c_str()), 1) << code;
        EXPECT_EQ(RawValue(HKEY_LOCAL_MACHINE, EnvironmentKey, name_.c_str()), "missing") << code;
        EXPECT_EQ(broadcasts.Count(), before + 1) << code;
        // Absent now: nothing to delete, and the programs are told anyway.
        EXPECT_EQ(RemoveEnvironmentVariable(name_.c_str()), 0) << code;
        EXPECT_EQ(broadcasts.Count(), before + 2) << code;
    }
}

TEST_F(RegistryTasksEnvironment, WindowsOwnVariablesAreRefusedSilently) {
    BroadcastCounter broadcasts;
    ASSERT_TRUE(broadcasts.Ready());
    const char* const names[] = {"Path",   "PATH",   "temp",       "TMP",     " Path ",
                                 "\tpath", "windir", "SystemRoot", "ComSpec", "PATHEXT"};
    for (const char* name : names) {
        std::string trimmed(name);
        trimmed.erase(0, trimmed.find_first_not_of(" \t"));
        trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
        std::string before = RawValue(HKEY_LOCAL_MACHINE, EnvironmentKey, trimmed.c_str());
        for (int code : {WinNT4, WinXP, Win7}) {
            OSCodeScope os(code);
            EXPECT_EQ(RemoveEnvironmentVariable(name), 0) << "\"" << name << "\", OS " << code;
        }
        EXPECT_EQ(RawValue(HKEY_LOCAL_MACHINE, EnvironmentKey, trimmed.c_str()), before) << name;
    }
    EXPECT_NE(RawValue(HKEY_LOCAL_MACHINE, EnvironmentKey, "Path"), "missing")
        << "the prefix has a machine Path, so the check above saw it";
    EXPECT_EQ(broadcasts.Count(), 0);
}

TEST_F(RegistryTasksEnvironment, NoNameOrNoKnownSystemDoesNothing) {
    BroadcastCounter broadcasts;
    ASSERT_TRUE(broadcasts.Ready());
    ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, EnvironmentKey, name_.c_str(), "C:\\Kw"));
    for (int code : {WinUnknown, WinNT3}) {
        OSCodeScope os(code);
        EXPECT_EQ(RemoveEnvironmentVariable(name_.c_str()), 0) << code;
    }
    OSCodeScope os(WinXP);
    EXPECT_EQ(RemoveEnvironmentVariable(""), 0);
    EXPECT_EQ(RemoveEnvironmentVariable(nullptr), 0);
    EXPECT_NE(RawValue(HKEY_LOCAL_MACHINE, EnvironmentKey, name_.c_str()), "missing");
    EXPECT_EQ(broadcasts.Count(), 0);
}

// Windows 98: AUTOEXEC.BAT in the root of the desktop folder's drive, which
// is the prefix's C:\ under Wine. A file that is there already is put back
// afterwards byte for byte.
class RegistryTasksAutoexec : public ::testing::Test {
protected:
    void SetUp() override {
        char desktop[MAX_PATH + 1] = "";
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
        ASSERT_EQ(desktop[1], ':') << desktop;
        path_ = std::string(desktop, 3) + "AUTOEXEC.BAT";
        hadFile_ = ReadFileBytes(&saved_);
    }
    void TearDown() override {
        if (hadFile_) {
            WriteFileBytes(saved_);
        } else {
            DeleteFileA(path_.c_str());
        }
    }

    bool ReadFileBytes(std::string* bytes) const {
        HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        bytes->clear();
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
            bytes->append(buffer, read);
        }
        CloseHandle(file);
        return true;
    }
    void WriteFileBytes(const std::string& bytes) const {
        HANDLE file =
            CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        ASSERT_EQ(written, bytes.size());
    }

    std::string path_;
    bool hadFile_ = false;
    std::string saved_;
};

struct AutoexecCase {
    const char* Name;
    std::string Before;
    std::string After;
};

TEST_F(RegistryTasksAutoexec, TheVariablesSetLinesGoAndTheFileIsCutToTheRest) {
    const AutoexecCase cases[] = {
        {"toolhome", "SET PATH=C:\\Tool\r\nset TOOLHOME=C:\\Tool\r\n", "SET PATH=C:\\Tool\r\n"},
        // Only a name at the fifth character counts; other line ends become
        // CR LF and a last line without one gets it.
        {"TOOLHOME",
         "@ECHO OFF\nset toolhome=a\r  set TOOLHOME=b\r\nset  TOOLHOME=c\nSET TOOLHOME\nrem end",
         "@ECHO OFF\r\n  set TOOLHOME=b\r\nset  TOOLHOME=c\r\nrem end\r\n"},
        {"KwOther", "SET PATH=C:\\Tool", "SET PATH=C:\\Tool\r\n"},
        {"toolhome", "", ""},
    };
    OSCodeScope os(Win98);
    for (const AutoexecCase& c : cases) {
        WriteFileBytes(c.Before);
        EXPECT_EQ(RemoveEnvironmentVariable(c.Name), 1) << c.Name << ": " << c.Before;
        std::string after;
        ASSERT_TRUE(ReadFileBytes(&after));
        EXPECT_EQ(after, c.After) << c.Name << ": " << c.Before;
    }
}

TEST_F(RegistryTasksAutoexec, AMissingFileIsCreatedEmpty) {
    DeleteFileA(path_.c_str());
    OSCodeScope os(Win98);
    EXPECT_EQ(RemoveEnvironmentVariable("TOOLHOME"), 1);
    std::string after = "not read";
    ASSERT_TRUE(ReadFileBytes(&after));
    EXPECT_EQ(after, "");
}

TEST_F(RegistryTasksAutoexec, WindowsOwnVariablesLeaveTheFileByteForByte) {
    // Bare LF ends: any rewrite at all would show.
    const std::string before = "SET PATH=C:\\WINDOWS;C:\\Tool\nset temp=C:\\TEMP\nSET TMP=C:\\TEMP";
    WriteFileBytes(before);
    for (int code : {Win95, Win98, WinMe}) {
        OSCodeScope os(code);
        for (const char* name : {"PATH", "path", "Temp", " TMP"}) {
            EXPECT_EQ(RemoveEnvironmentVariable(name), 0) << name << ", OS " << code;
        }
    }
    std::string after;
    ASSERT_TRUE(ReadFileBytes(&after));
    EXPECT_EQ(after, before);

    DeleteFileA(path_.c_str());
    OSCodeScope os(Win98);
    EXPECT_EQ(RemoveEnvironmentVariable("Path"), 0);
    EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing created";
}

}  // namespace
