/*
 * Checks the rules for removing an uninstall entry and file associations. Entry names fall back to
 * the display name and are checked for blanks. Stored values are compared ignoring case and
 * surrounding spaces. A scope number maps to a registry root. PlanAssociationRemoval turns an
 * extension, a program name, a scope and an OS code into the keys to remove and a result.
 * PlanExtensionRemoval decides, from what an extension's key holds, whether the whole key, its
 * default value or the product's OpenWithProgids entry goes.
 */
#include <gtest/gtest.h>

#include "RegistryUninstaller.Rules.h"
#include "SharedStructuresInstUninst.h"

namespace {

// The given name is used untrimmed and as is. Only a null or empty name gives way to the display
// name.
TEST(UninstallEntry, NameFallsBackToTheDisplayNameAndStaysUntrimmed) {
    EXPECT_STREQ(UninstallEntryName("KwTool", "Kw Tool 2").c_str(), "KwTool");
    EXPECT_STREQ(UninstallEntryName("", "Kw Tool 2").c_str(), "Kw Tool 2");
    EXPECT_STREQ(UninstallEntryName(nullptr, "Kw Tool 2").c_str(), "Kw Tool 2");
    // Only an empty name falls back; blanks are a name, refused below.
    EXPECT_STREQ(UninstallEntryName(" ", "Kw Tool 2").c_str(), " ");
    // The name is appended under the Uninstall key verbatim, with its leading space kept.
    EXPECT_STREQ(UninstallEntryKeyPath(" KwTool").c_str(),
                 "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ KwTool");
}

TEST(UninstallEntry, BlankNamesAreRefused) {
    EXPECT_TRUE(IsUsableEntryName("KwTool"));
    EXPECT_TRUE(IsUsableEntryName("  KwTool "));
    EXPECT_FALSE(IsUsableEntryName(""));
    EXPECT_FALSE(IsUsableEntryName("   "));
    EXPECT_FALSE(IsUsableEntryName(nullptr));
    // With both names empty the fallback yields an empty name, which is refused.
    EXPECT_FALSE(IsUsableEntryName(UninstallEntryName("", "").c_str()));
}

TEST(UninstallEntry, ValuesMatchIgnoringCaseAndSurroundingSpaces) {
    const struct {
        const char* Stored;
        const char* Argument;
        bool Match;
    } cases[] = {
        {"Kw Tool", "Kw Tool", true},
        {"KW TOOL", "kw tool", true},
        {"  Kw Tool ", "Kw Tool", true},
        {"Kw Tool", "  kw tool  ", true},
        {"", "", true},  // a missing value matches an empty argument
        {"", " ", true},
        {"2.1", "2.1.0", false},
        {"Kw  Tool", "Kw Tool", false},
        {"Kw Tool", "", false},
        {"\tKw Tool", "Kw Tool", false},  // only spaces are trimmed
    };
    // From the rows, only spaces at either end are trimmed before a case-insensitive comparison.
    // So " " trims to empty and matches "", while a doubled inner space or a leading tab breaks
    // the match.
    for (const auto& c : cases) {
        EXPECT_EQ(EntryValueMatches(c.Stored, c.Argument), c.Match)
            << "\"" << c.Stored << "\" / \"" << c.Argument << "\"";
    }
}

TEST(ScopeRoot, ZeroUserOneMachineElseNone) {
    // Scope 0 maps to the current user and 1 to the local machine. Any other scope, including 2
    // and −1, maps to no root (0).
    EXPECT_EQ(ScopeRoot(0), RootCurrentUser);
    EXPECT_EQ(ScopeRoot(1), RootLocalMachine);
    EXPECT_EQ(ScopeRoot(2), 0);
    EXPECT_EQ(ScopeRoot(-1), 0);
}

TEST(PlanAssociationRemoval, DotAddedAndBlanksRefused) {
    // All four spellings give ".kwdoc": a missing dot is added and surrounding spaces are trimmed,
    // as they are from the program name that ends up in ProgramKey and ProgramName.
    for (const char* extension : {"kwdoc", ".kwdoc", "  kwdoc ", " .kwdoc"}) {
        AssociationRemoval plan = PlanAssociationRemoval(extension, " Kw.Document ", 0, 35);
        ASSERT_TRUE(plan.Valid) << extension;
        EXPECT_STREQ(plan.ExtensionKey.c_str(), "Software\\Classes\\.kwdoc") << extension;
        EXPECT_STREQ(plan.ProgramKey.c_str(), "Software\\Classes\\Kw.Document") << extension;
        EXPECT_STREQ(plan.ProgramName.c_str(), "Kw.Document") << extension;
        EXPECT_STREQ(plan.ProgidsKey.c_str(), "Software\\Classes\\.kwdoc\\OpenWithProgids")
            << extension;
        EXPECT_STREQ(plan.FileExtsKey.c_str(),
                     "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.kwdoc")
            << extension;
    }
    // A blank or null extension, or an empty program name, makes the plan invalid, and an invalid
    // plan reports a Result of 0.
    EXPECT_FALSE(PlanAssociationRemoval("   ", "Kw.Document", 0, 35).Valid);
    EXPECT_FALSE(PlanAssociationRemoval(".kwdoc", "", 0, 35).Valid);
    EXPECT_FALSE(PlanAssociationRemoval(nullptr, "Kw.Document", 0, 35).Valid);
    EXPECT_EQ(PlanAssociationRemoval("", "Kw.Document", 0, 35).Result, 0);
}

TEST(PlanAssociationRemoval, RootsAndResultByOSCodeAndScope) {
    const struct {
        int OS;
        int32_t Scope;
        bool Valid;
        int64_t ClassesRoot;
        bool FileExts;
        int Result;
    } cases[] = {
        {10, 0, true, RootLocalMachine, false, 0},
        {15, 0, true, RootLocalMachine, false, 0},
        {20, 0, true, RootLocalMachine, false, 0},
        {20, 1, true, RootLocalMachine, false, 0},
        {25, 2, true, RootLocalMachine, false, 0},
        {30, 0, true, RootCurrentUser, true, 1},
        {35, 0, true, RootCurrentUser, true, 1},
        {35, 1, true, RootLocalMachine, true, 1},
        {55, 2, true, 0, true, 1},  // no class key, so the FileExts key stays too
        {60, 1, true, RootLocalMachine, true, 1},
        {65, 0, true, RootCurrentUser, true, 1},
        {0, 0, false, 0, false, 0},
        {5, 1, false, 0, false, 0},
        {33, 0, false, 0, false, 0},
        {70, 0, false, 0, false, 0},
    };
    // In the rows, codes from 10 to 65 in steps of five are valid and 0, 5, 33 and 70 are not.
    // Below 30 the classes root is always the local machine, even for scope 2, FileExts stays and
    // Result is 0. From 30 up the root follows ScopeRoot, so scope 2 has none, FileExts is removed
    // and Result is 1.
    for (const auto& c : cases) {
        AssociationRemoval plan = PlanAssociationRemoval(".kwdoc", "Kw.Document", c.Scope, c.OS);
        EXPECT_EQ(plan.Valid, c.Valid) << "OS " << c.OS << ", scope " << c.Scope;
        EXPECT_EQ(plan.ClassesRoot, c.ClassesRoot) << "OS " << c.OS << ", scope " << c.Scope;
        EXPECT_EQ(plan.RemoveFileExts, c.FileExts) << "OS " << c.OS << ", scope " << c.Scope;
        EXPECT_EQ(plan.Result, c.Result) << "OS " << c.OS << ", scope " << c.Scope;
    }
}

// What the removal takes out of the extension's key for what it finds
// there: the whole key only while nothing in it is another's; else only the
// default value (while it names the product) and the product's
// OpenWithProgids entry.
TEST(PlanExtensionRemoval, TheKeyGoesOnlyWhileNothingInItIsAnothers) {
    const struct {
        const char* Name;
        ExtensionKeyContents Contents;
        ExtensionRemoval Expected;
    } cases[] = {
        {"the product's unique extension",
         {true, true, "Kw.Document", 1, 0, false, 0, 0, false},
         {true, false, false}},
        {"named in another spelling",
         {true, true, " KW.DOCUMENT\\", 1, 0, false, 0, 0, false},
         {true, false, false}},
        {"with its own OpenWithProgids entry",
         {true, true, "Kw.Document", 1, 1, true, 1, 0, true},
         {true, false, false}},
        {"with an empty OpenWithProgids",
         {true, true, "Kw.Document", 1, 1, true, 0, 0, false},
         {true, false, false}},
        // .txt taken over by the product: Windows' values, other programs'
        // entries and keys stay with the key; the product's traces go.
        {"another program's OpenWithProgids entry",
         {true, true, "Kw.Document", 1, 1, true, 2, 0, true},
         {false, true, true}},
        {"only another program's OpenWithProgids entry",
         {true, true, "Kw.Document", 1, 1, true, 1, 0, false},
         {false, true, false}},
        {"a key below OpenWithProgids",
         {true, true, "Kw.Document", 1, 1, true, 1, 1, true},
         {false, true, true}},
        {"Content Type and PerceivedType",
         {true, true, "Kw.Document", 3, 0, false, 0, 0, false},
         {false, true, false}},
        {"ShellNew or PersistentHandler",
         {true, true, "Kw.Document", 1, 1, false, 0, 0, false},
         {false, true, false}},
        {"OpenWithProgids and ShellNew",
         {true, true, "Kw.Document", 1, 2, true, 1, 0, true},
         {false, true, true}},
        // Another program took the extension over since: its name stays.
        {"another program's name",
         {true, true, "txtfile", 1, 1, true, 2, 0, true},
         {false, false, true}},
        {"a longer name",
         {true, true, "Kw.Document.2", 1, 0, false, 0, 0, false},
         {false, false, false}},
        {"no default value", {true, false, "", 0, 0, false, 0, 0, false}, {false, false, false}},
        {"an empty default value",
         {true, true, "", 1, 0, false, 0, 0, false},
         {false, false, false}},
        {"unread", {false, true, "Kw.Document", 1, 0, false, 0, 0, false}, {false, false, false}},
    };
    // Every row is planned against the program name "Kw.Document". The default value matches it in
    // another case, with surrounding spaces or with a trailing backslash, but "Kw.Document.2" does
    // not match. An unread key, a missing default value or an empty default value deletes nothing.
    for (const auto& c : cases) {
        ExtensionRemoval r = PlanExtensionRemoval(c.Contents, "Kw.Document");
        EXPECT_EQ(r.DeleteKey, c.Expected.DeleteKey) << c.Name;
        EXPECT_EQ(r.DeleteDefault, c.Expected.DeleteDefault) << c.Name;
        EXPECT_EQ(r.DeleteProgidsEntry, c.Expected.DeleteProgidsEntry) << c.Name;
    }
    // A blank program key names nothing, not even an empty default value.
    ExtensionKeyContents empty = {true, true, "", 1, 0, false, 0, 0, false};
    // With an empty or null program name neither the key nor the default value is deleted, even
    // though the default value here is empty as well.
    EXPECT_FALSE(PlanExtensionRemoval(empty, "").DeleteKey);
    EXPECT_FALSE(PlanExtensionRemoval(empty, nullptr).DeleteDefault);
}

}  // namespace
