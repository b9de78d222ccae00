// The split run, end to end: the real exe as the elevated client of a test
// server, and a standard user's whole run with the product's own server.
#include <gtest/gtest.h>

#include <algorithm>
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

// The Windows temporary folder, where the clean rooms are made, with a
// trailing backslash.
std::string WindowsTemporaryFolder() {
    char folder[MAX_PATH] = "";
    GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\Temp\\";
}

// The clean rooms that exist now: folders "kwu-..." in that folder.
std::vector<std::string> CleanRooms() {
    std::vector<std::string> rooms;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((WindowsTemporaryFolder() + "kwu-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return rooms;
    do {
        rooms.push_back(WindowsTemporaryFolder() + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return rooms;
}

// The clean rooms left once the self-deletion has had its time.
std::vector<std::string> CleanRoomsLeft() {
    std::vector<std::string> rooms = CleanRooms();
    for (int i = 0; i < 100 && !rooms.empty(); i++) {
        Sleep(100);
        rooms = CleanRooms();
    }
    return rooms;
}

bool StartsWithFolded(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           _strnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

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
    std::string UserNameAnswer = "root";
    std::string OtherAnswer = "1";
    // After this many commands the server goes away without answering
    // (its channels close with it); -1 for never.
    int GoneAfter = -1;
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
        int served = 0;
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
            if (word != "writelog" && GoneAfter >= 0 && ++served > GoneAfter) {
                Close();
                return;
            }
            std::string reply =
                word == "getusername"     ? UserNameAnswer
                : word == "reg_keyexists" ? KeyExistsAnswer
                : word == "getfolder"     ? (GetCsvField(1).Equals("16") ? DesktopAnswer : "")
                : word == "initsession" || word == "quitservers" || word == "writelog"
                    ? "1"
                    : OtherAnswer;
            Answer(id, reply);
            if (word == "quitservers") break;
        }
    }
    static DWORD WINAPI Run(void* self) {
        static_cast<TestServer*>(self)->Serve();
        return 0;
    }
    void Start() { Thread = CreateThread(nullptr, 0, Run, this, 0, nullptr); }
    void Close() {
        for (ChannelHandle& h : Blocks) {
            if (h) CloseSharedMemory(h);
            h = nullptr;
        }
        for (ChannelHandle& h : Mutexes) {
            if (h) CloseSharedMutex(h);
            h = nullptr;
        }
    }
    // The lines the client asked this server to log, and the commands it sent
    // besides.
    std::string Logged() const {
        std::string text;
        for (const auto& r : Received)
            if (r.second.rfind("\"writelog\",\"", 0) == 0) text += r.second;
        return text;
    }
    std::vector<std::string> Commands() const {
        std::vector<std::string> commands;
        for (const auto& r : Received)
            if (r.second.rfind("\"writelog\",\"", 0) != 0) commands.push_back(r.second);
        return commands;
    }
    ~TestServer() {
        Stop = true;
        if (Thread) {
            WaitForSingleObject(Thread, 5000);
            CloseHandle(Thread);
        }
        Close();
    }
};

class SplitRun : public ::testing::Test {
protected:
    void SetUp() override {
        CleanTemporaryCopies();
        for (const std::string& room : CleanRooms()) RemoveTree(room);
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

std::string LimitedUninstaller();

TEST_F(SplitRun, TheClientSendsEveryPerUserStepToTheServerInOrder) {
    TestServer server;
    ASSERT_TRUE(server.Open());
    server.KeyExistsAnswer = "0";  // the server says the user's key is not there
    server.Start();
    // The product's own uninstaller as the product's server has the
    // elevation prompt start it.
    std::string exe = product_ + "\\uninstall.exe";
    std::string bytes = ReadFileBytes(LimitedUninstaller());
    ASSERT_FALSE(bytes.empty()) << LimitedUninstaller();
    WriteFileBytes(exe, bytes + std::string("\x01\x00\x00\x00", 4));
    WriteFileBytes(product_ + "\\uninstall.dat", ProductData(product_));
    RunOutcome run =
        RunAndWatch(Quoted(exe) + " /StartUninstall /IPCServerCommand=" + server.CommandName +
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
    // The client worked from a clean room, copied there by the product's
    // uninstaller with the same command line, and removed it at its end by
    // the system's own interpreter, with no file anyone could change.
    ASSERT_EQ(run.Started.size(), 1u) << run.Describe();
    std::string room = WindowsTemporaryFolder() + "kwu-";
    EXPECT_TRUE(StartsWithFolded(run.Started[0].CommandLine, "\"" + room)) << run.Describe();
    EXPECT_NE(run.Started[0].CommandLine.find("\\_Uninstall_0.exe\" /StartUninstall "
                                              "/IPCServerCommand=" +
                                              server.CommandName +
                                              " /IPCServerResult=" + server.ResultName),
              std::string::npos)
        << run.Describe();
    ASSERT_EQ(run.ShellExecuted.size(), 1u) << run.Describe();
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(
        _stricmp(run.ShellExecuted[0].File.c_str(), (std::string(system) + "\\cmd.exe").c_str()), 0)
        << run.Describe();
    // The folder as the copy names itself: Wine may spell it in lower case.
    std::string commands = run.ShellExecuted[0].Parameters;
    std::string folder = run.Started[0].CurrentDirectory;
    for (std::string* text : {&commands, &folder})
        CharLowerBuffA(&(*text)[0], static_cast<DWORD>(text->size()));
    EXPECT_NE(commands.find("& rd /s /q \"" + folder.substr(0, folder.size() - 1) + "\""),
              std::string::npos)
        << run.Describe();
    EXPECT_EQ(commands.find(".bat"), std::string::npos) << run.Describe();
    // The room was made with an access list for SYSTEM and Administrators
    // alone, cut from what the temporary folder would pass on.
    bool described = false;
    for (const TracedCall& call : run.Traced) {
        // The channels' objects are described through the same call.
        if (call.Function != "advapi32.convertstringsecuritydescriptortosecuritydescriptora" ||
            call.Arguments.empty() || call.Arguments[0].find("FA;;;") == std::string::npos)
            continue;
        described = true;
        ASSERT_FALSE(call.Arguments.empty());
        EXPECT_EQ(call.Arguments[0], "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
    }
    EXPECT_TRUE(described) << run.Describe();
    EXPECT_TRUE(CleanRoomsLeft().empty());
    EXPECT_TRUE(FileExists(exe)) << "the product's own uninstaller is not the run's to delete";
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
    // The product's own uninstaller, as the elevation prompt starts it.
    std::string copy = product_ + "\\uninstall.exe";
    WriteFileBytes(copy, ReadFileBytes(LimitedUninstaller()) + std::string("\x01\x00\x00\x00", 4));
    WriteFileBytes(product_ + "\\uninstall.dat",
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

// An unprivileged program can start the product's uninstaller as the client
// of its own channels. It names the log and answers for the user; the
// elevated client opens no file it names and logs its words as data.
TEST_F(SplitRun, AServerOfTheUsersSideChoosesNoFileAndNoWordsOfTheElevatedClientsLog) {
    const std::string planted = "C:\\windows\\system32\\kwtask.cmd";
    const std::string attack = "x & echo pwned > C:\\attack\\pwned.txt & rem";
    DeleteFileA(planted.c_str());
    TestServer server;
    ASSERT_TRUE(server.Open());
    server.UserNameAnswer = attack;
    server.Start();
    // The product's own uninstaller, as the elevation prompt starts it.
    std::string copy = product_ + "\\uninstall.exe";
    WriteFileBytes(copy, ReadFileBytes(LimitedUninstaller()) + std::string("\x01\x00\x00\x00", 4));
    WriteFileBytes(product_ + "\\uninstall.dat", ProductData(product_));
    RunOutcome run =
        RunAndWatch(Quoted(copy) + " /StartUninstall /IPCServerCommand=" + server.CommandName +
                    " /IPCServerResult=" + server.ResultName +
                    " /VERYSILENT /SUPPRESSMSGBOXES /LOG=" + Quoted(planted));
    server.Stop = true;
    WaitForSingleObject(server.Thread, 5000);

    EXPECT_FALSE(FileExists(planted)) << "the client opened the path its server named";
    EXPECT_FALSE(FileExists("C:\\attack\\pwned.txt"));
    // The lines went to the server, which alone may write them; the name it
    // gave stands quoted, and the owner check refused it.
    std::string logged = server.Logged();
    EXPECT_NE(logged.find("mode: client of a split run"), std::string::npos) << logged;
    EXPECT_NE(
        logged.find("owner check: installed by root (\"" + attack + "\"): refused, another user"),
        std::string::npos)
        << logged;
    EXPECT_TRUE(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine"));
    ASSERT_FALSE(run.ExitCodes.empty()) << run.Describe();
    EXPECT_EQ(run.ExitCodes[0], 1603u) << run.Describe();
    DeleteFileA(planted.c_str());
}

// The server's silence is never an answer: no owner, no "not there", and
// the run fails where the user's part was not done. No folder goes once the
// server is silent: the folder guard may lack the user's folders.
TEST_F(SplitRun, AServerThatStopsAnsweringFailsTheRun) {
    const struct {
        const char* What;
        int GoneAfter;
        const char* OtherAnswer;
        DWORD Code;
        bool MachineKeyRemoved;
        const char* Logged;
    } cases[] = {
        // Gone before it names the user: the owner check refuses.
        {"gone at getusername", 1, "1", 1603, false, ""},
        // Gone in the middle of the run: the machine's part is done, the
        // outcome is still a failure.
        {"gone in the run", 3, "1", 1603, true, ""},
        // Answers that are no numbers: each item is logged as not done.
        {"no numbers", -1, "", 1603, true,
         "not done, the user's process did not answer: \"reg_valueexists\",\"-2147483647\","
         "\"Software\\KwSplitTest\\Values\",\"Setting\""},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        MakeFreshFolder(product_ + "\\cache");
        WriteFileBytes(product_ + "\\cache\\c.dat", "cache");
        TestServer server;
        ASSERT_TRUE(server.Open());
        server.GoneAfter = c.GoneAfter;
        server.OtherAnswer = server.KeyExistsAnswer = c.OtherAnswer;
        server.Start();
        // The product's own uninstaller, as the elevation prompt starts it.
        std::string copy = product_ + "\\uninstall.exe";
        WriteFileBytes(copy,
                       ReadFileBytes(LimitedUninstaller()) + std::string("\x01\x00\x00\x00", 4));
        WriteFileBytes(product_ + "\\uninstall.dat",
                       ProductData(product_) + "[UninstallerTasks]\r\nItems=Cache\r\n" +
                           "[Cache]\r\nType=6\r\nWin2000=1\r\nWinXP=1\r\nWinVista=1\r\nWin7=1\r\n" +
                           "Win8=1\r\nAddress=" + product_ + "\\cache\r\nRecursive=1\r\n");
        RunOutcome run =
            RunAndWatch(Quoted(copy) + " /StartUninstall /IPCServerCommand=" + server.CommandName +
                        " /IPCServerResult=" + server.ResultName +
                        " /VERYSILENT /SUPPRESSMSGBOXES /LOG=\"C:\\kw-unused.log\"");
        server.Stop = true;
        WaitForSingleObject(server.Thread, 5000);
        std::string where = std::string(c.What) + "\n" + run.Describe();
        EXPECT_FALSE(run.TimedOut) << where;
        ASSERT_FALSE(run.ExitCodes.empty()) << where;
        EXPECT_EQ(run.ExitCodes[0], c.Code) << where;
        EXPECT_EQ(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine"),
                  !c.MachineKeyRemoved)
            << where;
        EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, "Software\\KwSplitTest\\User")) << where;
        EXPECT_TRUE(FileExists(product_ + "\\cache\\c.dat")) << where;
        std::string logged = server.Logged();
        EXPECT_NE(logged.find(c.Logged), std::string::npos) << where << logged;
        if (*c.Logged) {
            EXPECT_NE(logged.find("delete registry key HKCU\\Software\\KwSplitTest\\User: failed"),
                      std::string::npos)
                << logged;
            EXPECT_NE(logged.find("the user's process stopped answering: the user's part"),
                      std::string::npos)
                << logged;
            EXPECT_NE(logged.find("delete folder with its contents " + product_ +
                                  "\\cache: refused, the user's process stopped answering"),
                      std::string::npos)
                << logged;
        }
        EXPECT_FALSE(FileExists("C:\\kw-unused.log")) << where;
    }
}

// A browser never runs elevated: the client sends the page to the user's
// process even where the product did not ask for the user.
TEST_F(SplitRun, AWebPageGoesToTheUsersProcessWhateverRunForUserSays) {
    TestServer server;
    ASSERT_TRUE(server.Open());
    server.Start();
    // The product's own uninstaller, as the elevation prompt starts it.
    std::string copy = product_ + "\\uninstall.exe";
    WriteFileBytes(copy, ReadFileBytes(LimitedUninstaller()) + std::string("\x01\x00\x00\x00", 4));
    std::string data = ProductData(product_);
    data.insert(data.find("[CreatedFiles]"),
                "[UninstallerTasks]\r\nItems=Page\r\n[Page]\r\nType=7\r\n"
                "Win95=1\r\nWinNT4=1\r\nWin98=1\r\nWinMe=1\r\nWin2000=1\r\nWinXP=1\r\n"
                "WinServer2003=1\r\nWinVista=1\r\nWinServer2008=1\r\nWin7=1\r\nWin8=1\r\n"
                "WinServer2012=1\r\nAddress=www.kwtest.example/bye\r\nRunForUser=0\r\n");
    WriteFileBytes(product_ + "\\uninstall.dat", data);
    RunOutcome run =
        RunAndWatch(Quoted(copy) + " /StartUninstall /IPCServerCommand=" + server.CommandName +
                    " /IPCServerResult=" + server.ResultName);
    server.Stop = true;
    WaitForSingleObject(server.Thread, 5000);
    std::vector<std::string> commands = server.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(),
                        "\"launchdefaultbrowser\",\"www.kwtest.example/bye\""),
              commands.end())
        << run.Describe();
    // Nothing of the page started in the elevated process itself.
    for (const TracedCall& call : run.Traced) {
        bool browserStart = (call.Function == "kernel32.createprocessa" ||
                             call.Function == "shell32.shellexecutea") &&
                            call.Arguments.size() >= 2 &&
                            (call.Arguments[1].find("kwtest.example") != std::string::npos ||
                             (call.Arguments.size() >= 3 &&
                              call.Arguments[2].find("kwtest.example") != std::string::npos));
        EXPECT_FALSE(browserStart) << call.Function;
    }
    ASSERT_FALSE(run.ExitCodes.empty()) << run.Describe();
    EXPECT_EQ(run.ExitCodes[0], 0u) << run.Describe();
}

std::string LimitedUninstaller() {
    return UninstallerTestBuild("KW_UNINSTALL_LIMITED_EXE", "uninstall_limited.exe");
}

std::string DeclinedUninstaller() {
    return UninstallerTestBuild("KW_UNINSTALL_DECLINED_EXE", "uninstall_declined.exe");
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

TEST_F(SplitRun, ASignedUninstallerStampedForAdministratorsSplitsAStandardUsersRun) {
    // Stamped 1, then signed: the trailer read before the certificate table
    // asks for administrative rights, which the standard user lacks.
    std::string bytes = ReadFileBytes(SignedCopy("limited1.exe"));
    ASSERT_FALSE(bytes.empty()) << "made by the signing fixture: " << SignedCopy("");
    std::string exe = product_ + "\\uninstall.exe";
    WriteFileBytes(exe, bytes);
    WriteFileBytes(product_ + "\\uninstall.dat", ProductData(product_));
    RunOutcome run = RunAndWatch(Quoted(exe), nullptr, 60000);
    ASSERT_EQ(run.Boxes.size(), 2u) << run.Describe();
    EXPECT_EQ(run.Boxes[1].Text, "Tool was removed.");
    // The first process, the server copy and the elevated client.
    EXPECT_GE(run.ExitCodes.size(), 3u) << run.Describe();
    EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, "Software\\KwSplitTest\\User"));
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine"));
    ExpectCleanEnd(run);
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

// A recorded key that holds a quote before a comma would reach the user's
// process as two fields and name its parent there, another product's keys
// with it: it is never sent, fails, and says so in the log.
TEST_F(SplitRun, AUsersKeyWithAQuoteBeforeACommaIsNeverSentAndFails) {
    std::string exe = product_ + "\\uninstall.exe";
    std::string bytes = ReadFileBytes(LimitedUninstaller()) + std::string("\x01\x00\x00\x00", 4);
    std::string log = TemporaryFolder() + "kw split quote.log";
    DeleteFileA(log.c_str());
    WriteFileBytes(exe, bytes);
    MakeKey(HKEY_CURRENT_USER, "Software\\KwVendor\\Shared\\Addin");
    MakeKey(HKEY_CURRENT_USER, "Software\\KwVendor\\Shared\\OtherProduct");
    std::string data = ProductData(product_);
    data.insert(data.find("[CreatedFiles]"),
                "[UninstallerTasks]\r\nItems=Q\r\n[Q]\r\nType=1\r\nBaseKey=0\r\n"
                "Key=Software\\KwVendor\\Shared\",\"Addin\r\nForceRemove=1\r\n");
    WriteFileBytes(product_ + "\\uninstall.dat", data);
    RunOutcome run = RunAndWatch(Quoted(exe) + " /VERYSILENT /SUPPRESSMSGBOXES /LOG=" + Quoted(log),
                                 nullptr, 60000);
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, "Software\\KwVendor\\Shared\\Addin"));
    EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, "Software\\KwVendor\\Shared\\OtherProduct"));
    // The rest of the user's part went through.
    EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, "Software\\KwSplitTest\\User"));
    std::string text = ReadFileBytes(log);
    EXPECT_NE(text.find("not done, a quote before a comma would change it on its way to the "
                        "user's process: \"reg_keyexists\",\"-2147483647\",\"Software\\KwVendor\\"
                        "Shared\",\"Addin\""),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find("delete registry key with subkeys HKCU\\Software\\KwVendor\\Shared\",\"Addin: "
                  "failed"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("reg_deletekeywithallsub\",\"-2147483647\",\"Software\\KwVendor"),
              std::string::npos)
        << text;
    DeleteTree(HKEY_CURRENT_USER, "Software\\KwVendor");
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

// A per-user command longer than a channel's block (one long key path is
// enough) cannot be sent: the client's call gives 0, as for a command the
// server never got, instead of waiting for ever for its reply, and the run
// goes on to its normal end.
TEST_F(SplitRun, ACommandLongerThanTheChannelIsNotSentAndTheRunEnds) {
    std::string exe = product_ + "\\uninstall.exe";
    WriteFileBytes(exe, ReadFileBytes(LimitedUninstaller()) + std::string("\x01\x00\x00\x00", 4));
    std::string data = ProductData(product_);
    data.replace(data.find("Items=U,M,V"), 11, "Items=L,U,M,V");
    data += "[L]\r\nType=0\r\nBaseKey=0\r\nKeyPath=Software\\KwSplitTest\\" +
            std::string(40 * 1024, 'k') + "\r\n";
    WriteFileBytes(product_ + "\\uninstall.dat", data);
    RunOutcome run = RunAndWatch(Quoted(exe) + " /VERYSILENT /SUPPRESSMSGBOXES", nullptr, 60000);
    EXPECT_TRUE(run.Boxes.empty()) << run.Describe();
    ASSERT_GE(run.ExitCodes.size(), 3u) << run.Describe();
    EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, "Software\\KwSplitTest\\User"));
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine"));
    EXPECT_FALSE(FileExists(product_ + "\\tool.txt"));
    ExpectCleanEnd(run);
}

