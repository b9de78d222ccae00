// The split run, end to end: the real exe as the elevated client of a test
// server, and a standard user's whole run with the product's own server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CSVParser.h"
#include "E2EHarness.h"
#include "ProductFixture.h"
#include "IPCCommunication.h"
#include "Uninstaller.IpcMessage.h"

using namespace e2e;

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// In the registry view of the uninstaller under test: a 32-bit one sees
// HKLM\Software through Wow6432Node.
bool KeyThere(HKEY root, const std::string& path) { return KeyPresent(root, path); }

// A product with per-user and machine-wide work, anyone may remove it.
std::string ProductData(const std::string& folder) {
    return "[LocalizationUninstall]\r\n1=Done\r\n2=Tool was removed.\r\n3=\r\n4=\r\n5=\r\n6=\r\n"
           "7=Remove\r\n8=Remove Tool?\r\n9=Removing\r\n"
           "[UninstallerConfig]\r\nProgramName=Tool\r\nUserThatInstalled=root\r\n"
           "CanBeUninstalledByOthers=0\r\n"
           "[DoneTasks]\r\nItems=U,M,V\r\n"
           "[U]\r\nType=0\r\nBaseKey=0\r\nKeyPath=Software\\KwSplitTest\\User\r\n"
           "[M]\r\nType=0\r\nBaseKey=1\r\nKeyPath=Software\\KwSplitTest\\Machine\r\n"
           "[V]\r\nType=1\r\nBaseKey=0\r\nKeyPath=Software\\KwSplitTest\\Values\r\nValueName="
           "Setting\r\n"
           "[CreatedFiles]\r\n1=" +
           folder +
           "\\tool.txt\r\n"
           "[CreatedFolders]\r\n1=" +
           folder + "\r\n";
}

// A test server on the product's own channel and message modules: records
// every command with its ID and answers it, in a thread of its own.
struct TestServer {
    std::string CommandName, ResultName;
    ChannelHandle Blocks[2] = {};
    ChannelHandle Mutexes[2] = {};
    std::vector<std::pair<int32_t, std::string>> Received;
    std::string KeyExistsAnswer = "1";
    std::string DesktopAnswer;  // the user's Desktop (CSIDL 16)
    volatile bool Stop = false;
    HANDLE Thread = nullptr;

    bool Open() {
        CommandName = "Local\\KwTestCommand" + std::to_string(GetCurrentProcessId());
        ResultName = "Local\\KwTestResult" + std::to_string(GetCurrentProcessId());
        Blocks[0] = CreateSharedMemory(CommandName.c_str(), 32768);
        Blocks[1] = CreateSharedMemory(ResultName.c_str(), 32768);
        Mutexes[0] = CreateSharedMutex((CommandName + "_M").c_str());
        Mutexes[1] = CreateSharedMutex((ResultName + "_M").c_str());
        return Blocks[0] && Blocks[1] && Mutexes[0] && Mutexes[1];
    }
    void Answer(int32_t id, const std::string& reply) {
        String message = BuildIpcMessage(id, reply.c_str());
        for (;;) {
            if (TryLockMutex(Mutexes[1])) {
                WriteSharedMemory(ResultName.c_str(), message.c_str());
                UnlockMutex(Mutexes[1]);
                return;
            }
            Sleep(1);
        }
    }
    void Serve() {
        while (!Stop) {
            String text;
            if (TryLockMutex(Mutexes[0])) {
                text = ReadSharedMemory(CommandName.c_str());
                if (!text.IsEmpty()) WriteSharedMemory(CommandName.c_str(), "");
                UnlockMutex(Mutexes[0]);
            }
            int32_t id = 0;
            String payload;
            if (text.IsEmpty() || !DecodeIpcMessage(text.c_str(), &id, &payload)) {
                Sleep(1);
                continue;
            }
            Received.push_back({id, payload.c_str()});
            ParseCsvLine(payload.c_str(), ',');
            std::string word = GetCsvField(0).c_str();
            std::string reply = word == "getusername"     ? "root"
                                : word == "reg_keyexists" ? KeyExistsAnswer
                                : word == "getfolder"
                                    ? (GetCsvField(1).Equals("16") ? DesktopAnswer : "")
                                    : "1";
            Answer(id, reply);
            if (word == "quitservers") break;
        }
    }
    static DWORD WINAPI Run(void* self) {
        static_cast<TestServer*>(self)->Serve();
        return 0;
    }
    void Start() { Thread = CreateThread(nullptr, 0, Run, this, 0, nullptr); }
    ~TestServer() {
        Stop = true;
        if (Thread) {
            WaitForSingleObject(Thread, 5000);
            CloseHandle(Thread);
        }
        for (ChannelHandle h : Blocks)
            if (h) CloseSharedMemory(h);
        for (ChannelHandle h : Mutexes)
            if (h) CloseSharedMutex(h);
    }
};

