// The driver of the temporary copy, end to end: every refusal a user can
// meet, the confirmation answered both ways, and the copy deleting itself
// afterwards, from temporary folders and product folders of awkward names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "E2EHarness.h"

using namespace e2e;

namespace {

// Builds uninstall.dat as ToolLocalization()'s text, then the config group with ProgramName=Tool,
// the config lines and any extra groups. The default CanBeUninstalledByOthers=1 is what the
// owner-check case replaces with UserThatInstalled=Root to get its refusal.
std::string DataFile(const std::string& config = "CanBeUninstalledByOthers=1\r\n",
                     const std::string& groups = "") {
    return ToolLocalization() + "[UninstallerConfig]\r\nProgramName=Tool\r\n" + config + groups;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Every process ended with 0, and within 10 seconds the batch file has
// deleted the copy and itself.
void ExpectCleanEnd(const RunOutcome& run, const std::string& where = "") {
    EXPECT_FALSE(run.TimedOut) << where << run.Describe();
    // Asserted rather than expected: with no exit codes the loop below would pass without checking
    // anything.
    ASSERT_FALSE(run.ExitCodes.empty()) << where << run.Describe();
    for (DWORD code : run.ExitCodes) EXPECT_EQ(code, 0u) << where << run.Describe();
    std::vector<std::string> left = TemporaryCopiesLeftBySelfDeletion();
    std::string names;
    // The leftover names are joined only so that a failure message lists them.
    for (const std::string& n : left) names += n + " ";
    EXPECT_TRUE(left.empty()) << where << "left in the temporary folder: " << names;
}

// Declining the confirmation ends the run after its one box, so the copy and its batch file still
// have to clean up.
int AnswerNo(const SeenBox&) { return IDNO; }

// SetUp and TearDown both clear the _Uninstall_ copies and the product folder, so a test never
// finds another test's leftovers.
class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        CleanTemporaryCopies();
        MakeFreshFolder(product_);
    }
    void TearDown() override {
        CleanTemporaryCopies();
        RemoveTree(product_);
    }
    // Lays out the product and uninstalls it as a user would.
    RunOutcome Uninstall(const std::string& data, unsigned trailer = 0, Answerer answer = nullptr) {
        // The order matters: the exe with its trailer, then the data file, then the start through
        // the quoted path, since the path contains a space.
        PlaceUninstaller(exe_, trailer);
        WriteFileBytes(data_, data);
        return RunAndWatch(Quoted(exe_), answer);
    }

    // exe_ and data_ are set from product_ in declaration order, so product_ must stay first;
    // reassigning product_ later does not update them, so the folder test sets all three.
    std::string product_ = "C:\\Program Files\\Tool";
    std::string exe_ = product_ + "\\uninstall.exe";
    std::string data_ = product_ + "\\uninstall.dat";
};

