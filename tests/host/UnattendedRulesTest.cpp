#include <gtest/gtest.h>

#include <stdarg.h>

#include <string>

#include "Uninstaller.Unattended.Rules.h"

namespace {

struct SwitchCase {
    const char* CommandLine;
    bool Silent, VerySilent, Suppress, NoRestart;
    const char* Log;
    const char* PassedOn;
};

TEST(UnattendedSwitches, ParsedInAnyCaseAndOrderAndPassedOn) {
    const SwitchCase cases[] = {
        {"uninstall.exe", false, false, false, false, "", ""},
        {"uninstall.exe /SILENT", true, false, false, false, "", " /SILENT"},
        {"uninstall.exe /verysilent", true, true, false, false, "", " /VERYSILENT"},
        // Both given: the quieter one wins.
        {"uninstall.exe /Silent /VerySilent", true, true, false, false, "", " /VERYSILENT"},
        {"uninstall.exe /NoRestart /suppressmsgboxes /VERYSILENT", true, true, true, true, "",
         " /VERYSILENT /SUPPRESSMSGBOXES /NORESTART"},
        // Unknown arguments are passed over, wherever they stand.
        {"uninstall.exe /Q -silent /SILENTLY /SILENT /x", true, false, false, false, "",
         " /SILENT"},
        // The copy's own argument comes first; the switches follow it.
        {"\"C:\\T\\_Uninstall_0.exe\" /StartUninstall /SILENT /NORESTART", true, false, false, true,
         "", " /SILENT /NORESTART"},
        {"\"C:\\Program Files\\Tool\\uninstall.exe\" /LOG=\"C:\\Log Files\\tool.log\" /SILENT",
         true, false, false, false, "C:\\Log Files\\tool.log",
         " /SILENT /LOG=\"C:\\Log Files\\tool.log\""},
        // Quoted as a whole, or not quoted at all; "=" in a file name stays.
        {"u.exe \"/log=C:\\a b\\x=1.log\"", false, false, false, false, "C:\\a b\\x=1.log",
         " /LOG=\"C:\\a b\\x=1.log\""},
        {"u.exe /Log=x.log", false, false, false, false, "x.log", " /LOG=\"x.log\""},
        // A /LOG without a value names no file.
        {"u.exe /LOG= /LOG /SILENT", true, false, false, false, "", " /SILENT"},
        {"u.exe /LOGFILE=x.log", false, false, false, false, "", ""},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.CommandLine);
        UnattendedSwitches s = ParseUnattendedSwitches(c.CommandLine);
        EXPECT_EQ(c.Silent, s.Silent);
        EXPECT_EQ(c.VerySilent, s.VerySilent);
        EXPECT_EQ(c.Suppress, s.SuppressBoxes);
        EXPECT_EQ(c.NoRestart, s.NoRestart);
        EXPECT_STREQ(c.Log, s.LogPath.c_str());
        EXPECT_STREQ(c.PassedOn, UnattendedSwitchesText(s).c_str());
        // What is passed on reads back as the same switches.
        UnattendedSwitches again =
            ParseUnattendedSwitches((std::string("copy.exe /StartUninstall") + c.PassedOn).c_str());
        EXPECT_EQ(s.Silent, again.Silent);
        EXPECT_EQ(s.VerySilent, again.VerySilent);
        EXPECT_EQ(s.SuppressBoxes, again.SuppressBoxes);
        EXPECT_EQ(s.NoRestart, again.NoRestart);
        EXPECT_STREQ(s.LogPath.c_str(), again.LogPath.c_str());
    }
}

TEST(UnattendedSwitches, BoxesAreSuppressedOnlyInASilentRun) {
    EXPECT_FALSE(BoxesSuppressed(ParseUnattendedSwitches("u.exe /SUPPRESSMSGBOXES")));
    EXPECT_TRUE(BoxesSuppressed(ParseUnattendedSwitches("u.exe /SUPPRESSMSGBOXES /SILENT")));
    EXPECT_TRUE(BoxesSuppressed(ParseUnattendedSwitches("u.exe /VERYSILENT /SUPPRESSMSGBOXES")));
    EXPECT_FALSE(BoxesSuppressed(ParseUnattendedSwitches("u.exe /VERYSILENT")));
}

TEST(ChooseDispatch, SwitchesStandAnywhereAndUnknownArgumentsEndTheRunAsBefore) {
    const struct {
        const char* CommandLine;
        DispatchChoice Expected;
    } cases[] = {
        {"uninstall.exe", DispatchRelaunch},
        {"uninstall.exe /StartUninstall", DispatchDriver},
        {"uninstall.exe /STARTUNINSTALL", DispatchDriver},
        {"uninstall.exe /other", DispatchNothing},
        {"uninstall.exe /other /StartUninstall", DispatchNothing},
        {"uninstall.exe /SILENT", DispatchRelaunch},
        {"uninstall.exe /verysilent /suppressmsgboxes /norestart /log=\"C:\\x.log\"",
         DispatchRelaunch},
        {"uninstall.exe /NORESTART /other", DispatchRelaunch},
        {"uninstall.exe /LOG=x /StartUninstall", DispatchDriver},
        {"copy.exe /StartUninstall /IPCServerCommand=A /IPCServerResult=B /SILENT", DispatchDriver},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CommandLine);
        EXPECT_EQ(c.Expected, ChooseDispatch(c.CommandLine));
    }
}