// A client whose start takes longer than the server's 10 s for the first
// command (a scan of the new copy, say) is waited for while its process
// lives: the server has its handle. The test build makes the client's
// process at once and lets it run 12 s later.
TEST_F(SplitRun, TheServerWaitsForASlowClientWhileItsProcessLives) {
    std::string exe = product_ + "\\uninstall.exe";
    std::string bytes = ReadFileBytes(
        UninstallerTestBuild("KW_UNINSTALL_SLOW_CLIENT_EXE", "uninstall_slow_client.exe"));
    ASSERT_FALSE(bytes.empty());
    WriteFileBytes(exe, bytes + std::string("\x01\x00\x00\x00", 4));
    WriteFileBytes(product_ + "\\uninstall.dat", ProductData(product_));
    RunOutcome run = RunAndWatch(Quoted(exe) + " /VERYSILENT /SUPPRESSMSGBOXES", nullptr, 60000);
    EXPECT_TRUE(run.Boxes.empty()) << run.Describe();
    ASSERT_GE(run.ExitCodes.size(), 3u) << run.Describe();
    EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, "Software\\KwSplitTest\\User"));
    EXPECT_FALSE(FileExists(product_ + "\\tool.txt"));
    ExpectCleanEnd(run);
}

std::string WritableUninstaller() {
    return UninstallerTestBuild("KW_UNINSTALL_WRITABLE_EXE", "uninstall_writable.exe");
}

