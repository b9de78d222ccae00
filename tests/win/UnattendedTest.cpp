// Unattended runs as a software-distribution tool starts them: the switches
// on the first process's command line, no box when they are suppressed, and
// the run's outcome as the first process's exit code.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "E2EHarness.h"

using namespace e2e;

namespace {

std::string DataFile(const std::string& config, const std::string& groups = "") {
    return ToolLocalization() + "[UninstallerConfig]\r\nProgramName=Tool\r\n" + config + groups;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The text of the log's last line, after its time and process id.
std::string LastLoggedText(const std::string& log) {
    size_t end = log.size() >= 2 && log.compare(log.size() - 2, 2, "\r\n") == 0 ? log.size() - 2
                                                                                : log.size();
    size_t start = log.rfind("\r\n", end == 0 ? 0 : end - 1);
    std::string line = log.substr(start == std::string::npos ? 0 : start + 2,
                                  end - (start == std::string::npos ? 0 : start + 2));
    size_t text = line.find("] ");
    return text == std::string::npos ? line : line.substr(text + 2);
}

// While it lives, no process of the desktop can create the progress window:
// a hook of every thread refuses it.
class ProgressWindowRefusal {
public:
    ProgressWindowRefusal() {
        library_ = LoadLibraryA((HarnessFolder() + "kw_window_refusal.dll").c_str());
        FARPROC found = library_ ? GetProcAddress(library_, "RefuseProgressWindow") : nullptr;
        HOOKPROC proc = nullptr;
        memcpy(&proc, &found, sizeof(proc));
        if (proc) hook_ = SetWindowsHookExA(WH_CBT, proc, library_, 0);
    }
    ~ProgressWindowRefusal() {
        if (hook_) UnhookWindowsHookEx(hook_);
        if (library_) FreeLibrary(library_);
    }
    ProgressWindowRefusal(const ProgressWindowRefusal&) = delete;
    ProgressWindowRefusal& operator=(const ProgressWindowRefusal&) = delete;
    bool Active() const { return hook_ != nullptr; }

private:
    HMODULE library_ = nullptr;
    HHOOK hook_ = nullptr;
};

class Unattended : public ::testing::Test {
protected:
    void SetUp() override {
        CleanTemporaryCopies();
        MakeFreshFolder(product_);
        DeleteFileA(log_.c_str());
    }
    void TearDown() override {
        CleanTemporaryCopies();
        RemoveTree(product_);
        DeleteFileA(log_.c_str());
    }
    RunOutcome Uninstall(const std::string& data, unsigned trailer, const std::string& switches) {
        PlaceUninstaller(exe_, trailer);
        if (data.empty())
            DeleteFileA(data_.c_str());
        else
            WriteFileBytes(data_, data);
        return RunAndWatch(Quoted(exe_) + " " + switches);
    }

    std::string product_ = "C:\\Program Files\\Tool";
    std::string exe_ = product_ + "\\uninstall.exe";
    std::string data_ = product_ + "\\uninstall.dat";
    std::string log_ = "C:\\kw unattended.log";
};

TEST_F(Unattended, EachRefusalEndsWithItsCodeAndShowsNothingWhenBoxesAreSuppressed) {
    const std::string anyone = "CanBeUninstalledByOthers=1\r\n";
    const std::string closeItems =
        "[CloseItemsUninstaller]\r\nUninstCheckForInstances=1\r\nItems=M\r\n"
        "[M]\r\nType=0\r\nMutexName=KwTestProductMutex\r\n";
    const std::string quiet = "/VERYSILENT /SUPPRESSMSGBOXES /LOG=" + Quoted(log_);
    const struct {
        const char* Name;
        unsigned Trailer;
        std::string Data;  // empty: no data file beside the uninstaller
        std::string Switches;
        size_t Boxes;
        DWORD Code;
        const char* Logged;
    } cases[] = {
        {"tampered", 2, DataFile(anyone), quiet, 0, 1603,
         "refused: This uninstaller has been tampered with."},
        {"data file missing", 0, "", quiet, 0, 1603, "Error reading uninstallation script:"},
        // Wine's user is "root"; the comparison respects letter case.
        {"owner check", 0, DataFile("UserThatInstalled=Root\r\n"), quiet, 0, 1603,
         "owner check: installed by Root (root): refused, another user"},
        {"running programs", 0, DataFile(anyone, closeItems), quiet, 0, 1603,
         "refused: a program of the product is running"},
        {"another installation", 0, DataFile(anyone), quiet, 0, 1618,
         "refused: Another installation / uninstallation is already in progress."},
        // /SILENT alone still shows refusals; the code is the same.
        {"tampered, boxes shown", 2, DataFile(anyone), "/silent /LOG=" + Quoted(log_), 1, 1603,
         "refused: This uninstaller has been tampered with."},
        {"running programs, warning shown", 0, DataFile(anyone, closeItems), "/SILENT", 1, 1603,
         ""},
        // Without a silent switch the boxes are suppressed by nothing and the
        // code stays 0, as it always was.
        {"tampered, not silent", 2, DataFile(anyone), "/SUPPRESSMSGBOXES /LOG=" + Quoted(log_), 1,
         0, "refused: This uninstaller has been tampered with."},
    };
    HANDLE productMutex = CreateMutexA(nullptr, FALSE, "KwTestProductMutex");
    ASSERT_TRUE(productMutex);
    for (const auto& c : cases) {
        CleanTemporaryCopies();
        DeleteFileA(log_.c_str());
        HANDLE installer = nullptr;
        if (std::string(c.Name) == "another installation")
            installer = CreateMutexA(nullptr, FALSE, "Local\\KestrelwynInstaller");
        RunOutcome run = Uninstall(c.Data, c.Trailer, c.Switches);
        if (installer) CloseHandle(installer);
        std::string where = std::string(c.Name) + "\n";
        EXPECT_FALSE(run.TimedOut) << where << run.Describe();
        EXPECT_EQ(run.Boxes.size(), c.Boxes) << where << run.Describe();
        EXPECT_FALSE(run.Progress.Seen) << where << run.Describe();
        ASSERT_FALSE(run.ExitCodes.empty()) << where << run.Describe();
        EXPECT_EQ(run.ExitCodes[0], c.Code) << where << run.Describe();
        std::string log = ReadFileBytes(log_);
        EXPECT_NE(log.find(c.Logged), std::string::npos) << where << log;
        if (c.Code && !log.empty()) {
            EXPECT_NE(log.find("exit code " + std::to_string(c.Code) + "\r\n"), std::string::npos)
                << where << log;
        }
        if (!c.Data.empty()) {
            EXPECT_EQ(ReadFileBytes(data_), c.Data) << where << "nothing was removed";
        }
        // The copy still deletes itself.
        EXPECT_TRUE(TemporaryCopiesLeftBySelfDeletion().empty()) << where;
    }
    CloseHandle(productMutex);
}

TEST_F(Unattended, TheSwitchesFollowTheCopysArgumentAndARelativeLogPathIsMadeFull) {
    // The copy runs in the temporary folder: the log must stay where the
    // administrator asked for it, beside the current folder of the tool.
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof(current), current);
    SetCurrentDirectoryA("C:\\");
    RunOutcome run = Uninstall(DataFile("CanBeUninstalledByOthers=1\r\n"), 0,
                               "/norestart /Unknown /VerySilent \"/LOG=kw unattended.log\"");
    SetCurrentDirectoryA(current);
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    EXPECT_TRUE(run.Boxes.empty()) << run.Describe();
    ASSERT_FALSE(run.Started.empty()) << run.Describe();
    EXPECT_EQ(run.Started[0].CommandLine, "\"" + TemporaryFolder() +
                                              "_Uninstall_0.exe\" /StartUninstall /VERYSILENT "
                                              "/NORESTART /LOG=\"" +
                                              log_ + "\"");
    ASSERT_FALSE(run.ExitCodes.empty());
    EXPECT_EQ(run.ExitCodes[0], 0u) << run.Describe();
    std::string log = ReadFileBytes(log_);
    EXPECT_NE(log.find("uninstall copy started /VERYSILENT /NORESTART"), std::string::npos) << log;
    EXPECT_NE(log.find("the uninstall ended: removed, exit code 0"), std::string::npos) << log;
}

// A window that cannot be made ends the run early, through the same end as
// every other: the copy's data file goes, and the outcome is the copy's last
// line in the log.
TEST_F(Unattended, ARunEndedByAWindowThatCannotBeMadeLogsItsOutcomeLast) {
    // The hook library is built for the test's own width.
    ASSERT_EQ(UninstallerMachine(), 0x8664u) << UninstallerUnderTest();
    ProgressWindowRefusal refusal;
    ASSERT_TRUE(refusal.Active());
    const struct {
        const char* Name;
        std::string Switches;
        size_t Boxes;  // the question and the window's error, or none
        DWORD Code;
        const char* CopysLast;
        const char* Last;  // the first process waits for a silent copy and logs after it
    } cases[] = {
        {"asked", "/LOG=" + Quoted(log_), 2, 0, "this process ends: failed",
         "this process ends: failed"},
        {"silent without boxes", "/SILENT /SUPPRESSMSGBOXES /LOG=" + Quoted(log_), 0, 1603,
         "this process ends: failed, exit code 1603",
         "the uninstall ended: failed, exit code 1603"},
    };
    const std::string data = DataFile("CanBeUninstalledByOthers=1\r\n");
    for (const auto& c : cases) {
        CleanTemporaryCopies();
        DeleteFileA(log_.c_str());
        RunOutcome run = Uninstall(data, 0, c.Switches);
        std::string where = std::string(c.Name) + "\n";
        EXPECT_FALSE(run.TimedOut) << where << run.Describe();
        EXPECT_FALSE(run.Progress.Seen) << where << run.Describe();
        ASSERT_EQ(run.Boxes.size(), c.Boxes) << where << run.Describe();
        if (c.Boxes) {
            EXPECT_EQ(run.Boxes[1].Text, "The window could not be made.") << where;
        }
        ASSERT_FALSE(run.ExitCodes.empty()) << where << run.Describe();
        EXPECT_EQ(run.ExitCodes[0], c.Code) << where << run.Describe();
        std::string log = ReadFileBytes(log_);
        EXPECT_NE(log.find("the progress window could not be created"), std::string::npos)
            << where << log;
        EXPECT_EQ(LastLoggedText(log), c.Last) << where << log;
        size_t copysEnd = log.find(std::string("] ") + c.CopysLast + "\r\n");
        EXPECT_NE(copysEnd, std::string::npos) << where << log;
        EXPECT_EQ(log.find("] uninstalling"), std::string::npos) << where << "no phase ran\n"
                                                                 << log;
        EXPECT_EQ(ReadFileBytes(data_), data) << where << "nothing was removed";
        // The copy and its data file still go.
        EXPECT_TRUE(TemporaryCopiesLeftBySelfDeletion().empty()) << where;
    }
}

// The program tasks of a product whose programs nobody may watch start.
class ProgramTasks : public Unattended {
protected:
    void SetUp() override {
        Unattended::SetUp();
        program_ = product_ + "\\rec.exe";
        ASSERT_TRUE(CopyFileA((HarnessFolder() + "recording_program.exe").c_str(), program_.c_str(),
                              FALSE));
        SetEnvironmentVariableA("KW_RECORD_FILE", record_.c_str());
        DeleteFileA(record_.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableA("KW_RECORD_FILE", nullptr);
        DeleteFileA(record_.c_str());
        Unattended::TearDown();
    }
    // Anyone may remove it; its one task runs `path` in the second pass.
    static std::string WithProgram(const std::string& path, int runMode, int runHidden) {
        return DataFile("CanBeUninstalledByOthers=1\r\n",
                        "[UninstallerTasks]\r\nItems=P\r\n[P]\r\nType=0\r\nWin2000=1\r\nWinXP=1\r\n"
                        "WinServer2003=1\r\nWinVista=1\r\nWinServer2008=1\r\nWin7=1\r\nWin8=1\r\n"
                        "WinServer2012=1\r\nProgramPath=" +
                            path + "\r\nCommandLine=/x\r\nRunMode=" + std::to_string(runMode) +
                            "\r\nExecutionTime=1\r\nRunHidden=" + std::to_string(runHidden) +
                            "\r\nWaitUntilQuit=1\r\nRunForUser=0\r\n");
    }

    std::string program_;
    std::string record_ = "C:\\kw unattended record.txt";
};

// A program started through the shell that is not there: the shell's own
// "not found" box would wait for a user, who is not there in an unattended
// run, and is never the engine's way of reporting a failed item anyway.
TEST_F(ProgramTasks, AMissingProgramShowsNoBoxOfTheSystemsSilentOrNot) {
    const struct {
        const char* Switches;
        std::vector<std::string> Titles;  // the product's own boxes only
    } cases[] = {
        {"/VERYSILENT /SUPPRESSMSGBOXES", {}},
        {"", {"Remove Tool", "Tool removed"}},
    };
    for (const auto& c : cases) {
        CleanTemporaryCopies();
        RunOutcome run = Uninstall(WithProgram(product_ + "\\gone.exe", 1, 1), 0, c.Switches);
        std::string where = std::string("switches: ") + c.Switches + "\n";
        std::vector<std::string> titles;
        for (const SeenBox& box : run.Boxes) titles.push_back(box.Title);
        EXPECT_EQ(titles, c.Titles) << where << run.Describe();
        EXPECT_FALSE(run.TimedOut) << where << run.Describe();
        ASSERT_FALSE(run.ExitCodes.empty()) << where << run.Describe();
        EXPECT_EQ(run.ExitCodes[0], 0u) << where << run.Describe();
        // Every process of the run asks the system for no box of its own
        // (Wine's own libraries may set other modes; they are not counted).
        size_t asked = 0;
        for (const TracedCall& call : run.Traced) {
            if (call.Function == "kernel32.seterrormode" && !call.Arguments.empty() &&
                strtoul(call.Arguments[0].c_str(), nullptr, 16) ==
                    (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX))
                asked++;
        }
        EXPECT_GE(asked, 2u) << where << "the first process and the copy";
        EXPECT_TRUE(TemporaryCopiesLeftBySelfDeletion().empty()) << where;
    }
}

// RunHidden 1 hides a directly started program whatever show state the
// uninstaller itself was given; RunHidden 0 leaves the program its own.
TEST_F(ProgramTasks, ADirectStartWithRunHiddenIsHiddenInEveryRun) {
    const struct {
        const char* Switches;
        int RunHidden;
        const char* Show;  // wShowWindow, then 1 when STARTF_USESHOWWINDOW was set
    } cases[] = {
        {"", 1, "0 1"},
        {"/VERYSILENT /SUPPRESSMSGBOXES", 1, "0 1"},
        // Shown, with the flags as the copy was given them.
        {"", 0, "5 "},
    };
    for (const auto& c : cases) {
        CleanTemporaryCopies();
        DeleteFileA(record_.c_str());
        RunOutcome run = Uninstall(WithProgram(program_, 0, c.RunHidden), 0, c.Switches);
        std::string where = std::string("switches: ") + c.Switches + ", RunHidden " +
                            std::to_string(c.RunHidden) + "\n";
        EXPECT_FALSE(run.TimedOut) << where << run.Describe();
        std::string record = ReadFileBytes(record_);
        ASSERT_FALSE(record.empty()) << where << run.Describe();
        // The third line of the record is the show state.
        size_t first = record.find("\r\n");
        size_t second = record.find("\r\n", first + 2);
        EXPECT_EQ(record.substr(second + 2, strlen(c.Show)), c.Show) << where << record;
    }
}

}  // namespace
