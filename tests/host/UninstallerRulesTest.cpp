/*
 * These tests cover the path and command-line helpers of the uninstaller rules. They derive
 * sibling files and numbered temporary copies from the executable's path, strip a long-path
 * prefix, split a command line into arguments and switches into name and value, and compose the
 * self-deletion batch text and the interpreter's parameters. PathForInterpreter gets its
 * conversions as an InterpreterPathConversions pair of functions. Fixed functions fed in here make
 * the expected bytes independent of the machine's code pages and file system.
 */
#include <gtest/gtest.h>

#include <string>

#include "Uninstaller.Rules.h"

namespace {

struct SiblingCase {
    const char* Path;
    const char* Extension;
    const char* Expected;
};

TEST(ExeSiblingPath, ReplacesOnlyTheFileNamesExtension) {
    // Only a final ".exe" is replaced, in any letter case, and the rest of the path keeps its
    // letters. Any other ending gives an empty string.
    const SiblingCase cases[] = {
        {"C:\\Program Files\\Tool\\uninstall.exe", "dat", "C:\\Program Files\\Tool\\uninstall.dat"},
        // Folders keep their letters: users and products named with "exe".
        {"C:\\Exeter\\Setup\\unins.EXE", "dat", "C:\\Exeter\\Setup\\unins.dat"},
        {"C:\\Users\\Alexei\\AppData\\Local\\Temp\\_Uninstall_0.exe", "bat",
         "C:\\Users\\Alexei\\AppData\\Local\\Temp\\_Uninstall_0.bat"},
        {"C:\\Program Files\\Codexe Studio\\uninstall.exe", "dat",
         "C:\\Program Files\\Codexe Studio\\uninstall.dat"},
        {"C:\\App\\exe.exe", "dat", "C:\\App\\exe.dat"},
        {"UNINSTALL.EXE", "dat", "UNINSTALL.dat"},
        {"a.ExE", "bat", "a.bat"},
        {".exe", "dat", ".dat"},
        // No "exe" extension: no sibling, which the callers report as missing.
        {"exexe", "dat", ""},
        {"C:\\App\\uninstallexe", "dat", ""},
        {"C:\\App.exe\\uninstall", "dat", ""},
        {"C:\\App\\uninstall.exe.txt", "dat", ""},
        {"ex", "dat", ""},
        {"", "dat", ""},
        {"unins.bin", "dat", ""},
    };
    for (const SiblingCase& c : cases) {
        EXPECT_STREQ(ExeSiblingPath(c.Path, c.Extension).c_str(), c.Expected) << c.Path;
    }
    // A null path also gives an empty string.
    EXPECT_STREQ(ExeSiblingPath(nullptr, "dat").c_str(), "");
}

TEST(StripLongPathPrefix, RemovesOnlyALeadingPrefix) {
    // A leading "\\?\" is dropped, and "\\?\UNC\" becomes "\\", which turns the path back into an
    // ordinary network path.
    EXPECT_STREQ(StripLongPathPrefix("\\\\?\\C:\\a\\u.exe").c_str(), "C:\\a\\u.exe");
    EXPECT_STREQ(StripLongPathPrefix("\\\\?\\UNC\\srv\\share\\u.exe").c_str(),
                 "\\\\srv\\share\\u.exe");
    EXPECT_STREQ(StripLongPathPrefix("C:\\a\\\\?\\b").c_str(), "C:\\a\\\\?\\b");
    EXPECT_STREQ(StripLongPathPrefix("\\\\srv\\x").c_str(), "\\\\srv\\x");
    EXPECT_STREQ(StripLongPathPrefix("").c_str(), "");
}

TEST(PathParts, FolderAndFileName) {
    // The folder keeps its trailing backslash; a name with no backslash has an empty folder.
    EXPECT_STREQ(FolderOfPath("C:\\T\\_Uninstall_0.exe").c_str(), "C:\\T\\");
    EXPECT_STREQ(FolderOfPath("noslash").c_str(), "");
    EXPECT_STREQ(FileNameOfPath("C:\\T\\_Uninstall_0.exe").c_str(), "_Uninstall_0.exe");
    EXPECT_STREQ(FileNameOfPath("plain.exe").c_str(), "plain.exe");
}

TEST(TemporaryCopyCandidate, NumbersWithoutPaddingAndAddsOneBackslash) {
    // A backslash is added only when the folder lacks one, and the extension defaults to exe.
    EXPECT_STREQ(TemporaryCopyCandidate("C:\\Temp", 0).c_str(), "C:\\Temp\\_Uninstall_0.exe");
    EXPECT_STREQ(TemporaryCopyCandidate("C:\\Temp\\", 12).c_str(), "C:\\Temp\\_Uninstall_12.exe");
    // The number is printed in full decimal, with no limit on its width.
    EXPECT_STREQ(TemporaryCopyCandidate("C:\\T\\", 4294967294u).c_str(),
                 "C:\\T\\_Uninstall_4294967294.exe");
    EXPECT_STREQ(TemporaryCopyCandidate("C:\\T", 3, "dat").c_str(), "C:\\T\\_Uninstall_3.dat");
}

struct ArgumentCase {
    const char* CommandLine;
    int Index;
    const char* Expected;
};

TEST(CommandLineArgument, QuotesGroupAndBlanksSeparate) {
    // Index 0 is the first argument after the program's name, and a negative or out-of-range index
    // gives an empty string. Quotes are removed and only group text, so a"b c"d is the single
    // argument ab cd. An unterminated quote runs to the end of the line, and tabs separate like
    // spaces.
    const ArgumentCase cases[] = {
        {"uninstall.exe", 0, ""},
        {"uninstall.exe /StartUninstall", 0, "/StartUninstall"},
        {"\"C:\\Program Files\\T\\u.exe\" /StartUninstall", 0, "/StartUninstall"},
        {"\"C:\\Program Files\\T\\u.exe\"/StartUninstall", 0, "/StartUninstall"},
        {"\"C:\\Program Files\\T\\u.exe\"", 0, ""},
        {"u.exe   a    b  ", 0, "a"},
        {"u.exe   a    b  ", 1, "b"},
        {"u.exe   a    b  ", 2, ""},
        {"u.exe \"a b\" c", 0, "a b"},
        {"u.exe \"a b\" c", 1, "c"},
        {"u.exe a\"b c\"d e", 0, "ab cd"},
        {"u.exe \"\" x", 0, ""},
        {"u.exe \"\" x", 1, "x"},
        {"u.exe \"unterminated arg", 0, "unterminated arg"},
        {"u.exe\ta\tb", 1, "b"},
        {"u.exe /StartUninstall /IPCServerCommand=Local\\{A} /IPCServerResult=Local\\{B}", 2,
         "/IPCServerResult=Local\\{B}"},
        {"", 0, ""},
        {"u.exe a", -1, ""},
    };
    for (const ArgumentCase& c : cases) {
        EXPECT_STREQ(CommandLineArgument(c.CommandLine, c.Index).c_str(), c.Expected)
            << "command line [" << c.CommandLine << "] argument " << c.Index;
    }
}

TEST(ArgumentParts, NameBeforeFirstEqualsValueUpToTheSecond) {
    EXPECT_STREQ(ArgumentNamePart("/IPCServerCommand=Local\\{X}").c_str(), "/IPCServerCommand");
    EXPECT_STREQ(ArgumentValuePart("/IPCServerCommand=Local\\{X}").c_str(), "Local\\{X}");
    EXPECT_STREQ(ArgumentNamePart("/StartUninstall").c_str(), "/StartUninstall");
    EXPECT_STREQ(ArgumentValuePart("/StartUninstall").c_str(), "");
    // The value stops at a second '=', so "/A=b=c" gives "b".
    EXPECT_STREQ(ArgumentValuePart("/A=b=c").c_str(), "b");
    EXPECT_STREQ(ArgumentValuePart("/A=").c_str(), "");
    EXPECT_STREQ(ArgumentNamePart("=x").c_str(), "");
    EXPECT_STREQ(ArgumentNamePart("").c_str(), "");
}

TEST(SelfDeletionBatchText, SixLinesInOrder) {
    // Each line ends in CRLF. The ping waits before the two deletes, and the batch file deletes
    // itself last.
    String text = SelfDeletionBatchText("C:\\T\\_Uninstall_0.exe", "C:\\T\\_Uninstall_0.bat");
    EXPECT_STREQ(text.c_str(),
                 "cd \\\r\n"
                 "ping -n 5 -w 1000 127.0.0.1 >NUL\r\n"
                 "del \"C:\\T\\_Uninstall_0.exe\"\r\n"
                 "del \"C:\\T\\_Uninstall_0.bat\"\r\n"
                 "cls\r\n"
                 "@exit\r\n");
}

TEST(SelfDeletionParameters, TheBatchFilesCommandsOnTheInterpretersCommandLine) {
    // The same commands are joined with " & " after /C; cls and @exit are left off.
    EXPECT_STREQ(
        SelfDeletionParameters("C:\\T\\_Uninstall_0.exe", "C:\\T\\_Uninstall_0.bat").c_str(),
        "/C cd \\ & ping -n 5 -w 1000 127.0.0.1 >NUL & del \"C:\\T\\_Uninstall_0.exe\" & "
        "del \"C:\\T\\_Uninstall_0.bat\"");
    // Without a batch file only the executable goes.
    EXPECT_STREQ(SelfDeletionParameters("C:\\P\\uninstall.exe", nullptr).c_str(),
                 "/C cd \\ & ping -n 5 -w 1000 127.0.0.1 >NUL & del \"C:\\P\\uninstall.exe\"");
}

// A stand-in for the system's conversions: code page 1252 to 437 for the two
// letters the tests use, and short names for one folder.
bool FakeToOem(const char* ansi, String* oem) {
    oem->Clear();
    bool complete = true;
    // Bytes below 0x80 are copied as they are. Any byte the conversion cannot map becomes '?' and
    // makes the result incomplete.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(ansi); *p; p++) {
        if (*p < 0x80)
            oem->AppendChar(static_cast<char>(*p));
        else if (*p == 0xFC)
            oem->AppendChar('\x81');  // u with diaeresis
        else {
            oem->AppendChar('?');
            complete = false;
        }
    }
    return complete;
}
// Only paths under the one listed folder have a short form; any other path gets an empty String,
// meaning no short path.
String FakeShortPath(const char* ansi) {
    std::string path(ansi);
    std::string folder = "C:\\Users\\\xC5\x81ukasz";  // no OEM 437 form for the first letter
    if (path.compare(0, folder.size(), folder) != 0) return String();
    return String(("C:\\Users\\UKASZ~1" + path.substr(folder.size())).c_str());
}
const InterpreterPathConversions Fake = {FakeToOem, FakeShortPath};

