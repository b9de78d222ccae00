// The registry layer against Wine's real registry. Each test works in keys of
// its own under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, made and removed
// with the plain system calls, so the layer never cleans up after itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "Registry.h"
#include "RegistryHelpers.h"

namespace {

// Both forms in which a root arrives: zero-extended and sign-extended.
const int64_t CurrentUser = 2147483649LL;
// Each signed constant is the same 32-bit pattern as its zero-extended twin, read as a negative
// 32-bit number and widened: 2147483649 - 4294967296 = -2147483647, and likewise for the machine
// root.
const int64_t CurrentUserSigned = -2147483647LL;
const int64_t LocalMachine = 2147483650LL;
const int64_t LocalMachineSigned = -2147483646LL;

// Parent shared by every run: each test makes its own subkey below it, so this key can only go
// once no run still has a subkey in it.
const char* const TestRoot = "Software\\KestrelwynTest";

// Stored text with its terminating NUL, as programs write it.
std::string Sz(const std::string& text) { return text + std::string(1, '\0'); }

// The four bytes of the value in the machine's own byte order, which is how REG_DWORD data lies on
// a little-endian host.
std::string Dword(uint32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// UTF-16 little-endian units of Latin-1 text, without a terminator.
std::string Utf16(const std::string& text) {
    std::string bytes;
    // Each Latin-1 char becomes a low byte followed by a zero high byte, so "Caf\xE9" gives eight
    // bytes; characters past Latin-1 cannot be written this way.
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Every test gets a fresh key of its own under both roots, so no test sees another's keys or
// values, even when several test processes share the registry.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter lives for the whole process and the process id tells processes apart, so a
        // process with id 1234 names its third test "1234_3".
        static int run = 0;
        unique_ = std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++run);
        path_ = std::string(TestRoot) + "\\" + unique_;
        // An ASSERT failing in SetUp skips the test body, so no test runs without both of its
        // keys.
        ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, path_));
        ASSERT_TRUE(RawCreate(HKEY_LOCAL_MACHINE, path_));
    }

    // Errors are ignored throughout, since many tests delete their own key before this runs.
    void TearDown() override {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            RegDeleteTreeA(root, path_.c_str());
            RegDeleteKeyA(root, path_.c_str());
            RegDeleteKeyA(root, TestRoot);  // fails while another run still uses it
        }
        // Set only by tests that have to work right on the root, where the test's own key cannot
        // hold the data.
        if (!topLevelKey_.empty()) RegDeleteTreeA(HKEY_CURRENT_USER, topLevelKey_.c_str());
        if (!topLevelKey_.empty()) RegDeleteKeyA(HKEY_CURRENT_USER, topLevelKey_.c_str());
        if (!rootValue_.empty()) RegDeleteValueA(HKEY_CURRENT_USER, rootValue_.c_str());
    }

    // A path below the test's own key.
    std::string Path(const std::string& below) const { return path_ + "\\" + below; }

    // Also names those top-level keys and root values, so they stay apart between runs as well.
    std::string unique_;
    std::string path_;         // Software\KestrelwynTest\<unique>, under both roots
    std::string topLevelKey_;  // a key right under HKEY_CURRENT_USER, when a test makes one
    std::string rootValue_;    // a value right on HKEY_CURRENT_USER, when a test makes one
};

