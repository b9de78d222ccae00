// The uninstall-entry and association removals against Wine's real
// registry. Keys are made and checked with the plain system
// calls, under names of each test's own; the OS code is set per case, since
// the branches for Windows 98 and XP cannot otherwise run under one Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "OSCodes.h"
#include "RegistryUninstaller.h"

namespace {

const char* const UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const ClassesKey = "Software\\Classes\\";
const char* const FileExtsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

std::string Unique() {
    static int run = 0;
    return std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++run);
}

bool RawCreate(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

bool RawExists(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool RawSetText(HKEY root, const std::string& path, const char* name, const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    LONG status = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

void RawDeleteTree(HKEY root, const std::string& path) {
    RegDeleteTreeA(root, path.c_str());
    RegDeleteKeyA(root, path.c_str());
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
        {Win7, 2, 1, {true, true, false}},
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

}  // namespace