// A path whose every character converts is used in its converted form. Otherwise the short path is
// used, and when neither works the partial conversion with '?' is kept.
TEST(PathForInterpreter, OemWhenEveryCharacterMapsElseTheShortPath) {
    EXPECT_STREQ(PathForInterpreter("C:\\Temp\\_Uninstall_0.exe", Fake).c_str(),
                 "C:\\Temp\\_Uninstall_0.exe");
    EXPECT_STREQ(PathForInterpreter("C:\\Users\\J\xFCrgen\\_Uninstall_0.exe", Fake).c_str(),
                 "C:\\Users\\J\x81rgen\\_Uninstall_0.exe");
    EXPECT_STREQ(PathForInterpreter("C:\\Users\\\xC5\x81ukasz\\_Uninstall_0.bat", Fake).c_str(),
                 "C:\\Users\\UKASZ~1\\_Uninstall_0.bat");
    // Neither form: the OEM text as far as it goes.
    EXPECT_STREQ(PathForInterpreter("D:\\\xC5x.exe", Fake).c_str(), "D:\\?x.exe");
}

TEST(SelfDeletionBatchText, OemPathsInTheDeleteLines) {
    // The paths are converted before they go into the batch text, which copies them into the
    // delete lines unchanged.
    String exe = PathForInterpreter("C:\\J\xFC\\_Uninstall_0.exe", Fake);
    String bat = PathForInterpreter("C:\\J\xFC\\_Uninstall_0.bat", Fake);
    EXPECT_STREQ(
        SelfDeletionBatchText(exe.c_str(), bat.c_str()).c_str(),
        "cd \\\r\nping -n 5 -w 1000 127.0.0.1 >NUL\r\ndel \"C:\\J\x81\\_Uninstall_0.exe\"\r\n"
        "del \"C:\\J\x81\\_Uninstall_0.bat\"\r\ncls\r\n@exit\r\n");
}

}  // namespace
