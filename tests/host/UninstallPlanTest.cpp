/*
 * These tests check how BuildUninstallPlan orders the uninstaller's steps, why it skips some of
 * them, and where it moves the progress bar. Each test parses uninstall data text and builds a
 * plan for one OS code. It then turns every step into a short string with Describe, so a single
 * comparison checks order, indices, skip reasons and bar positions together. BuildUninstallPlan
 * takes no data argument: it reads what the last parse left behind, so parsing must come first.
 * PlanStepIsForUser and InstalledEntryRemoval are tested in the same terms.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OSCodes.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.Data.h"
#include "Uninstaller.Plan.h"

namespace {

// The parsed data is not returned; BuildUninstallPlan reads it afterwards, which is why PlanOf and
// the per-user test call this before building.
void Parse(const std::string& bytes) { ParseUninstallData(bytes.data(), bytes.size()); }

// One step as "op index[/skip]:bar": the order, the selections and the bar in
// one comparable line.
std::string Describe(const PlanStep& step) {
    // Operation indexes this array directly, so the names must follow the order of the operation
    // values; "cd" is PlanEnterExeFolder.
    static const char* const ops[] = {"undo", "task", "key", "cd", "file", "folder", "after"};
    // Skip also indexes directly; value 0 means the step is not skipped and adds nothing.
    static const char* const skips[] = {"", "/os", "/pass", "/left", "/empty", "/root"};
    std::string s = ops[step.Operation];
    // The move into the executable's folder has no item behind it, so it prints as plain "cd".
    if (step.Operation != PlanEnterExeFolder) s += " " + std::to_string(step.Index);
    s += skips[step.Skip];
    // A negative Bar marks a step that does not move the bar, such as the second-pass "after"
    // steps.
    if (step.Bar >= 0) s += ":" + std::to_string(step.Bar);
    return s;
}

std::vector<std::string> PlanOf(const std::string& data, int osCode) {
    Parse(data);
    UninstallPlan plan;
    BuildUninstallPlan(osCode, &plan);
    std::vector<std::string> steps;
    for (size_t i = 0; i < plan.Steps.Count(); i++) steps.push_back(Describe(plan.Steps[i]));
    return steps;
}

std::string Fixture(const char* name) {
    // Binary mode hands the fixture's bytes to the parser without line-ending translation.
    std::ifstream in(std::string(KW_FIXTURE_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(UninstallPlan, NothingLoadedLeavesOnlyTheMoveToTheExecutablesFolder) {
    // Even with nothing parsed, the plan keeps the folder move, and it carries no bar position.
    EXPECT_EQ(PlanOf("", Win7), (std::vector<std::string>{"cd"}));
}

TEST(UninstallPlan, RealisticProductInTheEnginesOrderByOSCode) {
    // 23 bar steps: 8 recorded actions, 9 tasks, 2 keys (D0 and U1, listed
    // twice), 2 files, 2 folders. U0 has every flag; U2 only WinXP; U3, U5,
    // U6, U7 only Win7; U1 (a key task) and U4, U8 none. U1's key is deeper
    // than D0's, the second folder deeper than the first.
    std::vector<std::string> win7 = {
        "undo 0:4",     "undo 1:9",  "undo 2:13", "undo 3:17",    "undo 4:22",    "undo 5:26",
        "undo 6:30",    "undo 7:35", "task 0:39", "task 1/os:43", "task 2/os:48", "task 3:52",
        "task 4/os:57", "task 5:61", "task 6:65", "task 7:70",    "task 8/os:74", "key 1:78",
        "key 0:83",     "cd",        "file 0:87", "file 1:91",    "folder 1:96",  "folder 0:100",
    };
    // The bar is spread evenly over the 23 bar steps and rounded: 100/23 is about 4.35, so the
    // steps read 4, 9 (8.70), 13 (13.04), 17 (17.39), 22 (21.74) and so on up to 100.
    EXPECT_EQ(PlanOf(Fixture("product_utf8.dat"), Win7), win7);
    std::vector<std::string> xp = win7;
    // Entries 11, 13, 14 and 15 are tasks 3, 5, 6 and 7, which only the Win7 flag allows; a skip
    // leaves their bar positions unchanged.
    for (int i : {11, 13, 14, 15}) xp[i].insert(xp[i].find(':'), "/os");
    // Task 2 has only the WinXP flag, so on XP it loses its skip.
    xp[10] = "task 2:48";
    EXPECT_EQ(PlanOf(Fixture("product_utf8.dat"), WinXP), xp);
    // An unknown system selects no flag: no task runs.
    std::vector<std::string> unknown = PlanOf(Fixture("product_utf8.dat"), WinUnknown);
    // Entries 8 to 16 are the nine tasks.
    for (int i = 8; i <= 16; i++) EXPECT_NE(unknown[i].find("/os"), std::string::npos) << i;
}

// Every flag set to 1 lets a program pass the OS check for any known code.
const char* const AllFlags =
    "Win95=1\nWinNT4=1\nWin98=1\nWinMe=1\nWin2000=1\nWinXP=1\nWinServer2003=1\nWinVista=1\n"
    "WinServer2008=1\nWin7=1\nWin8=1\nWinServer2012=1\n";

std::string Program(const char* name, int executionTime, const char* flags = AllFlags) {
    return std::string("[") + name + "]\nType=0\n" + flags +
           "ProgramPath=C:\\p.exe\nExecutionTime=" + std::to_string(executionTime) + "\n";
}

TEST(UninstallPlan, ProgramsRunInThePassOfTheirExecutionTimeOnly) {
    // With four bar steps the bar moves by 25. ExecutionTime 0 runs at once; time 1 is skipped as
    // "pass" in the first run and comes back as "after"; time 2 never runs. NotHere is allowed
    // only on Win8, so on WinServer2012 the OS check skips it before its time is looked at.
    std::string data = "[UninstallerTasks]\nItems=Now,Later,Never,NotHere\n" + Program("Now", 0) +
                       Program("Later", 1) + Program("Never", 2) +
                       Program("NotHere", 1, "Win8=1\n");
    // The second pass moves no bar and lists only the programs that run.
    EXPECT_EQ(PlanOf(data, WinServer2012),
              (std::vector<std::string>{"task 0:25", "task 1/pass:50", "task 2/pass:75",
                                        "task 3/os:100", "cd", "after 1"}));
    // Windows 10 reports itself as Windows 8: the Win8 flag decides.
    EXPECT_EQ(PlanOf(data, Win8).back(), "after 3");
}

TEST(UninstallPlan, KeysAndFoldersGoDeepestFirstEqualsInListOrder) {
    std::string data =
        "[DoneTasks]\nItems=A,B,C,D\n"
        "[A]\nType=0\nBaseKey=0\nKeyPath=Software\\V\n"
        "[B]\nType=0\nBaseKey=1\nKeyPath=Software\\V\\One\n"
        "[C]\nType=0\nBaseKey=1\nKeyPath=Software\\V\\Two\n"
        "[D]\nType=0\nBaseKey=0\nKeyPath=Software\\V\\Two\\Deep\n"
        "[CreatedFolders]\n1=C:\\App\n2=C:\\App\\Data\\\n3=C:\\App\\Logs\n4=C:\\Other\n";
    // Depth counts the parts of the path, and the base key plays no part. Key D (4 parts) comes
    // first, then B and C (3 each) in list order, then A. For folders, the trailing backslash adds
    // no depth, so Data and Logs tie at 2 ahead of App and Other.
    EXPECT_EQ(PlanOf(data, Win7), (std::vector<std::string>{
                                      "undo 0:8", "undo 1:17", "undo 2:25", "undo 3:33", "key 3:42",
                                      "key 1:50", "key 2:58", "key 0:67", "cd", "folder 1:75",
                                      "folder 2:83", "folder 0:92", "folder 3:100"}));
}

TEST(UninstallPlan, KeysWithoutPathOrRootAndLeftFilesOnlyMoveTheBar) {
    std::string data =
        "[UninstallerTasks]\nItems=Empty,Odd,User\n"
        "[Empty]\nType=1\nBaseKey=1\n"
        "[Odd]\nType=1\nBaseKey=2\nKey=Software\\V\n"
        "[User]\nType=1\nBaseKey=$100000000\nKey=Software\\W\n"
        "[CreatedFiles]\n1=C:\\App\\settings.ini\n2=C:\\App\\tool.exe\n"
        "[LeaveFiles]\n1= c:\\app\\SETTINGS.INI \n";
    // BaseKey is compared as read: $100000000 is neither 0 nor 1. The empty
    // path has depth 0 and comes last.
    EXPECT_EQ(PlanOf(data, Win7),
              (std::vector<std::string>{"task 0/os:12", "task 1/os:25", "task 2/os:38",
                                        "key 1/root:50", "key 2/root:62", "key 0/empty:75", "cd",
                                        "file 0/left:88", "file 1:100"}));
}

TEST(UninstallPlan, PerUserWorkIsTheUsersHiveAssociationsAndRunForUser) {
    std::string data =
        "[DoneTasks]\nItems=UV,MV,UA,AA,Dll,Key\n"
        "[UV]\nType=1\nBaseKey=0\nKeyPath=K\n[MV]\nType=1\nBaseKey=1\nKeyPath=K\n"
        "[UA]\nType=2\nProgramKey=P\nExtension=.e\nForAll=0\n"
        "[AA]\nType=2\nProgramKey=P\nExtension=.e\nForAll=2\n"
        "[Dll]\nType=3\nDLLPath=C:\\x.dll\n[Key]\nType=0\nBaseKey=0\nKeyPath=K\n"
        "[UninstallerTasks]\nItems=Mine,Theirs,Page,MachineKey\n"
        "[Mine]\nType=0\n" +
        std::string(AllFlags) +
        "ProgramPath=p\nRunForUser=1\nExecutionTime=1\n"
        "[Theirs]\nType=0\n" +
        AllFlags +
        "ProgramPath=p\nRunForUser=2\n"
        "[Page]\nType=7\n" +
        AllFlags +
        "Address=x\nRunForUser=0\n"
        "[MachineKey]\nType=1\nBaseKey=1\nKey=K\n";
    // Building by hand keeps the PlanStep values, because PlanStepIsForUser tests each step itself
    // rather than its description.
    Parse(data);
    UninstallPlan plan;
    BuildUninstallPlan(Win7, &plan);
    std::vector<std::string> forUser;
    for (size_t i = 0; i < plan.Steps.Count(); i++)
        if (PlanStepIsForUser(plan.Steps[i])) forUser.push_back(Describe(plan.Steps[i]));
    // A web page goes to the user whatever its RunForUser: a browser never
    // runs elevated.
    EXPECT_EQ(forUser, (std::vector<std::string>{"undo 0:8", "undo 2:25", "task 0/pass:58",
                                                 "task 2:75", "key 0:92", "after 0"}));
}

TEST(UninstallPlan, InstalledEntryByItsTwoSwitches) {
    const struct {
        int32_t Create, ForAll;
        EntryRemoval Removal;
    } cases[] = {
        {1, 0, EntryOfUser}, {1, 1, EntryOfMachine}, {1, 2, EntryKept},
        {0, 1, EntryKept},   {2, 0, EntryKept},      {-1, 1, EntryKept},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstalledEntryRemoval(c.Create, c.ForAll), c.Removal)
            << c.Create << " " << c.ForAll;
}

}  // namespace