// Both spellings of a root must open the same hive, and a key made under one root must stay
// invisible from the other.
TEST_F(RegistryTest, BothRootFormsSelectTheirRoot) {
    // Wine also accepts a zero-extended predefined handle; 64-bit Windows
    // does not, so the handle value itself must be the sign-extended one.
    EXPECT_EQ(RootKeyValue(CurrentUser), reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER));
    EXPECT_EQ(RootKeyValue(CurrentUserSigned), reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER));
    EXPECT_EQ(RootKeyValue(LocalMachine), reinterpret_cast<uintptr_t>(HKEY_LOCAL_MACHINE));
    EXPECT_EQ(RootKeyValue(LocalMachineSigned), reinterpret_cast<uintptr_t>(HKEY_LOCAL_MACHINE));

    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, Path("UserOnly")));
    ASSERT_TRUE(RawCreate(HKEY_LOCAL_MACHINE, Path("MachineOnly")));
    // The << root shows which spelling failed.
    for (int64_t root : {CurrentUser, CurrentUserSigned}) {
        EXPECT_EQ(KeyExists(root, Path("UserOnly").c_str()), 1) << root;
        EXPECT_EQ(KeyExists(root, Path("MachineOnly").c_str()), 0) << root;
    }
    for (int64_t root : {LocalMachine, LocalMachineSigned}) {
        EXPECT_EQ(KeyExists(root, Path("MachineOnly").c_str()), 1) << root;
        EXPECT_EQ(KeyExists(root, Path("UserOnly").c_str()), 0) << root;
    }
}

TEST_F(RegistryTest, KeyExistsTakesOneTrailingBackslash) {
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, Path("Key")));
    EXPECT_EQ(KeyExists(CurrentUser, Path("Key").c_str()), 1);
    // One trailing backslash is dropped before the key is opened.
    EXPECT_EQ(KeyExists(CurrentUser, Path("Key\\").c_str()), 1);
    EXPECT_EQ(KeyExists(CurrentUser, Path("Missing").c_str()), 0);
    // A trailing backslash on a missing key still gives 0.
    EXPECT_EQ(KeyExists(CurrentUser, Path("Missing\\").c_str()), 0);
    EXPECT_EQ(KeyExists(CurrentUser, Path("Key\\Missing").c_str()), 0);
}

// An empty, backslash-only or null path must be refused outright, not turned into an operation on
// the root itself.
TEST_F(RegistryTest, AnEmptyPathNeverReachesTheRoot) {
    // A value right on the root: what an operation on the root would find.
    rootValue_ = "KestrelwynTest_" + unique_;
    ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, "", rootValue_.c_str(), REG_SZ, Sz("on the root")));
    // The system call opens the root for an empty path, so any refusal below comes from the layer.
    ASSERT_TRUE(RawExists(HKEY_CURRENT_USER, "")) << "the system itself opens the root";
    const char* name = rootValue_.c_str();
    // The cast gives all three elements the type const char*; without it nullptr has its own type
    // and the braced list cannot be deduced.
    for (const char* path : {"", "\\", static_cast<const char*>(nullptr)}) {
        const char* shown = path ? path : "(null)";
        EXPECT_EQ(KeyExists(CurrentUser, path), 0) << shown;
        EXPECT_EQ(ValueExists(CurrentUser, path, name), 0) << shown;
        EXPECT_STREQ(ReadValue(CurrentUser, path, name).c_str(), "") << shown;
        EXPECT_EQ(DeleteValue(CurrentUser, path, name), 0) << shown;
        EXPECT_EQ(DeleteKey(CurrentUser, path), 0) << shown;
        EXPECT_EQ(DeleteKeyWithSubkeys(CurrentUser, path), 0) << shown;
    }
    // After six operations on three paths, the value on the root must still be there.
    EXPECT_TRUE(RawValueExists(HKEY_CURRENT_USER, "", name));
}

TEST_F(RegistryTest, ValueExistsCountsTheDefaultValueOnlyWhenSet) {
    const std::string key = Path("Values");
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, key));
    EXPECT_EQ(ValueExists(CurrentUser, key.c_str(), ""), 0);
    // A null name is handled like the empty name of the default value.
    EXPECT_EQ(ValueExists(CurrentUser, key.c_str(), nullptr), 0);
    EXPECT_EQ(ValueExists(CurrentUser, key.c_str(), "Named"), 0);

    ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, key, "Named", REG_SZ, Sz("")));
    EXPECT_EQ(ValueExists(CurrentUser, key.c_str(), "Named"), 1);
    // Setting a named value leaves the default unset.
    EXPECT_EQ(ValueExists(CurrentUser, key.c_str(), ""), 0) << "a named value is no default";

    ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, key, "", REG_SZ, Sz("default")));
    EXPECT_EQ(ValueExists(CurrentUser, key.c_str(), ""), 1);
    // Signed root plus trailing backslash, both together.
    EXPECT_EQ(ValueExists(CurrentUserSigned, (key + "\\").c_str(), ""), 1);

    // Only the type is queried, so no size is too large.
    ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, key, "Large", REG_BINARY, std::string(10000, 'x')));
    // 10000 bytes of binary data are still found.
    EXPECT_EQ(ValueExists(CurrentUser, key.c_str(), "Large"), 1);
    EXPECT_EQ(ValueExists(CurrentUser, Path("Missing").c_str(), ""), 0);
}

