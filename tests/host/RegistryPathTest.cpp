/*
 * Checks the registry helpers for key paths, root keys and value data. NormalizeKeyPath drops one
 * trailing backslash and turns null into an empty string. SplitKeyPath parts the normalized path
 * at its last backslash into a parent and a child. RootKeyValue maps a stored 64-bit number to a
 * predefined root handle. DwordValueText and Utf16TextUnits turn raw value data into text or a
 * count of text units.
 */
#include <gtest/gtest.h>

#include "Registry.h"

namespace {

// One row per input path, holding the expected normalized text, the expected parent and child, and
// the expected result of SplitKeyPath.
struct PathCase {
    const char* Path;
    const char* Normalized;
    const char* Parent;
    const char* Child;
    bool Splits;
};

TEST(SplitKeyPath, NormalizesThenSplitsAtTheLastBackslash) {
    const PathCase cases[] = {
        {"", "", "", "", false},
        {"\\", "", "", "", false},
        {"Software", "Software", "", "Software", false},
        {"Software\\", "Software", "", "Software", false},
        // Two trailing backslashes keep one: the child name is then empty.
        {"Software\\\\", "Software\\", "Software", "", false},
        {"Software\\Vendor", "Software\\Vendor", "Software", "Vendor", true},
        {"Software\\Vendor\\Product", "Software\\Vendor\\Product", "Software\\Vendor", "Product",
         true},
        {"Software\\Vendor\\Product\\", "Software\\Vendor\\Product", "Software\\Vendor", "Product",
         true},
        {"\\Vendor", "\\Vendor", "", "Vendor", false},
        // An empty middle component stays in the parent.
        {"a\\\\b", "a\\\\b", "a\\", "b", true},
    };
    for (const PathCase& c : cases) {
        EXPECT_STREQ(NormalizeKeyPath(c.Path).c_str(), c.Normalized)
            << "path: \"" << c.Path << "\"";
        // Both outputs start as "stale", so the rows with an empty expected part prove that
        // SplitKeyPath overwrites each output even when it returns false.
        String parent = "stale";
        String child = "stale";
        // From the rows, the result is true only when both parts are non-empty. "\\Vendor" leaves
        // the parent empty and "Software\\\\" leaves the child empty, and both give false.
        EXPECT_EQ(SplitKeyPath(c.Path, &parent, &child), c.Splits) << "path: \"" << c.Path << "\"";
        EXPECT_STREQ(parent.c_str(), c.Parent) << "path: \"" << c.Path << "\"";
        EXPECT_STREQ(child.c_str(), c.Child) << "path: \"" << c.Path << "\"";
    }
    EXPECT_STREQ(NormalizeKeyPath(nullptr).c_str(), "");
}

TEST(RootKeyValue, BothFormsGiveThePredefinedHandleSignExtended) {
    // Windows declares HKEY_CURRENT_USER as ((HKEY)(ULONG_PTR)((LONG)0x80000001)).
    const uintptr_t currentUser = static_cast<uintptr_t>(static_cast<intptr_t>(INT32_MIN + 1));
    const uintptr_t localMachine = static_cast<uintptr_t>(static_cast<intptr_t>(INT32_MIN + 2));
    // Only the low 32 bits count, read as signed and then sign-extended. 2147483649 and
    // −2147483647 share the low bits 0x80000001, so both give the current-user handle.
    EXPECT_EQ(RootKeyValue(2147483649LL), currentUser);
    EXPECT_EQ(RootKeyValue(-2147483647LL), currentUser);
    EXPECT_EQ(RootKeyValue(2147483650LL), localMachine);
    EXPECT_EQ(RootKeyValue(-2147483646LL), localMachine);
    EXPECT_EQ(RootKeyValue(0x1234567880000001LL), currentUser) << "high bits ignored";
    // Only where pointers are 64 bits wide does the sign extension show, as an upper half of all
    // ones.
    if (sizeof(uintptr_t) == 8) {
        EXPECT_EQ(static_cast<uint64_t>(RootKeyValue(2147483649LL)), 0xFFFFFFFF80000001ull);
    }
    EXPECT_EQ(RootKeyValue(0), 0u);
}

TEST(DwordValueText, ReadsTheDataAsSigned) {
    const struct {
        uint32_t Data;
        const char* Text;
    } cases[] = {
        {0, "0"},           {42, "42"}, {0x7FFFFFFF, "2147483647"}, {0x80000000, "-2147483648"},
        {0xFFFFFFFF, "-1"},
    };
    // The data is read as a signed 32-bit integer, so 0x80000000 prints as −2147483648 and
    // 0xFFFFFFFF as −1.
    for (const auto& c : cases) EXPECT_STREQ(DwordValueText(c.Data).c_str(), c.Text) << c.Data;
}

TEST(Utf16TextUnits, StopsAtTheFirstNulUnitOrTheEndOfTheData) {
    const struct {
        const char* Bytes;
        size_t Size;
        size_t Units;
    } cases[] = {
        {"", 0, 0},           {"A\0B\0", 4, 2},
        {"A\0\0\0B\0", 6, 1}, {"\0A", 2, 1},  // U+4100: a zero low byte alone is no NUL
        {"A\0B", 3, 2},                       // the odd last byte is a unit of its own
        {"A\0\0", 3, 1},      {"\0\0A\0", 4, 0},
    };
    // Data is read in two-byte units and counting stops at a unit whose bytes are both zero. A
    // trailing odd byte is a unit of its own, so "A\0\0" of size 3 ends at that lone zero byte and
    // gives 1.
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16TextUnits(reinterpret_cast<const unsigned char*>(c.Bytes), c.Size), c.Units)
            << "size " << c.Size << ", bytes \"" << c.Bytes << "\"";
    }
}

}  // namespace