std::string WithTrailer(const std::string& build, char trailer) {
    std::string bytes = ReadFileBytes(build);
    return bytes.empty() ? bytes : bytes + std::string(1, trailer) + std::string(3, '\0');
}

const char TamperedText[] =
    "This uninstaller has been tampered with. Uninstallation cannot continue.";

// An elevated client acts only on a program and data file that only
// administrators can change. The shipped exe reads the access list itself:
// the user's own temporary folder fails it, under Wine as on Windows; the
// test build answers as for a product installed where users can write.
TEST_F(SplitRun, AClientWhoseFilesUsersCanChangeActsOnNothing) {
    TestServer server;
    ASSERT_TRUE(server.Open());
    server.Start();
    const struct {
        const char* Name;
        std::string Folder;
        std::string Build;
    } cases[] = {
        {"the shipped exe in the user's temporary folder", TemporaryFolder(),
         UninstallerUnderTest()},
        {"a product folder that users can change", product_ + "\\", WritableUninstaller()},
    };
    for (const auto& c : cases) {
        std::string exe = c.Folder + "_Uninstall_0.exe", data = c.Folder + "_Uninstall_0.dat";
        std::string bytes = WithTrailer(c.Build, 1);
        ASSERT_FALSE(bytes.empty()) << c.Build;
        WriteFileBytes(exe, bytes);
        WriteFileBytes(data, ProductData(product_));
        RunOutcome run =
            RunAndWatch(Quoted(exe) + " /StartUninstall /IPCServerCommand=" + server.CommandName +
                        " /IPCServerResult=" + server.ResultName);
        ASSERT_EQ(run.Boxes.size(), 1u) << c.Name << "\n" << run.Describe();
        EXPECT_EQ(run.Boxes[0].Title, "Error") << c.Name;
        EXPECT_EQ(run.Boxes[0].Text, TamperedText) << c.Name;
        EXPECT_TRUE(run.Started.empty()) << c.Name << "\n" << run.Describe();
        EXPECT_TRUE(run.ShellExecuted.empty()) << c.Name << "\n" << run.Describe();
        EXPECT_TRUE(server.Received.empty()) << c.Name;
        EXPECT_TRUE(FileExists(product_ + "\\tool.txt")) << c.Name;
        EXPECT_TRUE(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine")) << c.Name;
        // Nothing of the refused place is deleted either.
        EXPECT_TRUE(FileExists(exe) && FileExists(data)) << c.Name;
        EXPECT_TRUE(CleanRooms().empty()) << c.Name;
        DeleteFileA(exe.c_str());
        DeleteFileA(data.c_str());
    }
}

// The same refusal in a whole silent run, made by the server before the
// elevation prompt: the distribution tool learns it from the first process's
// exit code, the log says why.
TEST_F(SplitRun, ASilentRunOfAProductThatUsersCanChangeEndsWith1603) {
    std::string exe = product_ + "\\uninstall.exe";
    std::string log = TemporaryFolder() + "kw writable.log";
    DeleteFileA(log.c_str());
    WriteFileBytes(exe, WithTrailer(WritableUninstaller(), 1));
    WriteFileBytes(product_ + "\\uninstall.dat", ProductData(product_));
    RunOutcome run = RunAndWatch(Quoted(exe) + " /VERYSILENT /SUPPRESSMSGBOXES /LOG=" + Quoted(log),
                                 nullptr, 60000);
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    EXPECT_TRUE(run.Boxes.empty()) << run.Describe();
    ASSERT_GE(run.ExitCodes.size(), 2u) << run.Describe();
    EXPECT_EQ(run.ExitCodes[0], 1603u) << run.Describe();
    EXPECT_TRUE(FileExists(product_ + "\\tool.txt"));
    EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, "Software\\KwSplitTest\\User"));
    EXPECT_TRUE(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine"));
    EXPECT_TRUE(FileExists(exe) && FileExists(product_ + "\\uninstall.dat"));
    std::string text = ReadFileBytes(log);
    EXPECT_NE(text.find("refused: users can change " + exe + ", its data file or its folder"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string("message box not shown (suppressed): Error: ") + TamperedText),
              std::string::npos)
        << text;
    // The server checks before it asks for consent: no administrator is
    // asked to elevate a program that would refuse.
    EXPECT_EQ(text.find("the elevated client started"), std::string::npos) << text;
    EXPECT_TRUE(CleanRooms().empty());
    for (int i = 0; i < 100 && !TemporaryCopies().empty(); i++) Sleep(100);
    EXPECT_TRUE(TemporaryCopies().empty());
    DeleteFileA(log.c_str());
}