// Data holds the raw bytes written; Expected is what ReadValue must give back, compared with its
// full length.
struct ValueCase {
    const char* Name;
    DWORD Type;
    std::string Data;
    std::string Expected;
};

TEST_F(RegistryTest, ReadValueGivesEachTypeAsText) {
    SetEnvironmentVariableA("KW_REGISTRY_TEST", "C:\\Kw Dir");
    // BinaryLimit stores 2048 UTF-16 units (4096 bytes) and reads back whole; BinaryTooLong adds
    // one unit and reads back empty.
    const std::string letters(2048, 'A');
    // REG_SZ text of 4095 chars fits but 4096 gives empty, and text stops at its first NUL;
    // REG_DWORD is shown as signed, so 0xFFFFFFFF gives "-1"; eight bytes under REG_DWORD give
    // "0"; binary data is read as UTF-16 up to a NUL unit; multi-string, QWORD and big-endian
    // types give empty text.
    const ValueCase cases[] = {
        {"Text", REG_SZ, Sz("hello"), "hello"},
        {"EmptyText", REG_SZ, Sz(""), ""},
        {"Longest", REG_SZ, Sz(std::string(4095, 'x')), std::string(4095, 'x')},
        {"TooLong", REG_SZ, Sz(std::string(4096, 'x')), ""},
        {"Unterminated", REG_SZ, "abc", "abc"},
        {"InnerNul", REG_SZ, std::string("ab\0cd\0", 6), "ab"},
        {"Expand", REG_EXPAND_SZ, Sz("%KW_REGISTRY_TEST%\\bin"), "C:\\Kw Dir\\bin"},
        {"ExpandUnknown", REG_EXPAND_SZ, Sz("%KW_NO_SUCH_VARIABLE%"), "%KW_NO_SUCH_VARIABLE%"},
        // Past the expansion buffer: the stored text as it is.
        {"ExpandPastBuffer", REG_EXPAND_SZ, Sz("%KW_REGISTRY_TEST%" + std::string(600, 'y')),
         "%KW_REGISTRY_TEST%" + std::string(600, 'y')},
        {"MinusOne", REG_DWORD, Dword(0xFFFFFFFF), "-1"},
        {"Dword", REG_DWORD, Dword(42), "42"},
        {"Lowest", REG_DWORD, Dword(0x80000000), "-2147483648"},
        {"DwordOfEightBytes", REG_DWORD, std::string(8, '\1'), "0"},
        {"Binary", REG_BINARY, Utf16("Caf\xE9"), "Caf\xE9"},
        {"BinaryNul", REG_BINARY, Utf16("ab") + std::string(2, '\0') + Utf16("cd"), "ab"},
        {"BinaryOdd", REG_BINARY, std::string("A\0B", 3), "AB"},
        {"BinaryEmpty", REG_BINARY, "", ""},
        {"BinaryLimit", REG_BINARY, Utf16(letters), letters},
        {"BinaryTooLong", REG_BINARY, Utf16(letters + "B"), ""},
        {"MultiText", REG_MULTI_SZ, std::string("a\0b\0\0", 5), ""},
        {"Qword", REG_QWORD, std::string(8, '\1'), ""},
        {"BigEndian", REG_DWORD_BIG_ENDIAN, Dword(1), ""},
    };
    // Every value is written before any is read, so each read finds a key that holds all the types
    // at once.
    const std::string key = Path("Values");
    for (const ValueCase& c : cases) {
        ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, key, c.Name, c.Type, c.Data)) << c.Name;
    }
    for (const ValueCase& c : cases) {
        String text = ReadValue(CurrentUser, key.c_str(), c.Name);
        // Built from pointer and Length, so a stray embedded NUL or extra bytes fail the compare
        // instead of being cut off by c_str.
        EXPECT_EQ(std::string(text.c_str(), text.Length()), c.Expected) << "value " << c.Name;
    }
    EXPECT_STREQ(ReadValue(CurrentUserSigned, (key + "\\").c_str(), "Text").c_str(), "hello");
    // A missing value, an unset default and a missing key all give empty text, not an error.
    EXPECT_STREQ(ReadValue(CurrentUser, key.c_str(), "Missing").c_str(), "");
    EXPECT_STREQ(ReadValue(CurrentUser, key.c_str(), "").c_str(), "") << "default not set";
    EXPECT_STREQ(ReadValue(CurrentUser, Path("Missing").c_str(), "Text").c_str(), "");
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
    const std::string key = Path("Values");
    ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, key, "Gone", REG_SZ, Sz("x")));
    ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, key, "Stays", REG_SZ, Sz("y")));
    ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, key, "", REG_SZ, Sz("default")));
    // Only "Gone" is removed; the trailing backslash on the key is accepted.
    EXPECT_EQ(DeleteValue(CurrentUser, (key + "\\").c_str(), "Gone"), 1);
    EXPECT_FALSE(RawValueExists(HKEY_CURRENT_USER, key, "Gone"));
    EXPECT_TRUE(RawValueExists(HKEY_CURRENT_USER, key, "Stays"));
    // Deleting a value that is no longer there gives 0.
    EXPECT_EQ(DeleteValue(CurrentUser, key.c_str(), "Gone"), 0) << "already gone";
    // The empty name deletes the default value.
    EXPECT_EQ(DeleteValue(CurrentUserSigned, key.c_str(), ""), 1);
    EXPECT_FALSE(RawValueExists(HKEY_CURRENT_USER, key, ""));
    EXPECT_TRUE(RawValueExists(HKEY_CURRENT_USER, key, "Stays"));
    EXPECT_EQ(DeleteValue(CurrentUser, Path("Missing").c_str(), "Stays"), 0);
}

