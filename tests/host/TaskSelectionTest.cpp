/*
 * Checks the rules that decide which task runs and how. OS codes, in steps of five, map to an
 * index into TaskOSFlagNames, and ApplicableOSFlag returns the flag stored at that index. Whether
 * a task runs in a pass depends on its type and its execution time. The regsvr32 path is built in
 * two steps, first a folder from the OS code and windir and then the program name. The parameters
 * and the direct-start command lines are assembled as quoted text.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "SharedTasks.Rules.h"
#include "Uninstaller.Tasks.Select.h"

namespace {

TEST(OSFlag, EachCodeSelectsTheFlagOfItsName) {
    const struct {
        int Code;
        const char* Flag;
    } cases[] = {
        {10, "Win95"},         {15, "WinNT4"}, {20, "Win98"},         {25, "WinMe"},
        {30, "Win2000"},       {35, "WinXP"},  {40, "WinServer2003"}, {45, "WinVista"},
        {50, "WinServer2008"}, {55, "Win7"},   {60, "WinServer2012"}, {65, "Win8"},
    };
    for (const auto& c : cases) {
        int index = OSFlagIndex(c.Code);
        ASSERT_GE(index, 0) << c.Code;
        EXPECT_STREQ(TaskOSFlagNames[index], c.Flag) << c.Code;
        // Only the applicable flag counts: set it alone, then all others.
        int32_t alone[TaskOSFlagCount] = {};
        // Every other flag stays 0, so a 1 can come only from the flag at this index; the second
        // array checks the reverse.
        alone[index] = 1;
        EXPECT_EQ(ApplicableOSFlag(alone, c.Code), 1) << c.Code;
        int32_t others[TaskOSFlagCount];
        for (int32_t& flag : others) flag = 1;
        others[index] = 0;
        EXPECT_EQ(ApplicableOSFlag(others, c.Code), 0) << c.Code;
    }
}

// Flag index 10 belongs to code 65, not to 60, even though 60 comes first in code order, so a 7
// there answers only for Win8.
TEST(OSFlag, Win8AndServer2012AreListedOppositeToTheirCodes) {
    int32_t flags[TaskOSFlagCount] = {};
    flags[10] = 7;  // the data file's tenth key, Win8
    EXPECT_EQ(ApplicableOSFlag(flags, 65), 7);
    EXPECT_EQ(ApplicableOSFlag(flags, 60), 0);
}

TEST(OSFlag, CodesWithoutAFlagCountAsZero) {
    int32_t all[TaskOSFlagCount];
    for (int32_t& flag : all) flag = 1;
    // Codes that are off the step of five, outside 10 to 65, or negative have no index, and no
    // flag is read for them even when every flag is set.
    for (int code : {0, 5, 11, 70, -10}) {
        EXPECT_EQ(OSFlagIndex(code), -1) << code;
        EXPECT_EQ(ApplicableOSFlag(all, code), 0) << code;
    }
    // A value other than 0 or 1 still lets the task run.
    int32_t odd[TaskOSFlagCount] = {};
    // The value is returned as stored and is not folded to 0 or 1, so -3 counts as set.
    odd[OSFlagIndex(35)] = -3;
    EXPECT_NE(ApplicableOSFlag(odd, 35), 0);
}

// Type 0 runs only in the pass equal to its execution time: 0 runs in pass 0, 1 in pass 1, and 2
// or -1 in no pass. Types 1, 2, 6 and 7 run in pass 0 whatever their execution time and never in
// pass 1.
TEST(TaskPass, ProgramsByExecutionTimeOthersInTheFirstPassOnly) {
    const struct {
        int32_t Type;
        int32_t ExecutionTime;
        int Pass;
        bool Runs;
    } cases[] = {
        {0, 0, 0, true},  {0, 0, 1, false},  {0, 1, 0, false}, {0, 1, 1, true},  {0, 2, 0, false},
        {0, 2, 1, false}, {0, -1, 0, false}, {2, 0, 0, true},  {2, 0, 1, false}, {6, 1, 0, true},
        {6, 1, 1, false}, {7, 5, 0, true},   {1, 0, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TaskRunsInPass(c.Type, c.ExecutionTime, c.Pass), c.Runs)
            << "type " << c.Type << ", execution time " << c.ExecutionTime << ", pass " << c.Pass;
    }
}

// Codes 10 and 20 take windir plus its system folder and code 25 takes the CSIDL system folder.
// The other codes from 15 to 65 take the system directory, and codes with no OS take none.
TEST(Regsvr, FolderSourceByOSCode) {
    const struct {
        int Code;
        RegsvrFolderSource Source;
    } cases[] = {
        {10, RegsvrFolderWindirSystem},
        {20, RegsvrFolderWindirSystem},
        {25, RegsvrFolderCsidlSystem},
        {15, RegsvrFolderSystemDirectory},
        {30, RegsvrFolderSystemDirectory},
        {35, RegsvrFolderSystemDirectory},
        {40, RegsvrFolderSystemDirectory},
        {45, RegsvrFolderSystemDirectory},
        {50, RegsvrFolderSystemDirectory},
        {55, RegsvrFolderSystemDirectory},
        {60, RegsvrFolderSystemDirectory},
        {65, RegsvrFolderSystemDirectory},
        {0, RegsvrFolderNone},
        {5, RegsvrFolderNone},
        {70, RegsvrFolderNone},
    };
    for (const auto& c : cases) EXPECT_EQ(RegsvrFolderFor(c.Code), c.Source) << c.Code;
}

// Only the windir source reads windir, and an empty or null windir gives an empty folder.
// RegsvrProgramPath adds a backslash only when the folder lacks a final one.
TEST(Regsvr, ProgramPathFromEachFolder) {
    EXPECT_STREQ(
        RegsvrProgramPath(RegsvrFolderFromWindir(RegsvrFolderWindirSystem, "C:\\WINDOWS").c_str())
            .c_str(),
        "C:\\WINDOWS\\system\\regsvr32.exe");
    // The NT family never takes its folder from the environment.
    EXPECT_STREQ(RegsvrFolderFromWindir(RegsvrFolderSystemDirectory, "C:\\WINNT").c_str(), "");
    // The known-folder path has no final backslash, the CSIDL path has one.
    EXPECT_STREQ(RegsvrProgramPath("C:\\Windows\\system32").c_str(),
                 "C:\\Windows\\system32\\regsvr32.exe");
    EXPECT_STREQ(RegsvrProgramPath("C:\\WINDOWS\\SYSTEM32\\").c_str(),
                 "C:\\WINDOWS\\SYSTEM32\\regsvr32.exe");
    // No folder, no program: never "\regsvr32.exe" on the current drive.
    EXPECT_STREQ(RegsvrProgramPath("").c_str(), "");
    EXPECT_STREQ(RegsvrFolderFromWindir(RegsvrFolderWindirSystem, "").c_str(), "");
    EXPECT_STREQ(RegsvrFolderFromWindir(RegsvrFolderWindirSystem, nullptr).c_str(), "");
    EXPECT_STREQ(RegsvrFolderFromWindir(RegsvrFolderCsidlSystem, "C:\\WINDOWS").c_str(), "");
}

// Mode 0 unregisters with /u /s, mode 1 registers with /s, and any other mode gives no parameters
// at all; the DLL path is put in quotes.
TEST(Regsvr, ParametersAndCommandLine) {
    EXPECT_STREQ(RegsvrParameters("C:\\App\\ext.dll", 0).c_str(), "/u /s \"C:\\App\\ext.dll\"");
    EXPECT_STREQ(RegsvrParameters("C:\\App\\ext.dll", 1).c_str(), "/s \"C:\\App\\ext.dll\"");
    EXPECT_STREQ(RegsvrParameters("C:\\App\\ext.dll", 2).c_str(), "");
    EXPECT_STREQ(RegsvrParameters("C:\\App\\ext.dll", -1).c_str(), "");
    EXPECT_STREQ(QuotedProgramCommandLine("C:\\Windows\\system32\\regsvr32.exe",
                                          "/u /s \"C:\\Program Files\\A\\x.dll\"")
                     .c_str(),
                 "\"C:\\Windows\\system32\\regsvr32.exe\" /u /s \"C:\\Program Files\\A\\x.dll\"");
}

// The path is quoted and followed by a blank and then the command line; an empty or null command
// line yields an empty result rather than the bare path.
TEST(DirectStart, PathFirstUnlessTheCommandLineIsEmpty) {
    EXPECT_STREQ(DirectStartCommandLine("C:\\Tools\\clean.exe", "/all").c_str(),
                 "\"C:\\Tools\\clean.exe\" /all");
    EXPECT_STREQ(DirectStartCommandLine("C:\\Tools\\clean.exe", "").c_str(), "");
    EXPECT_STREQ(DirectStartCommandLine("C:\\Tools\\clean.exe", nullptr).c_str(), "");
    // A command line of one blank is not empty.
    EXPECT_STREQ(DirectStartCommandLine("a.exe", " ").c_str(), "\"a.exe\"  ");
}

}  // namespace
