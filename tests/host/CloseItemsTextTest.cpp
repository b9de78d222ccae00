/*
 * Checks the texts of the warning about programs to close. AppendCloseItemLine fills an item's
 * name into its line, and CloseItemsWarningBody puts the joined lines into the warning.
 * NextWindowMatchMode, TitleMatches, NormalizedName and FilePartOfPath decide how a window title
 * or a process file is compared with an item's name.
 */
#include <gtest/gtest.h>

#include "SharedStructuresInstUninst.h"
#include "Uninstaller.CloseItems.Text.h"

namespace {

struct LineCase {
    int Type;
    const char* LineText;
    const char* Name;
    const char* Expected;
};

// Mutex and window lines replace only the upper-case $P, while a process line replaces both $P and
// $p. The inserted name is not scanned again, and the types 3 and -1 append nothing at all.
TEST(AppendCloseItemLine, MutexAndWindowTakeOnlyTheExactPlaceholder) {
    const LineCase cases[] = {
        {CloseItemType::Mutex, "Mutex $P\r\n", "ToolMutex", "Mutex ToolMutex\r\n"},
        {CloseItemType::Mutex, "$P and $P, not $p", "M", "M and M, not $p"},
        {CloseItemType::Window, "Window $P, not $p\r\n", "Tool", "Window Tool, not $p\r\n"},
        {CloseItemType::Window, "$P$P", "W", "WW"},
        // A name holding the placeholder is not replaced again.
        {CloseItemType::Window, "[$P]", "$P", "[$P]"},
        {CloseItemType::Process, "Process $P, $p\r\n", "tool.exe",
         "Process tool.exe, tool.exe\r\n"},
        {CloseItemType::Process, "no placeholder", "tool.exe", "no placeholder"},
        {CloseItemType::Mutex, "", "M", ""},
        {CloseItemType::Window, "Window $P", "", "Window "},
        // Only the three item types have a line.
        {3, "Other $P", "x", ""},
        {-1, "Other $P", "x", ""},
    };
    for (const LineCase& c : cases) {
        String lines;
        AppendCloseItemLine(lines, c.Type, c.LineText, c.Name);
        EXPECT_STREQ(lines.c_str(), c.Expected) << c.Type << " " << c.LineText;
    }
}

TEST(CloseItemsWarningBody, JoinsLinesInListOrderIntoEveryPlaceholder) {
    String lines;
    AppendCloseItemLine(lines, CloseItemType::Window, "Window $P;", "Tool");
    AppendCloseItemLine(lines, CloseItemType::Process, "Process $p;", "tool.exe");
    AppendCloseItemLine(lines, CloseItemType::Mutex, "Mutex $P;", "ToolMutex");
    // Joined directly, with no separator of their own.
    EXPECT_STREQ(lines.c_str(), "Window Tool;Process tool.exe;Mutex ToolMutex;");
    // Both placeholders of the warning take the whole joined text, and a warning without either
    // placeholder is returned unchanged.
    EXPECT_STREQ(CloseItemsWarningBody("Close:\r\n$p\r\nAgain: $P", lines.c_str()).c_str(),
                 "Close:\r\nWindow Tool;Process tool.exe;Mutex ToolMutex;\r\n"
                 "Again: Window Tool;Process tool.exe;Mutex ToolMutex;");
    EXPECT_STREQ(CloseItemsWarningBody("Close them", "x").c_str(), "Close them");
    EXPECT_STREQ(CloseItemsWarningBody("", "x").c_str(), "");
}

TEST(NextWindowMatchMode, ZeroSearchesPartsOneWholeTitlesOthersKeepThePrevious) {
    const int Exact = 0, Contains = 1;
    struct ModeCase {
        int Previous;
        int MatchExactly;
        int Expected;
    };
    // A match-exactly value of 0 switches to searching for parts and 1 to whole titles. Any other
    // value, such as 2, -1 or 0x10001, keeps the mode already in force.
    const ModeCase cases[] = {
        {Exact, 0, Contains},     {Contains, 0, Contains}, {Exact, 1, Exact},
        {Contains, 1, Exact},     {Contains, 2, Contains}, {Exact, 2, Exact},
        {Contains, -1, Contains}, {Exact, 0x10001, Exact},
    };
    for (const ModeCase& c : cases) {
        EXPECT_EQ(NextWindowMatchMode(c.Previous, c.MatchExactly), c.Expected)
            << c.Previous << " then " << c.MatchExactly;
    }
    // A list of window items 2, 0, 2, 1, 2: the check starts exact.
    const int list[] = {2, 0, 2, 1, 2};
    // Traced: item 2 keeps Exact, 0 switches to Contains, the next 2 keeps it, 1 returns to Exact,
    // and the last 2 keeps Exact.
    const int expected[] = {Exact, Contains, Contains, Exact, Exact};
    int mode = Exact;
    for (int i = 0; i < 5; i++) {
        mode = NextWindowMatchMode(mode, list[i]);
        EXPECT_EQ(mode, expected[i]) << "item " << i;
    }
}

TEST(TitleMatches, EqualityOrSubstringOnNormalisedTexts) {
    struct TitleCase {
        const char* Title;
        const char* Name;
        int Mode;
        bool Expected;
    };
    // Both texts are trimmed and lower-cased first. Mode 0 needs equality, even of two empty
    // texts, mode 1 needs a non-empty name inside a non-empty title, and modes 2 and -1 match
    // nothing.
    const TitleCase cases[] = {
        {"  Café TOOL ", "café tool", 0, true},
        {"Café Tool - readme.txt", "Café Tool", 0, false},
        {"Café Tool - readme.txt", " CAFé TOOL", 1, true},
        {"Tool", "Tool - more", 1, false},
        {"", "", 0, true},  // equality has no exception for empty texts
        {"", "", 1, false},
        {"Tool", "", 1, false},
        {"", "Tool", 1, false},
        {"   ", "Tool", 1, false},
        {"Tool", "Tool", 2, false},
        {"Tool", "Tool", -1, false},
    };
    for (const TitleCase& c : cases) {
        EXPECT_EQ(TitleMatches(NormalizedName(c.Title), NormalizedName(c.Name), c.Mode), c.Expected)
            << "'" << c.Title << "' '" << c.Name << "' " << c.Mode;
    }
}

TEST(FilePartOfPath, AfterTheLastSlashOfEitherKind) {
    // The result points into the given path, just after the last backslash or slash, so a path
    // ending in a separator gives empty text.
    EXPECT_STREQ(FilePartOfPath("C:\\WINDOWS\\SYSTEM\\KERNEL32.DLL"), "KERNEL32.DLL");
    EXPECT_STREQ(FilePartOfPath("C:/Tools\\bin/tool.exe"), "tool.exe");
    EXPECT_STREQ(FilePartOfPath("C:\\Tools/bin\\tool.exe"), "tool.exe");
    EXPECT_STREQ(FilePartOfPath("tool.exe"), "tool.exe");
    EXPECT_STREQ(FilePartOfPath("C:\\Tools\\"), "");
    EXPECT_STREQ(FilePartOfPath(""), "");
    // Normalising the file part then drops its surrounding blanks and lowers its case.
    EXPECT_STREQ(NormalizedName(FilePartOfPath("C:\\Tool Folder\\ Tool.EXE ")).c_str(), "tool.exe");
}

}  // namespace
