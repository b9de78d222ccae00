#include <gtest/gtest.h>

#include "RegistryUninstaller.Rules.h"
#include "SharedStructuresInstUninst.h"

namespace {

TEST(UninstallEntry, NameFallsBackToTheDisplayNameAndStaysUntrimmed) {
    EXPECT_STREQ(UninstallEntryName("KwTool", "Kw Tool 2").c_str(), "KwTool");
    EXPECT_STREQ(UninstallEntryName("", "Kw Tool 2").c_str(), "Kw Tool 2");
    EXPECT_STREQ(UninstallEntryName(nullptr, "Kw Tool 2").c_str(), "Kw Tool 2");
    // Only an empty name falls back; blanks are a name, refused below.
    EXPECT_STREQ(UninstallEntryName(" ", "Kw Tool 2").c_str(), " ");
    EXPECT_STREQ(UninstallEntryKeyPath(" KwTool").c_str(),
                 "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ KwTool");
}

TEST(UninstallEntry, BlankNamesAreRefused) {
    EXPECT_TRUE(IsUsableEntryName("KwTool"));
    EXPECT_TRUE(IsUsableEntryName("  KwTool "));
    EXPECT_FALSE(IsUsableEntryName(""));
    EXPECT_FALSE(IsUsableEntryName("   "));
    EXPECT_FALSE(IsUsableEntryName(nullptr));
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
    for (const auto& c : cases) {
        EXPECT_EQ(EntryValueMatches(c.Stored, c.Argument), c.Match)
            << "\"" << c.Stored << "\" / \"" << c.Argument << "\"";
    }
}

TEST(ScopeRoot, ZeroUserOneMachineElseNone) {
    EXPECT_EQ(ScopeRoot(0), RootCurrentUser);
    EXPECT_EQ(ScopeRoot(1), RootLocalMachine);
    EXPECT_EQ(ScopeRoot(2), 0);
    EXPECT_EQ(ScopeRoot(-1), 0);
}

TEST(PlanAssociationRemoval, DotAddedAndBlanksRefused) {
    for (const char* extension : {"kwdoc", ".kwdoc", "  kwdoc ", " .kwdoc"}) {
        AssociationRemoval plan = PlanAssociationRemoval(extension, " Kw.Document ", 0, 35);
        ASSERT_TRUE(plan.Valid) << extension;
        EXPECT_STREQ(plan.ExtensionKey.c_str(), "Software\\Classes\\.kwdoc") << extension;
        EXPECT_STREQ(plan.ProgramKey.c_str(), "Software\\Classes\\Kw.Document") << extension;
        EXPECT_STREQ(plan.FileExtsKey.c_str(),
                     "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.kwdoc")
            << extension;
    }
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
        {55, 2, true, 0, true, 1},  // only the per-user FileExts key
        {60, 1, true, RootLocalMachine, true, 1},
        {65, 0, true, RootCurrentUser, true, 1},
        {0, 0, false, 0, false, 0},
        {5, 1, false, 0, false, 0},
        {33, 0, false, 0, false, 0},
        {70, 0, false, 0, false, 0},
    };
    for (const auto& c : cases) {
        AssociationRemoval plan = PlanAssociationRemoval(".kwdoc", "Kw.Document", c.Scope, c.OS);
        EXPECT_EQ(plan.Valid, c.Valid) << "OS " << c.OS << ", scope " << c.Scope;
        EXPECT_EQ(plan.ClassesRoot, c.ClassesRoot) << "OS " << c.OS << ", scope " << c.Scope;
        EXPECT_EQ(plan.RemoveFileExts, c.FileExts) << "OS " << c.OS << ", scope " << c.Scope;
        EXPECT_EQ(plan.Result, c.Result) << "OS " << c.OS << ", scope " << c.Scope;
    }
}

}  // namespace