void ExpectConfirmation(const SeenBox& box, const RunOutcome& run) {
    EXPECT_EQ(box.Title, "Remove Tool");
    EXPECT_EQ(box.Text, "Remove Tool and all of its parts?");
    EXPECT_EQ(box.Flags, MB_YESNO | MB_ICONQUESTION) << run.Describe();
    EXPECT_EQ(box.Buttons, (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(Driver, ConfirmationAnsweredNoRemovesNothingAndTheCopyDeletesItself) {
    std::string temp = TemporaryFolder();
    // Full paths of the copy and its batch file, which the expected interpreter parameters embed.
    std::string exe = temp + "_Uninstall_0.exe", bat = temp + "_Uninstall_0.bat";
    // Windows XP knows no elevation: the interpreter reads the batch file.
    // Every process under Wine's Windows 7 is elevated: the interpreter gets
    // the batch file's commands on its command line instead.
    const struct {
        const char* Version;
        std::string Parameters;
    } cases[] = {
        {"winxp", "/C \"" + bat + "\""},
        {"win7",
         "/C cd \\ & ping -n 5 -w 1000 127.0.0.1 >NUL & del \"" + exe + "\" & del \"" + bat + "\""},
    };
    for (const auto& c : cases) {
        // The guard lives for one iteration, so each case runs the copy under its own Windows
        // version.
        WineVersionGuard version("_Uninstall_0.exe", c.Version);
        RunOutcome run = Uninstall(DataFile(), 0, AnswerNo);
        ASSERT_EQ(run.Boxes.size(), 1u) << c.Version << "\n" << run.Describe();
        ExpectConfirmation(run.Boxes[0], run);
        ExpectCleanEnd(run, std::string(c.Version) + "\n");
        EXPECT_TRUE(FileExists(exe_));
        // The product's exe and its data file must survive a declined run unchanged.
        EXPECT_EQ(ReadFileBytes(data_), DataFile()) << "only the copy's data file is discarded";
        // The interpreter ran hidden through the shell.
        ASSERT_EQ(run.ShellExecuted.size(), 1u) << run.Describe();
        const ShellCall& shell = run.ShellExecuted[0];
        EXPECT_EQ(shell.Verb, "open");
        EXPECT_NE(shell.File.find("cmd.exe"), std::string::npos) << shell.File;
        EXPECT_EQ(shell.Parameters, c.Parameters) << c.Version;
        // An empty directory and SW_HIDE: the interpreter starts with no visible window.
        EXPECT_EQ(shell.Directory, "");
        EXPECT_EQ(shell.Show, SW_HIDE);
    }
}

TEST_F(Driver, ConfirmationAnsweredYesRunsTheUninstall) {
    // No answerer is passed; the expected second box, the removal message, shows the question was
    // answered Yes.
    RunOutcome run = Uninstall(DataFile());
    ASSERT_EQ(run.Boxes.size(), 2u) << run.Describe();
    ExpectConfirmation(run.Boxes[0], run);
    EXPECT_EQ(run.Boxes[1].Title, "Tool removed");
    EXPECT_EQ(run.Boxes[1].Text, "Tool was removed.");
    EXPECT_EQ(run.Boxes[1].Flags, MB_OK | MB_ICONINFORMATION) << run.Describe();
    ExpectCleanEnd(run);
}

TEST_F(Driver, CopiesDeleteThemselvesFromAwkwardlyNamedFolders) {
    struct FolderCase {
        const char* Temporary;  // empty: the prefix's own
        const char* Product;
    };
    // The first case keeps the prefix's temporary folder and changes only the product folder's
    // name.
    const FolderCase cases[] = {
        {"", "C:\\Program Files\\Codexe Studio"},
        {"C:\\users\\Alexei\\Temp", "C:\\Program Files\\Tool"},
        // A name the interpreter reads only in the OEM code page.
        {"C:\\users\\J\xFCrgen\\Temp", "C:\\Program Files\\Tool"},
        {"C:\\users\\J\xFCrgen\\Temp", "C:\\Program Files\\Codexe Studio"},
    };
    char saved[MAX_PATH * 2] = "";
    // TMP is saved once and restored after each case; a length of 0 means it was unset, so the
    // restore passes nullptr, which removes the variable.
    DWORD savedLength = GetEnvironmentVariableA("TMP", saved, sizeof(saved));
    // Windows XP: the interpreter reads the batch file, in its own code page.
    WineVersionGuard version("_Uninstall_0.exe", "winxp");
    for (const FolderCase& c : cases) {
        std::string where = std::string("temp [") + c.Temporary + "] product [" + c.Product + "]\n";
        // A non-empty Temporary gets a fresh folder and becomes TMP for this case only.
        if (*c.Temporary) {
            MakeFreshFolder(c.Temporary);
            SetEnvironmentVariableA("TMP", c.Temporary);
        }
        product_ = c.Product;
        exe_ = product_ + "\\uninstall.exe";
        data_ = product_ + "\\uninstall.dat";
        MakeFreshFolder(product_);
        RunOutcome run = Uninstall(DataFile(), 0, AnswerNo);
        ASSERT_EQ(run.Boxes.size(), 1u) << where << run.Describe();
        ExpectConfirmation(run.Boxes[0], run);
        ASSERT_FALSE(run.Started.empty()) << where << run.Describe();
        // The relaunch command line quotes the copy's full path in the current temporary folder
        // and adds /StartUninstall; TemporaryFolder() already ends in a backslash.
        EXPECT_EQ(run.Started[0].CommandLine,
                  "\"" + TemporaryFolder() + "_Uninstall_0.exe\" /StartUninstall")
            << where;
        ExpectCleanEnd(run, where);
        RemoveTree(product_);
        // TMP is restored before the folder it named is removed.
        SetEnvironmentVariableA("TMP", savedLength ? saved : nullptr);
        if (*c.Temporary) RemoveTree(c.Temporary);
    }
}

// One row per refusal: Trailer goes to PlaceUninstaller, Data to uninstall.dat, and Flags holds
// the icon that is combined with MB_OK.
struct Refusal {
    const char* Name;
    unsigned Trailer;
    std::string Data;
    const char* Title;
    std::string Text;
    long long Flags;
};

TEST_F(Driver, EveryRefusalIsOneBoxAndTheCopyStillDeletesItself) {
    // Items of types 0 to 3; the expected text lists the mutex, the window and the process, but
    // nothing for Other.
    const std::string closeItems =
        "[CloseItemsUninstaller]\r\nUninstCheckForInstances=1\r\nItems=M,W,P,Other\r\n"
        "[M]\r\nType=0\r\nMutexName=KwTestProductMutex\r\n"
        "[W]\r\nType=1\r\nWindowName= kw test PRODUCT window \r\nMatchExactly=1\r\n"
        "[P]\r\nType=2\r\nProcessName=E2E_TESTS.EXE\r\n"
        "[Other]\r\nType=3\r\n";
    const Refusal cases[] = {
        {"trailer 2", 2, DataFile(), "Error",
         "This uninstaller has been tampered with. Uninstallation cannot continue.", MB_ICONERROR},
        {"trailer -1", 0xFFFFFFFFu, DataFile(), "Error",
         "This uninstaller has been tampered with. Uninstallation cannot continue.", MB_ICONERROR},
        // The comparison respects letter case: Wine's user is "root".
        {"owner check", 0, DataFile("UserThatInstalled=Root\r\n"), "Tool removed",
         "Root installed Tool; root may not remove it.", MB_ICONINFORMATION},
        {"running programs", 0, DataFile("CanBeUninstalledByOthers=1\r\n", closeItems),
         "Tool is running",
         // The data file's values lose their surrounding blanks.
         "Close these first: [mutex KwTestProductMutex][window kw test PRODUCT window]"
         "[process E2E_TESTS.EXE]",
         MB_ICONWARNING},
    };
    // What the product's running programs leave for the check to find.
    HANDLE productMutex = CreateMutexA(nullptr, FALSE, "KwTestProductMutex");
    // The title differs in letter case from the data file's window name, yet the expected text
    // lists the window despite MatchExactly=1.
    HWND productWindow = CreateWindowExA(0, "STATIC", "Kw Test Product Window", WS_POPUP, 0, 0, 10,
                                         10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(productMutex && productWindow);
    for (const Refusal& c : cases) {
        // The fixture cleans only once per test, so each case clears the copies left by the one
        // before.
        CleanTemporaryCopies();
        RunOutcome run = Uninstall(c.Data, c.Trailer);
        ASSERT_EQ(run.Boxes.size(), 1u) << c.Name << "\n" << run.Describe();
        EXPECT_EQ(run.Boxes[0].Title, c.Title) << c.Name;
        EXPECT_EQ(run.Boxes[0].Text, c.Text) << c.Name;
        EXPECT_EQ(run.Boxes[0].Flags, MB_OK | c.Flags) << c.Name << "\n" << run.Describe();
        EXPECT_EQ(run.Boxes[0].Buttons, std::vector<std::string>{"OK"}) << c.Name;
        ExpectCleanEnd(run, std::string(c.Name) + "\n");
        // A refusal leaves the product's data file byte for byte as written.
        EXPECT_EQ(ReadFileBytes(data_), c.Data) << c.Name << ": the product keeps its data file";
    }
    DestroyWindow(productWindow);
    CloseHandle(productMutex);
}

TEST_F(Driver, AnotherInstallationInProgressIsRefused) {
    // The installer (here: this test) holds the single-instance mutex.
    HANDLE installer = CreateMutexA(nullptr, FALSE, "Local\\KestrelwynInstaller");
    ASSERT_TRUE(installer);
    RunOutcome run = Uninstall(DataFile());
    // Closed before any assertion, so an early return on failure does not leave the mutex held.
    CloseHandle(installer);
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    EXPECT_EQ(run.Boxes[0].Title, "Information");
    EXPECT_EQ(run.Boxes[0].Text,
              "Another installation / uninstallation is already in progress. Please finish the "
              "active installation / uninstallation and run this program again.");
    EXPECT_EQ(run.Boxes[0].Flags, MB_OK | MB_ICONINFORMATION) << run.Describe();
    ExpectCleanEnd(run);
}

TEST_F(Driver, ADataFileGoneBeforeTheCopyStartsIsReported) {
    // The copy as the relaunch leaves it, but its data file went meanwhile.
    std::string copy = TemporaryFolder() + "_Uninstall_0.exe";
    PlaceUninstaller(copy, 0);
    RunOutcome run = RunAndWatch(Quoted(copy) + " /StartUninstall");
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    EXPECT_EQ(run.Boxes[0].Title, "Error");
    EXPECT_EQ(run.Boxes[0].Text, "The uninstaller could not read the uninstall .dat file.");
    EXPECT_EQ(run.Boxes[0].Flags, MB_OK | MB_ICONERROR) << run.Describe();
    ExpectCleanEnd(run);
}

TEST_F(Driver, OnWindows98TheInterpreterIsADetachedHiddenProcess) {
    WineVersionGuard version("_Uninstall_0.exe", "win98");
    RunOutcome run = Uninstall(DataFile(), 0, AnswerNo);
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    // Two processes are expected: the copy, then the interpreter, which is started directly and
    // not through the shell.
    ASSERT_EQ(run.Started.size(), 2u) << run.Describe();
    std::string batch = TemporaryFolder() + "_Uninstall_0.bat";
    EXPECT_NE(run.Started[1].CommandLine.find("\" /C \"" + batch + "\""), std::string::npos)
        << run.Describe();
    // An empty current directory, checked like the shell call's empty Directory on the other
    // versions.
    EXPECT_EQ(run.Started[1].CurrentDirectory, "");
    EXPECT_TRUE(run.ShellExecuted.empty()) << run.Describe();
    ExpectCleanEnd(run);
}

}  // namespace