TEST_F(RegistryTest, DeleteKeyRemovesTheLastComponentUnderItsParent) {
    // The test's own key has three components: its parent is opened and it
    // goes from under it.
    EXPECT_EQ(DeleteKey(CurrentUser, path_.c_str()), 1);
    // Only the last component goes; its parent, the shared test root, stays.
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, path_));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, TestRoot));
    EXPECT_EQ(DeleteKey(CurrentUser, path_.c_str()), 0) << "already gone";

    // RawCreate makes the test's own key again together with A\B\C.
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, Path("A\\B\\C")));
    // Signed root and one trailing backslash remove just C.
    EXPECT_EQ(DeleteKey(CurrentUserSigned, Path("A\\B\\C\\").c_str()), 1);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Path("A\\B\\C")));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Path("A\\B")));
    // Two trailing backslashes keep one, which leaves no child name.
    EXPECT_EQ(DeleteKey(CurrentUser, Path("A\\B\\\\").c_str()), 0);
    // The refused call left B in place.
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Path("A\\B")));
}

TEST_F(RegistryTest, DeleteKeyRefusesOneComponentAndKeysWithSubkeys) {
    topLevelKey_ = "KestrelwynTest_" + unique_;
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, topLevelKey_));
    // A path of one component is refused even though the key exists.
    EXPECT_EQ(DeleteKey(CurrentUser, topLevelKey_.c_str()), 0);
    // A trailing backslash does not turn it into a two-component path.
    EXPECT_EQ(DeleteKey(CurrentUser, (topLevelKey_ + "\\").c_str()), 0);
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, topLevelKey_));

    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, Path("Parent\\Child")));
    // A key that still has a subkey is refused and kept with its child.
    EXPECT_EQ(DeleteKey(CurrentUser, Path("Parent").c_str()), 0);
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Path("Parent\\Child")));
    EXPECT_EQ(DeleteKey(CurrentUser, Path("Missing").c_str()), 0);
}