// The data file beside the server's copy is the user's: replaced after the
// copy was made and before the elevated start, it changes nothing. The
// elevated side reads the product's own, from the product's folder.
TEST_F(SplitRun, ADataFileSwappedBesideTheServersCopyChangesNothing) {
    std::string exe = product_ + "\\uninstall.exe";
    WriteFileBytes(exe, WithTrailer(LimitedUninstaller(), 1));
    WriteFileBytes(product_ + "\\uninstall.dat", ProductData(product_));
    const std::string victim = "C:\\KwSwapVictim";
    MakeFreshFolder(victim);
    WriteFileBytes(victim + "\\tool.txt", "keep");
    std::string swapped = ProductData(victim);
    swapped.replace(swapped.find("Remove Tool?"), 12, "Remove Evil?");
    // The server's copy as the first process made it, its data file swapped.
    std::string copy = TemporaryFolder() + "_Uninstall_0.exe";
    WriteFileBytes(copy, WithTrailer(LimitedUninstaller(), 1));
    WriteFileBytes(TemporaryFolder() + "_Uninstall_0.dat", swapped);
    RunOutcome run =
        RunAndWatch(Quoted(copy) + " /StartUninstall /ORIGIN=" + Quoted(exe), nullptr, 60000);
    ASSERT_EQ(run.Boxes.size(), 2u) << run.Describe();
    EXPECT_EQ(run.Boxes[0].Text, "Remove Tool?");
    EXPECT_EQ(run.Boxes[1].Text, "Tool was removed.");
    EXPECT_TRUE(FileExists(victim + "\\tool.txt"));
    EXPECT_FALSE(FileExists(product_ + "\\tool.txt"));
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine"));
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    EXPECT_TRUE(CleanRoomsLeft().empty());
    RemoveTree(victim);
}