class SplitRun : public ::testing::Test {
protected:
    void SetUp() override {
        CleanTemporaryCopies();
        MakeFreshFolder(product_);
        WriteFileBytes(product_ + "\\tool.txt", "tool");
        MakeKey(HKEY_CURRENT_USER, "Software\\KwSplitTest\\User");
        MakeKey(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine");
        HKEY key;
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KwSplitTest\\Values", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegSetValueExA(key, "Setting", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
        RegCloseKey(key);
    }
    void TearDown() override {
        CleanTemporaryCopies();
        RemoveTree(product_);
        DeleteTree(HKEY_CURRENT_USER, "Software\\KwSplitTest");
        DeleteTree(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest");
    }
    const std::string product_ = "C:\\Program Files\\KwSplit";
};

void ExpectCleanEnd(const RunOutcome& run) {
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    for (DWORD code : run.ExitCodes) EXPECT_EQ(code, 0u) << run.Describe();
    for (int i = 0; i < 100 && !TemporaryCopies().empty(); i++) Sleep(100);
    EXPECT_TRUE(TemporaryCopies().empty());
}

TEST_F(SplitRun, TheClientSendsEveryPerUserStepToTheServerInOrder) {
    TestServer server;
    ASSERT_TRUE(server.Open());
    server.KeyExistsAnswer = "0";  // the server says the user's key is not there
    server.Start();
    // The elevated copy as the product's server would start it.
    std::string copy = TemporaryFolder() + "_Uninstall_0.exe";
    PlaceUninstaller(copy, 1);
    WriteFileBytes(TemporaryFolder() + "_Uninstall_0.dat", ProductData(product_));
    RunOutcome run =
        RunAndWatch(Quoted(copy) + " /StartUninstall /IPCServerCommand=" + server.CommandName +
                    " /IPCServerResult=" + server.ResultName);
    server.Stop = true;
    WaitForSingleObject(server.Thread, 5000);

    ASSERT_EQ(run.Boxes.size(), 2u) << run.Describe();
    EXPECT_EQ(run.Boxes[0].Text, "Remove Tool?");
    EXPECT_EQ(run.Boxes[1].Text, "Tool was removed.");
    std::vector<std::string> expected = {
        "\"initsession\"",
        "\"getusername\"",
        "\"reg_valueexists\",\"-2147483647\",\"Software\\KwSplitTest\\Values\",\"Setting\"",
        "\"reg_deletevalue\",\"-2147483647\",\"Software\\KwSplitTest\\Values\",\"Setting\"",
        "\"reg_keyexists\",\"-2147483647\",\"Software\\KwSplitTest\\User\"",
        "\"quitservers\"",
    };
    // Before the created folder goes, the folder guard asks for the user's
    // shell folders, one "getfolder" each (its own test is below); the other
    // steps come in their order.
    std::vector<std::string> steps;
    size_t folders = 0;
    for (size_t i = 0; i < server.Received.size(); i++) {
        EXPECT_EQ(server.Received[i].first, static_cast<int32_t>(i + 1))
            << "request IDs count from 1";
        const std::string& line = server.Received[i].second;
        if (line.rfind("\"getfolder\",", 0) == 0) {
            EXPECT_EQ(steps.size(), 5u) << "asked after the user's key, before the end: " << line;
            folders++;
        } else {
            steps.push_back(line);
        }
    }
    EXPECT_GT(folders, 0u);
    EXPECT_EQ(steps, expected) << run.Describe();
    // Proof that the user's keys went through the server: it said "not
    // there", so they stay; the machine's key the client removed itself.
    EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, "Software\\KwSplitTest\\User"));
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine"));
    EXPECT_FALSE(FileExists(product_ + "\\tool.txt"));
    // An elevated client starts no interpreter on a file the user can
    // change: its server does that.
    EXPECT_TRUE(run.ShellExecuted.empty()) << run.Describe();
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    for (DWORD code : run.ExitCodes) EXPECT_EQ(code, 0u) << run.Describe();
}