// A tree three levels deep, with values at several levels, must go in one call while its sibling
// stays.
TEST_F(RegistryTest, DeleteKeyWithSubkeysRemovesAWholeTree) {
    for (const char* below : {"Tree\\A1\\B1\\C1", "Tree\\A1\\B1\\C2", "Tree\\A1\\B2",
                              "Tree\\A2\\B3\\C3", "Tree\\A3", "Sibling"}) {
        ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, Path(below))) << below;
    }
    ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, Path("Tree\\A1\\B1"), "Value", REG_SZ, Sz("v")));
    // A default value on the tree's top key as well, so values on the key asked for do not block
    // the delete.
    ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, Path("Tree"), "", REG_DWORD, Dword(1)));
    EXPECT_EQ(DeleteKeyWithSubkeys(CurrentUser, Path("Tree\\").c_str()), 1);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Path("Tree")));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, Path("Sibling")));

    // Asking again for the removed tree gives 0.
    EXPECT_EQ(DeleteKeyWithSubkeys(CurrentUser, Path("Tree").c_str()), 0) << "missing";
    // A key with no subkeys is deleted as well.
    EXPECT_EQ(DeleteKeyWithSubkeys(CurrentUserSigned, Path("Sibling").c_str()), 1) << "a leaf";
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Path("Sibling")));
    // The test's own key, parent of the tree, stays.
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, path_));
}

TEST_F(RegistryTest, SharedKeysAreNeverDeletedButKeysBelowThemAre) {
    // The prefix's own shared keys, however the path is spelt; they are
    // never made or removed here, only asked about afterwards.
    const std::string clsid = "Software\\Classes\\CLSID";
    // Counted before and compared afterwards, so a delete that failed part of the way shows up
    // even when every call returned 0.
    const DWORD classes = RawSubkeyCount(HKEY_LOCAL_MACHINE, clsid);
    // With no classes the count comparison below would prove nothing.
    ASSERT_GT(classes, 0u);
    // The same shared key in other case, with doubled and trailing backslashes and surrounding
    // spaces, plus its parent: all must be refused by both deletes.
    for (const char* path : {"Software\\Classes\\CLSID", "software\\classes\\clsid\\",
                             " Software\\\\Classes\\CLSID\\ ", "Software\\Classes"}) {
        EXPECT_EQ(DeleteKeyWithSubkeys(LocalMachine, path), 0) << path;
        EXPECT_EQ(DeleteKey(LocalMachine, path), 0) << path;
    }
    // A walk stopped part of the way would have taken some classes along.
    EXPECT_EQ(RawSubkeyCount(HKEY_LOCAL_MACHINE, clsid), classes);

    // Only the key asked for is checked: a product's key named like a shared
    // one, and subkeys with such names, go as any other.
    for (const char* below :
         {"CLSID\\Software", "CLSID\\Classes\\CLSID", "Tree\\Software", "Tree\\CLSID\\Interface"}) {
        ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, Path(below))) << below;
    }
    // A key named CLSID below the test key goes with its subkeys, because only the full path asked
    // for is checked.
    EXPECT_EQ(DeleteKeyWithSubkeys(CurrentUser, Path("CLSID").c_str()), 1);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Path("CLSID")));
    EXPECT_EQ(DeleteKeyWithSubkeys(CurrentUser, Path("Tree").c_str()), 1);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Path("Tree")));
    // DeleteKey takes a plain key named Software below the test key just as well.
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, Path("Software")));
    EXPECT_EQ(DeleteKey(CurrentUser, Path("Software").c_str()), 1);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Path("Software")));
}

// Passed to the worker thread; Result starts at -1 so a thread that never stored a result does not
// read as success or failure.
struct DeepDelete {
    std::string Path;
    int Result;
};

// Entry point for the small-stack thread; the test reads work only after waiting on the thread
// handle.
DWORD WINAPI RunDeepDelete(void* parameter) {
    DeepDelete* work = static_cast<DeepDelete*>(parameter);
    work->Result = DeleteKeyWithSubkeys(CurrentUser, work->Path.c_str());
    return 0;
}