// An administrator's elevated run, while User Account Control keeps the
// user's unelevated programs apart, copies itself into a clean room too,
// not into the user's temporary folder.
TEST_F(SplitRun, AnElevatedRunWorksFromACleanRoomWhenUserAccountControlIsOn) {
    HKEY policies;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &policies, nullptr),
              ERROR_SUCCESS);
    DWORD saved = 0, size = sizeof(saved);
    bool hadValue = RegQueryValueExA(policies, "EnableLUA", nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(&saved), &size) == ERROR_SUCCESS;
    DWORD on = 1;
    RegSetValueExA(policies, "EnableLUA", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on),
                   sizeof(on));
    std::string exe = product_ + "\\uninstall.exe";
    PlaceUninstaller(exe, 1);
    WriteFileBytes(product_ + "\\uninstall.dat", ProductData(product_));
    RunOutcome run = RunAndWatch(Quoted(exe), nullptr, 60000);
    if (hadValue) {
        RegSetValueExA(policies, "EnableLUA", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&saved),
                       sizeof(saved));
    } else {
        RegDeleteValueA(policies, "EnableLUA");
    }
    RegCloseKey(policies);
    ASSERT_EQ(run.Boxes.size(), 2u) << run.Describe();
    EXPECT_EQ(run.Boxes[1].Text, "Tool was removed.");
    ASSERT_FALSE(run.Started.empty()) << run.Describe();
    EXPECT_TRUE(
        StartsWithFolded(run.Started[0].CommandLine, "\"" + WindowsTemporaryFolder() + "kwu-"))
        << run.Describe();
    EXPECT_FALSE(FileExists(product_ + "\\tool.txt"));
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, "Software\\KwSplitTest\\Machine"));
    EXPECT_TRUE(TemporaryCopies().empty());
    EXPECT_TRUE(CleanRoomsLeft().empty());
}