// The elevated client never opens the log itself: any spelling of either
// channel argument counts, so that no command line can slip past.
TEST(NamesAChannel, EitherChannelArgumentInAnyLetterCase) {
    const struct {
        const char* CommandLine;
        bool Expected;
    } cases[] = {
        {"copy.exe /StartUninstall /IPCServerCommand=A /IPCServerResult=B", true},
        {"copy.exe /StartUninstall /ipcservercommand=A", true},
        {"copy.exe /IPCSERVERRESULT=B /LOG=\"x\"", true},
        {"\"C:\\a b\\copy.exe\" /StartUninstall /LOG=\"x\" /IPCServerResult", true},
        {"copy.exe /StartUninstall /LOG=\"C:\\x.log\"", false},
        {"copy.exe /LOG=\"/IPCServerCommand=x\"", false},
        {"copy.exe /IPCServerCommandX=A", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesAChannel(c.CommandLine), c.Expected) << c.CommandLine;
}

// What the other side sent stays recognisably its own and bounded in the log.
TEST(QuotedForLog, QuotedAndCut) {
    std::string longest(QuotedForLogLength, 'n');
    const struct {
        std::string Text, Expected;
    } cases[] = {
        {"root", "\"root\""},
        {"", "\"\""},
        {"x & echo pwned > C:\\attack\\pwned.txt & rem",
         "\"x & echo pwned > C:\\attack\\pwned.txt & rem\""},
        {longest, "\"" + longest + "\""},
        {longest + "tail", "\"" + longest + "...\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(QuotedForLog(c.Text.c_str()).c_str()), c.Expected) << c.Text;
    EXPECT_STREQ(QuotedForLog(nullptr).c_str(), "\"\"");
}

TEST(ExitCodeForOutcome, TheCodesDistributionToolsReadAndBack) {
    const struct {
        UninstallOutcome Outcome;
        uint32_t Code;
    } rows[] = {
        {OutcomeRemoved, 0},     {OutcomeRestartNeeded, 3010},     {OutcomeRestartStarted, 1641},
        {OutcomeDeclined, 1602}, {OutcomeAnotherInProgress, 1618}, {OutcomeFailed, 1603},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Code);
        EXPECT_EQ(row.Code, ExitCodeForOutcome(row.Outcome));
        EXPECT_EQ(row.Outcome, OutcomeForExitCode(row.Code));
    }
    // A process that faulted or was ended from outside did not succeed.
    for (uint32_t code : {1u, 259u, 999u, 0xC0000005u, 1642u})
        EXPECT_EQ(OutcomeFailed, OutcomeForExitCode(code)) << code;
}

namespace {
String Formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    String text = FormatLogText(format, arguments);
    va_end(arguments);
    return text;
}
}  // namespace

TEST(FormatLogText, TextsAndNumbersInTheirPlaces) {
    EXPECT_STREQ("delete file C:\\x.txt: done",
                 Formatted("%s %s: %s", "delete file", "C:\\x.txt", "done").c_str());
    EXPECT_STREQ("the copy ended with exit code 3010",
                 Formatted("%s ended with exit code %u", "the copy", 3010u).c_str());
    EXPECT_STREQ("trailer -1, 4294967295", Formatted("trailer %d, %u", -1, 0xFFFFFFFFu).c_str());
    // A null text is empty; a mark inside an argument is not read.
    EXPECT_STREQ("a () 100%s", Formatted("a (%s) %s", nullptr, "100%s").c_str());
    // Any other use of % stays as it is, a final one included.
    EXPECT_STREQ("50% %x %", Formatted("50% %x %").c_str());
}

TEST(LogLineText, OneStampedLinePerEntry) {
    LogStamp stamp = {2026, 3, 7, 9, 5, 4, 42, 1234};
    EXPECT_STREQ("2026-03-07 09:05:04.042 [1234] removed file C:\\x.txt: done\r\n",
                 LogLineText(stamp, "removed file C:\\x.txt: done").c_str());
    // A line break in a text (a localized message) cannot start a line
    // without its time.
    EXPECT_STREQ("2026-03-07 09:05:04.042 [1234] a  b c\r\n",
                 LogLineText(stamp, "a\r\nb\nc").c_str());
    EXPECT_STREQ("2026-03-07 09:05:04.042 [1234] \r\n", LogLineText(stamp, nullptr).c_str());
}

}  // namespace

namespace {

TEST(DeferredRemoval, TheFirstProcessesExecutableAndItsEmptiedFoldersGoOnceItHasEnded) {
    const char* exe = "C:\\Program Files\\Tool\\bin\\uninstall.exe";
    EXPECT_TRUE(PathIsInFolder(exe, "C:\\Program Files\\Tool\\bin\\"));
    EXPECT_TRUE(PathIsInFolder(exe, "c:\\PROGRAM FILES\\tool"));
    EXPECT_FALSE(PathIsInFolder(exe, "C:\\Program Files\\To"));
    EXPECT_FALSE(PathIsInFolder(exe, "C:\\Program Files\\Tool\\bin\\uninstall.exe"));
    EXPECT_FALSE(PathIsInFolder(exe, ""));
    EXPECT_FALSE(PathIsInFolder("C:\\Tool", "C:\\Tool\\"));

    List<String> folders;
    folders.Add(String("C:\\Program Files\\Tool\\bin\\"));
    folders.Add(String("C:\\Program Files\\Tool"));
    // The folders go once, after the loop: the loop and its body are each
    // grouped, since the interpreters of Windows and Wine end a bare body
    // differently.
    const std::string quoted = "\"C:\\Program Files\\Tool\\bin\\uninstall.exe\"";
    EXPECT_EQ("/C cd \\ & (for /L %i in (1,1,300) do (if exist " + quoted + " (del " + quoted +
                  " 2>NUL & if exist " + quoted +
                  " ping -n 1 127.0.0.1 >NUL))) & rmdir \"C:\\Program Files\\Tool\\bin\" & "
                  "rmdir \"C:\\Program Files\\Tool\"",
              std::string(DeferredRemovalParameters(exe, folders).c_str()));
}

}  // namespace