TEST_F(RegistryTest, DeleteKeyWithSubkeysTakesTheDeepestTreeOnASmallStack) {
    // The registry allows 512 levels. A name buffer of 4 KB on every level of
    // a recursion would need 2 MB of stack; the delete runs on a thread with
    // a quarter of that reserved (Wine may round it up to 1 MB, still short).
    const int levels = 512;
    // Handle of the deepest key so far, moved down one level per pass.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Path("Deep").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    int made = 0;
    // Each level is made under the previous handle, which is then closed, so only one handle is
    // open at a time; a failed create stops the loop and the assert below reports how deep it got.
    while (made < levels) {
        HKEY next = nullptr;
        LONG status =
            RegCreateKeyExA(key, "L", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &next, nullptr);
        if (status != ERROR_SUCCESS) break;
        RegCloseKey(key);
        key = next;
        made++;
    }
    RegCloseKey(key);
    ASSERT_EQ(made, levels);

    DeepDelete work = {Path("Deep"), -1};
    // 512 KB with STACK_SIZE_PARAM_IS_A_RESERVATION sets the reserved stack size, not the
    // committed size.
    HANDLE thread = CreateThread(nullptr, 512 * 1024, RunDeepDelete, &work,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(thread, nullptr);
    // Waiting before the results are read keeps the thread's writes to work in order with this
    // thread's reads.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(work.Result, 1);
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, Path("Deep")));
    // Only Deep is removed; the test key above it stays.
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, path_));
}

TEST_F(RegistryTest, LocalMachineWorksLikeTheUserHive) {
    ASSERT_TRUE(RawSet(HKEY_LOCAL_MACHINE, Path("Tree\\A\\B"), "Name", REG_SZ, Sz("machine")));
    ASSERT_TRUE(RawSet(HKEY_LOCAL_MACHINE, Path("Tree\\A"), "Count", REG_DWORD, Dword(7)));
    // Both spellings of the machine root find the key, its value and the DWORD shown as "7".
    for (int64_t root : {LocalMachine, LocalMachineSigned}) {
        EXPECT_EQ(KeyExists(root, Path("Tree\\A\\B").c_str()), 1) << root;
        EXPECT_EQ(ValueExists(root, Path("Tree\\A\\B").c_str(), "Name"), 1) << root;
        EXPECT_STREQ(ReadValue(root, Path("Tree\\A\\B").c_str(), "Name").c_str(), "machine");
        EXPECT_STREQ(ReadValue(root, Path("Tree\\A").c_str(), "Count").c_str(), "7");
    }
    // Keys made under the machine hive stay invisible through the user root.
    EXPECT_EQ(KeyExists(CurrentUser, Path("Tree").c_str()), 0);

    EXPECT_EQ(DeleteValue(LocalMachine, Path("Tree\\A").c_str(), "Count"), 1);
    EXPECT_FALSE(RawValueExists(HKEY_LOCAL_MACHINE, Path("Tree\\A"), "Count"));
    EXPECT_EQ(DeleteKey(LocalMachineSigned, Path("Tree\\A\\B").c_str()), 1);
    EXPECT_FALSE(RawExists(HKEY_LOCAL_MACHINE, Path("Tree\\A\\B")));
    // Gives the tree a second branch, two levels deep, before the whole tree is deleted.
    ASSERT_TRUE(RawCreate(HKEY_LOCAL_MACHINE, Path("Tree\\A\\C\\D")));
    EXPECT_EQ(DeleteKeyWithSubkeys(LocalMachine, Path("Tree").c_str()), 1);
    EXPECT_FALSE(RawExists(HKEY_LOCAL_MACHINE, Path("Tree")));
    EXPECT_TRUE(RawExists(HKEY_LOCAL_MACHINE, path_));
}

struct ExpandCase {
    std::string Text;
    std::string Expected;
};