// The elevated client keeps the folders of the user who started the run, as
// that user's process names them: here a Desktop that no profile holds.
TEST_F(SplitRun, TheStartingUsersFoldersComeFromTheServerAndAreKept) {
    const std::string desktop = "C:\\KwSplitUser\\Desktop";
    MakeFreshFolder(desktop);
    WriteFileBytes(desktop + "\\note.txt", "the user's");
    MakeFreshFolder(product_ + "\\cache");
    WriteFileBytes(product_ + "\\cache\\c.dat", "cache");
    TestServer server;
    ASSERT_TRUE(server.Open());
    server.DesktopAnswer = desktop + "\\";
    server.Start();
    const char* flags = "Win2000=1\r\nWinXP=1\r\nWinVista=1\r\nWin7=1\r\nWin8=1\r\n";
    std::string copy = TemporaryFolder() + "_Uninstall_0.exe";
    PlaceUninstaller(copy, 1);
    WriteFileBytes(TemporaryFolder() + "_Uninstall_0.dat",
                   ProductData(product_) + "[UninstallerTasks]\r\nItems=Desktop,Cache\r\n" +
                       "[Desktop]\r\nType=6\r\n" + flags + "Address=" + desktop +
                       "\r\nRecursive=1\r\n[Cache]\r\nType=6\r\n" + flags + "Address=" + product_ +
                       "\\cache\r\nRecursive=1\r\n");
    RunOutcome run =
        RunAndWatch(Quoted(copy) + " /StartUninstall /IPCServerCommand=" + server.CommandName +
                    " /IPCServerResult=" + server.ResultName);
    server.Stop = true;
    WaitForSingleObject(server.Thread, 5000);

    EXPECT_TRUE(FileExists(desktop + "\\note.txt")) << run.Describe();
    EXPECT_FALSE(FileExists(product_ + "\\cache\\c.dat")) << run.Describe();
    bool asked = false;
    for (const auto& received : server.Received)
        asked = asked || received.second == "\"getfolder\",\"16\"";
    EXPECT_TRUE(asked) << "the Desktop was asked of the server";
    RemoveTree("C:\\KwSplitUser");
}

// A test build of the uninstaller: the 32-bit one that the environment
// names, or the x86_64 one beside the harness.
std::string TestBuild(const char* variable, const char* name) {
    const char* configured = getenv(variable);
    if (configured && *configured) {
        std::string path = "Z:";
        for (const char* p = configured; *p; p++) path += (*p == '/') ? '\\' : *p;
        return path;
    }
    return HarnessFolder() + name;
}

std::string LimitedUninstaller() {
    return TestBuild("KW_UNINSTALL_LIMITED_EXE", "uninstall_limited.exe");
}

std::string DeclinedUninstaller() {
    return TestBuild("KW_UNINSTALL_DECLINED_EXE", "uninstall_declined.exe");
}