// The product's own uninstaller, started by the elevation prompt, waits for
// its copy in the clean room and, where the product lists it, removes itself
// afterwards, but only after a removal: the copy tells it the outcome even
// without a silent switch.
TEST_F(SplitRun, TheProductsUninstallerRemovesItselfOnlyAfterARemoval) {
    std::string exe = product_ + "\\uninstall.exe";
    const struct {
        int Answer;
        bool Removed;
    } cases[] = {{IDYES, true}, {IDNO, false}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        WriteFileBytes(exe, WithTrailer(LimitedUninstaller(), 1));
        std::string data = ProductData(product_);
        data.replace(data.find("\\tool.txt\r\n") + 11, 0, "2=" + exe + "\r\n");
        WriteFileBytes(product_ + "\\uninstall.dat", data);
        int answer = c.Answer;
        RunOutcome run = RunAndWatch(
            Quoted(exe),
            [answer](const SeenBox& box) { return box.Buttons.size() > 1 ? answer : IDOK; }, 60000);
        std::string where = c.Removed ? "answered Yes\n" : "answered No\n";
        ASSERT_FALSE(run.Boxes.empty()) << where << run.Describe();
        EXPECT_EQ(run.Boxes[0].Text, "Remove Tool?") << where;
        EXPECT_EQ(FileExists(product_ + "\\tool.txt"), !c.Removed) << where;
        // The removal waits some seconds for the process to end: as long
        // for the file that must stay.
        for (int i = 0; i < 100 && (FileExists(exe) || !c.Removed); i++) Sleep(100);
        EXPECT_EQ(FileExists(exe), !c.Removed) << where << run.Describe();
        EXPECT_TRUE(CleanRoomsLeft().empty()) << where;
    }
}

}  // namespace