// No fixture: only environment variables are touched, no registry keys.
TEST(ExpandEnvironmentText, ExpandsWhatFitsAndKeepsTheTextOtherwise) {
    SetEnvironmentVariableA("KW_EXPAND_TEST", "value");
    // The buffer holds 520 bytes with the NUL: 519 characters fit, 520 do not.
    SetEnvironmentVariableA("KW_EXPAND_519", std::string(519, 'y').c_str());
    SetEnvironmentVariableA("KW_EXPAND_520", std::string(520, 'z').c_str());
    // An unknown variable is left as written; "x" plus 519 expanded chars makes 520, which no
    // longer fits, so that case keeps its text.
    const ExpandCase cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"%KW_EXPAND_TEST%\\bin", "value\\bin"},
        {"a%KW_EXPAND_TEST%b%KW_EXPAND_TEST%", "avaluebvalue"},
        {"%KW_NO_SUCH_VARIABLE%", "%KW_NO_SUCH_VARIABLE%"},
        {"%KW_EXPAND_519%", std::string(519, 'y')},
        {"%KW_EXPAND_520%", "%KW_EXPAND_520%"},
        {"x%KW_EXPAND_519%", "x%KW_EXPAND_519%"},
    };
    for (const ExpandCase& c : cases) {
        // Built from c_str, so the compare is up to the first NUL.
        EXPECT_EQ(std::string(ExpandEnvironmentText(c.Text.c_str()).c_str()), c.Expected)
            << "text: \"" << c.Text << "\"";
    }
    // A null text gives empty text.
    EXPECT_STREQ(ExpandEnvironmentText(nullptr).c_str(), "");
}

// A window registered for changed associations counts the notices it gets:
// sent straight to its procedure (Wine) or posted to its queue (Windows).
const UINT AssociationNotice = WM_APP + 7;
// Global because the window procedure has no other place to keep state; TakeAssociationNotices
// reads it and sets it back to zero.
int associationNotices = 0;

// Counts only the registered notice message; every other message gets the default handling.
LRESULT CALLBACK CountNotices(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == AssociationNotice) {
        associationNotices++;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The notices that arrived since the last call.
int TakeAssociationNotices() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    int count = associationNotices;
    associationNotices = 0;
    return count;
}

TEST(NotifyAssociationsChanged, TellsTheShellOncePerCallAndReturnsWithNoOneListening) {
    // With no window listening, nothing waits for an answer.
    DWORD start = GetTickCount();
    NotifyAssociationsChanged();
    NotifyAssociationsChanged();
    EXPECT_LT(GetTickCount() - start, 2000u);

    WNDCLASSA listenerClass = {};
    listenerClass.lpfnWndProc = CountNotices;
    listenerClass.hInstance = GetModuleHandleA(nullptr);
    listenerClass.lpszClassName = "KwAssociationListener";
    RegisterClassA(&listenerClass);
    // HWND_MESSAGE makes a message-only window: it receives messages but is never shown.
    HWND window = CreateWindowExA(0, listenerClass.lpszClassName, "listener", 0, 0, 0, 0, 0,
                                  HWND_MESSAGE, nullptr, listenerClass.hInstance, nullptr);
    ASSERT_TRUE(window);
    // A null item with recursion set, so changes anywhere are reported.
    SHChangeNotifyEntry everything = {nullptr, TRUE};
    // Listens only for changed associations, each delivered to the window as AssociationNotice.
    ULONG registration = SHChangeNotifyRegister(window, SHCNRF_ShellLevel, SHCNE_ASSOCCHANGED,
                                                AssociationNotice, 1, &everything);
    ASSERT_NE(registration, 0u);
    // Throws away any notice that arrived before the calls being counted.
    TakeAssociationNotices();
    NotifyAssociationsChanged();
    // Exactly one notice per call: none lost, none doubled.
    EXPECT_EQ(TakeAssociationNotices(), 1);
    NotifyAssociationsChanged();
    EXPECT_EQ(TakeAssociationNotices(), 1);
    // Deregistered before the window is destroyed, so no notice is sent to a window that no longer
    // exists.
    SHChangeNotifyDeregister(registration);
    DestroyWindow(window);
}

}  // namespace