TEST_F(SplitRun, AStandardUsersRunIsServedByTheCopyItStarted) {
    std::string exe = product_ + "\\uninstall.exe";
    std::string bytes = ReadFileBytes(LimitedUninstaller());
    ASSERT_FALSE(bytes.empty()) << LimitedUninstaller();
    bytes += std::string("\x01\x00\x00\x00", 4);
    WriteFileBytes(exe, bytes);
    WriteFileBytes(product_ + "\\uninstall.dat", ProductData(product_));
    RunOutcome run = RunAndWatch(Quoted(exe), nullptr, 60000);
    ASSERT_EQ(run.Boxes.size(), 2u) << run.Describe();
    EXPECT_EQ(run.Boxes[0].Text, "Remove Tool?");
    EXPECT_EQ(run.Boxes[1].Text, "Tool was removed.");
    // The first process, the server copy and the elevated client.
    EXPECT_GE(run.ExitCodes.size(), 3u) << run.Describe();
    EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, "Software\\KwSplitTest\\User"));
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine"));
    EXPECT_FALSE(FileExists(product_ + "\\tool.txt"));
    ExpectCleanEnd(run);
    // Server and client each ask for the 1 ms tick that their polls sleep
    // by, from the multimedia library of the system folder.
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    std::set<std::string> timerThreads;
    for (const TracedCall& call : run.Traced) {
        if (call.Function == "winmm.timebeginperiod" &&
            call.Arguments == std::vector<std::string>{"00000001"}) {
            timerThreads.insert(call.Thread);
        }
        if (call.Function == "kernel32.loadlibrarya" && !call.Arguments.empty()) {
            EXPECT_EQ(_strnicmp(call.Arguments[0].c_str(), system, strlen(system)), 0)
                << call.Arguments[0];
        }
    }
    EXPECT_EQ(timerThreads.size(), 2u);
}

TEST_F(SplitRun, WindowsNT4AndVistaWithoutUacRefuse) {
    std::string exe = product_ + "\\uninstall.exe";
    std::string bytes = ReadFileBytes(LimitedUninstaller()) + std::string("\x01\x00\x00\x00", 4);
    HKEY policies;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &policies, nullptr);
    DWORD off = 0;
    RegSetValueExA(policies, "EnableLUA", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off),
                   sizeof(off));
    for (const char* version : {"nt40", "vista"}) {
        CleanTemporaryCopies();
        WriteFileBytes(exe, bytes);
        WriteFileBytes(product_ + "\\uninstall.dat", ProductData(product_));
        WineVersionGuard guard("_Uninstall_0.exe", version);
        RunOutcome run = RunAndWatch(Quoted(exe));
        ASSERT_EQ(run.Boxes.size(), 1u) << version << "\n" << run.Describe();
        EXPECT_EQ(run.Boxes[0].Title, "Information");
        EXPECT_EQ(
            run.Boxes[0].Text,
            "This program cannot be uninstalled on your account because it lacks administrative "
            "powers. Please try again under an administrator account.");
        EXPECT_EQ(run.Boxes[0].Flags, MB_OK | MB_ICONINFORMATION) << run.Describe();
        EXPECT_TRUE(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine")) << version;
        ExpectCleanEnd(run);
    }
    RegDeleteValueA(policies, "EnableLUA");
    RegCloseKey(policies);
}

