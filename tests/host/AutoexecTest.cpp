/*
 * Checks the text side of removing an environment variable from an AUTOEXEC.BAT.
 * AutoexecWithoutVariable drops each SET line that names the variable and rewrites every line end
 * as CR LF. AutoexecDriveFor, AutoexecPathFor and EnvironmentRemovalFor use an OS code and a
 * folder to choose where that file lies and whether the file or the registry is edited. Each table
 * row carries its own label, which is streamed into the failure message.
 */
#include <gtest/gtest.h>

#include <string>

#include "UninstallerTasks.Autoexec.h"

namespace {

// Copies the result by its Length rather than up to a NUL, so the byte tests can compare texts
// that hold NUL bytes.
std::string Without(const std::string& file, const char* name, size_t* removed = nullptr) {
    String text = AutoexecWithoutVariable(file.data(), file.size(), name, removed);
    return std::string(text.c_str(), text.Length());
}

TEST(AutoexecWithoutVariable, OnlyTheNamedSetLineGoes) {
    // Preset to 9, so that the expected 1 shows the count is written and not merely left as it
    // was.
    size_t removed = 9;
    EXPECT_EQ(Without("SET PATH=C:\\Tool\r\nset TOOLHOME=C:\\Tool\r\n", "toolhome", &removed),
              "SET PATH=C:\\Tool\r\n");
    EXPECT_EQ(removed, 1u);
    // The name argument's letter case does not matter either.
    EXPECT_EQ(Without("set toolhome=x\r\n", "ToolHome"), "");
}

struct LineCase {
    const char* Row;
    const char* File;
    const char* Name;
    const char* Expected;
};

TEST(AutoexecWithoutVariable, WhichLinesCount) {
    // Traced on one row: in "setxTOOLHOME=x" the first three characters spell set in any case and
    // the fourth is skipped whatever it is. The name runs from the fifth character up to the first
    // equals sign, so it equals toolhome and the line goes.
    const LineCase cases[] = {
        {"blanks before set keep the line", "  set TOOLHOME=x", "toolhome", "  set TOOLHOME=x\r\n"},
        {"two blanks after set keep the line", "set  TOOLHOME=x", "toolhome",
         "set  TOOLHOME=x\r\n"},
        {"trailing blanks do not hide set", "SeT TOOLHOME=x  ", "toolhome", ""},
        {"any fourth character separates, a tab too", "set\tTOOLHOME=x", "toolhome", ""},
        {"the name ends at the first equals sign", "set A=B=C", "a", ""},
        {"no equals sign: the name runs to the end", "set TOOLHOME", "toolhome", ""},
        {"blanks before the equals sign belong to the name", "set TOOLHOME =x", "toolhome",
         "set TOOLHOME =x\r\n"},
        {"a longer name is another variable", "set TOOLHOME2=x", "toolhome", "set TOOLHOME2=x\r\n"},
        {"the fifth character need not follow a blank", "setxTOOLHOME=x", "toolhome", ""},
        {"a line of set alone names nothing", "set\r\nset \r\n", "toolhome", "set\r\nset \r\n"},
        {"other commands stay", "echo set TOOLHOME=x\r\nREM x", "toolhome",
         "echo set TOOLHOME=x\r\nREM x\r\n"},
        {"every matching line goes", "set T=1\r\nx\r\nSET t=2\r\n", "t", "x\r\n"},
        {"an empty name removes nothing", "set =x\r\nset\r\n", "", "set =x\r\nset\r\n"},
    };
    for (const LineCase& c : cases) EXPECT_EQ(Without(c.File, c.Name), c.Expected) << c.Row;
}

TEST(AutoexecWithoutVariable, EveryLineEndBecomesCrLf) {
    // In these rows the output ends its last line too, so a file without a final line end gains CR
    // LF, while an empty file stays empty.
    const LineCase cases[] = {
        {"LF", "a\nb\n", "x", "a\r\nb\r\n"},
        {"CR", "a\rb", "x", "a\r\nb\r\n"},
        {"mixed, with empty lines", "a\r\n\r\n\nb\r\r\nc", "x", "a\r\n\r\n\r\nb\r\n\r\nc\r\n"},
        {"LF CR is two ends", "a\n\rb", "x", "a\r\n\r\nb\r\n"},
        {"a last line without end", "REM end", "x", "REM end\r\n"},
        {"an empty file", "", "path", ""},
        {"one line end alone", "\r\n", "path", "\r\n"},
    };
    for (const LineCase& c : cases) EXPECT_EQ(Without(c.File, c.Name), c.Expected) << c.Row;
}

TEST(AutoexecWithoutVariable, BytesAreKeptAsTheyAre) {
    // 19 bytes: "set A=" with a NUL and a 0xE9 byte, then CR LF (10 bytes), followed by the 9
    // bytes of "set B=1\r\n". Removing b leaves the first 10.
    std::string file("set A=\x00\xE9\r\nset B=1\r\n", 19);
    EXPECT_EQ(Without(file, "b"), std::string("set A=\x00\xE9\r\n", 10));
    // The name is compared over its whole length, NUL bytes included.
    EXPECT_EQ(Without(std::string("set B\x00X=1", 9), "b"), std::string("set B\x00X=1\r\n", 11));
}

// Codes 10, 15 and 25 give the desktop folder's drive, 30 and 40 the Windows folder's, 45 and 65
// the known Windows folder's, and 0 none. AutoexecPathFor keeps the drive letter's case and gives
// empty text for an empty folder, a bare "C:" or a share.
TEST(AutoexecLocation, DriveOfTheFolderByOSCode) {
    EXPECT_EQ(AutoexecDriveFor(10), AutoexecDriveDesktop);
    EXPECT_EQ(AutoexecDriveFor(15), AutoexecDriveDesktop);
    EXPECT_EQ(AutoexecDriveFor(25), AutoexecDriveDesktop);
    EXPECT_EQ(AutoexecDriveFor(30), AutoexecDriveWindows);
    EXPECT_EQ(AutoexecDriveFor(40), AutoexecDriveWindows);
    EXPECT_EQ(AutoexecDriveFor(45), AutoexecDriveKnownWindows);
    EXPECT_EQ(AutoexecDriveFor(65), AutoexecDriveKnownWindows);
    EXPECT_EQ(AutoexecDriveFor(0), AutoexecDriveNone);
    EXPECT_STREQ(AutoexecPathFor("C:\\WINDOWS\\Desktop\\").c_str(), "C:\\AUTOEXEC.BAT");
    EXPECT_STREQ(AutoexecPathFor("d:\\").c_str(), "d:\\AUTOEXEC.BAT");
    EXPECT_STREQ(AutoexecPathFor("").c_str(), "");
    EXPECT_STREQ(AutoexecPathFor("C:").c_str(), "");
    EXPECT_STREQ(AutoexecPathFor("\\\\srv\\share\\").c_str(), "");
}

// Code 15 goes to the registry although AutoexecDriveFor gives it the desktop's drive. The codes
// 0, 5 and 70 remove nothing.
TEST(EnvironmentRemoval, FileOnWindows9xRegistryOnNT) {
    for (int code : {10, 20, 25})
        EXPECT_EQ(EnvironmentRemovalFor(code), EnvironmentRemovalAutoexec);
    for (int code : {15, 30, 35, 40, 45, 50, 55, 60, 65}) {
        EXPECT_EQ(EnvironmentRemovalFor(code), EnvironmentRemovalRegistry) << code;
    }
    for (int code : {0, 5, 70}) EXPECT_EQ(EnvironmentRemovalFor(code), EnvironmentRemovalNone);
    EXPECT_STREQ(MachineEnvironmentKey,
                 "System\\CurrentControlSet\\Control\\Session Manager\\Environment\\");
}

}  // namespace