// The outcome travels from the elevated client through the server copy to
// the process the distribution tool started, by exit codes alone: a restart
// the product asks for is known only to the client.
TEST_F(SplitRun, ASilentSplitRunEndsWithTheClientsOutcomeInTheFirstProcess) {
    std::string exe = product_ + "\\uninstall.exe";
    std::string bytes = ReadFileBytes(LimitedUninstaller()) + std::string("\x01\x00\x00\x00", 4);
    std::string log = TemporaryFolder() + "kw split run.log";
    const struct {
        const char* Reboot;
        DWORD Code;
    } cases[] = {{"0", 0}, {"1", 3010}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        DeleteFileA(log.c_str());
        WriteFileBytes(exe, bytes);
        std::string data = ProductData(product_);
        data.insert(data.find("CanBeUninstalledByOthers"),
                    std::string("RebootRequired=") + c.Reboot + "\r\n");
        WriteFileBytes(product_ + "\\uninstall.dat", data);
        RunOutcome run = RunAndWatch(
            Quoted(exe) + " /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /LOG=" + Quoted(log), nullptr,
            60000);
        std::string where = std::string("RebootRequired=") + c.Reboot + "\n";
        EXPECT_FALSE(run.TimedOut) << where << run.Describe();
        EXPECT_TRUE(run.Boxes.empty()) << where << run.Describe();
        EXPECT_FALSE(run.Progress.Seen) << where << run.Describe();
        ASSERT_GE(run.ExitCodes.size(), 3u) << where << run.Describe();
        EXPECT_EQ(run.ExitCodes[0], c.Code) << where << run.Describe();
        EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, "Software\\KwSplitTest\\User")) << where;
        EXPECT_FALSE(FileExists(product_ + "\\tool.txt")) << where;
        // Both sides of the run wrote to the one log: the server what it
        // did as the user, the client the rest.
        std::string text = ReadFileBytes(log);
        EXPECT_NE(text.find("mode: server of a split run"), std::string::npos) << text;
        // The elevated client got the switches after its channel arguments.
        EXPECT_NE(
            text.find("uninstall copy started /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /LOG=\"" +
                      log + "\"; run-mode trailer 1, administrator; mode: client of a split run"),
            std::string::npos)
            << text;
        EXPECT_NE(text.find("for the elevated client: \"reg_deletekey\",\"-2147483647\","
                            "\"Software\\KwSplitTest\\User\": 1"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("the elevated client ended with exit code " + std::to_string(c.Code)),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("the uninstall ended: "), std::string::npos) << text;
    }
    DeleteFileA(log.c_str());
}

// A declined elevation prompt ends the run quietly and removes nothing; only
// a silent run reports it, as 1602 from the first process.
TEST_F(SplitRun, ADeclinedElevationPromptRemovesNothingAndEndsWith1602WhenSilent) {
    std::string exe = product_ + "\\uninstall.exe";
    std::string bytes = ReadFileBytes(DeclinedUninstaller());
    ASSERT_FALSE(bytes.empty()) << DeclinedUninstaller();
    bytes += std::string("\x01\x00\x00\x00", 4);
    std::string log = TemporaryFolder() + "kw declined.log";
    const struct {
        const char* Switches;
        DWORD Code;
    } cases[] = {{"", 0}, {" /VERYSILENT /SUPPRESSMSGBOXES", 1602}, {" /SILENT", 1602}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        DeleteFileA(log.c_str());
        WriteFileBytes(exe, bytes);
        WriteFileBytes(product_ + "\\uninstall.dat", ProductData(product_));
        RunOutcome run =
            RunAndWatch(Quoted(exe) + c.Switches + " /LOG=" + Quoted(log), nullptr, 60000);
        std::string where = std::string("switches:") + c.Switches + "\n";
        EXPECT_FALSE(run.TimedOut) << where << run.Describe();
        EXPECT_TRUE(run.Boxes.empty()) << where << run.Describe();
        EXPECT_FALSE(run.Progress.Seen) << where << run.Describe();
        ASSERT_GE(run.ExitCodes.size(), 2u) << where << run.Describe();
        EXPECT_EQ(run.ExitCodes[0], c.Code) << where << run.Describe();
        EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, "Software\\KwSplitTest\\User")) << where;
        EXPECT_TRUE(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine")) << where;
        EXPECT_TRUE(FileExists(product_ + "\\tool.txt")) << where;
        std::string text = ReadFileBytes(log);
        EXPECT_NE(text.find("the elevation prompt was declined"), std::string::npos)
            << where << text;
        if (c.Code) {
            EXPECT_NE(text.find("exit code 1602\r\n"), std::string::npos) << where << text;
        }
        for (int i = 0; i < 100 && !TemporaryCopies().empty(); i++) Sleep(100);
        EXPECT_TRUE(TemporaryCopies().empty()) << where;
    }
    DeleteFileA(log.c_str());
}

}  // namespace
