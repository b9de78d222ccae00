// The server loop and the client calls across two processes: the product's
// own modules on both sides, against the prefix's real registry.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "E2EHarness.h"
#include "IPCCommunication.h"
#include "SpecialFolders.h"
#include "Uninstaller.Idle.h"
#include "Uninstaller.IpcClient.h"
#include "Uninstaller.IpcMessage.h"
#include "Uninstaller.IpcServer.h"
#include "Uninstaller.State.h"
#include "Uninstaller.h"

namespace {

// Tests the product's IPC server loop and client calls over named shared-memory blocks and mutexes
// that the global IpcChannels points at. The server runs in an ipc_peer.exe child or, in the last
// test, in a thread of this process. Peer starts the child under fresh channel names, and Connect
// waits until those channels exist before aiming IpcChannels at them. TearDown closes the mutexes,
// resets IpcChannels and removes the test's registry keys, so no test depends on another's
// leftovers. counter numbers the peers of this process.
int counter = 0;

struct Peer {
    PROCESS_INFORMATION Process = {};
    std::string Command, Result;
    Peer(const char* mode) {
        // Process 1234's second peer gets the tag "1234_2", so channel names never repeat within a
        // run or across concurrent test processes.
        std::string tag = std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
        Command = "Local\\KwIpcCommand" + tag;
        Result = "Local\\KwIpcResult" + tag;
        std::string line =
            "\"" + e2e::HarnessFolder() + "ipc_peer.exe\" " + mode + " " + Command + " " + Result;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        // The command line goes in as a writable buffer, since CreateProcessA may modify it. If
        // the start fails, Process stays zeroed and Connect returns false at once.
        CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &Process);
        CloseHandle(Process.hThread);
    }
    // The serve peer can linger up to 30 s waiting for its last reply to be taken, so it gets 15 s
    // to end on its own before being killed with exit code 9.
    ~Peer() {
        if (WaitForSingleObject(Process.hProcess, 15000) != WAIT_OBJECT_0)
            TerminateProcess(Process.hProcess, 9);
        CloseHandle(Process.hProcess);
    }
    // Becomes the client of the peer's channels once they exist; false when
    // the peer ended without making them. However long its start takes
    // (a busy machine), a living peer is waited for.
    bool Connect() {
        // Polls every 10 ms while the child lives, so a slow start on a busy machine is still
        // waited for.
        while (Process.hProcess && !Ended(0)) {
            IpcChannels.CommandMutex = OpenSharedMutex((Command + "_M").c_str());
            IpcChannels.ResultMutex = OpenSharedMutex((Result + "_M").c_str());
            // The peer makes both memory blocks before its mutexes, so finding both mutexes plus
            // the result block means the channels are complete.
            if (IpcChannels.CommandMutex && IpcChannels.ResultMutex &&
                SharedMemoryExists(Result.c_str())) {
                IpcChannels.CommandName = Command.c_str();
                IpcChannels.ResultName = Result.c_str();
                return true;
            }
            // Handles from a half-finished attempt are closed before retrying, so polling leaks
            // nothing.
            if (IpcChannels.CommandMutex) CloseSharedMutex(IpcChannels.CommandMutex);
            if (IpcChannels.ResultMutex) CloseSharedMutex(IpcChannels.ResultMutex);
            Sleep(10);
        }
        return false;
    }
    // A timeout of 0 only polls; other values block for up to that many milliseconds.
    bool Ended(DWORD ms) { return WaitForSingleObject(Process.hProcess, ms) == WAIT_OBJECT_0; }
};

class Ipc : public ::testing::Test {
protected:
    void SetUp() override {
        LowerCaseBytes = LowerWithSystem;
        OSCode = Win7;
    }
    // Subkeys are deleted before their parent, because RegDeleteKeyA cannot remove a key that
    // still has subkeys.
    void TearDown() override {
        if (IpcChannels.CommandMutex) CloseSharedMutex(IpcChannels.CommandMutex);
        if (IpcChannels.ResultMutex) CloseSharedMutex(IpcChannels.ResultMutex);
        IpcChannels = IpcChannelState{};
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KwIpcTest\\Sub");
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KwIpcTest\\Plain");
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KwIpcTest");
    }
};

TEST_F(Ipc, TheServerRunsEveryCommandAsTheUser) {
    Peer server("serve");
    ASSERT_TRUE(server.Connect());
    HKEY key;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KwIpcTest\\Sub", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    RegSetValueExA(key, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    RegCloseKey(key);
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KwIpcTest\\Plain", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    RegCloseKey(key);

    // The session is opened first, before any other call.
    EXPECT_EQ(IpcInitSession(WaitIdle), 1);
    String name;
    EXPECT_EQ(IpcGetUserName(WaitIdle, &name), 1);
    EXPECT_STREQ(name.c_str(), "root");
    EXPECT_STREQ(IpcGetFolder(0x10 /* DESKTOPDIRECTORY */, WaitIdle).c_str(),
                 GetSpecialFolderPath(0x10).c_str());
    // Both spellings of the user's root.
    EXPECT_EQ(IpcKeyExists(2147483649LL, "Software\\KwIpcTest\\Sub", WaitIdle), 1);
    // 2147483649 is HKEY_CURRENT_USER (0x80000001) as an unsigned value, and -2147483647 is the
    // same 32-bit pattern sign-extended.
    EXPECT_EQ(IpcKeyExists(-2147483647LL, "Software\\KwIpcTest\\None", WaitIdle), 0);
    EXPECT_EQ(IpcValueExists(-2147483647LL, "Software\\KwIpcTest\\Sub", "V", WaitIdle), 1);
    EXPECT_EQ(IpcDeleteValue(-2147483647LL, "Software\\KwIpcTest\\Sub", "V", WaitIdle), 1);
    EXPECT_EQ(IpcValueExists(-2147483647LL, "Software\\KwIpcTest\\Sub", "V", WaitIdle), 0);
    // The server keeps the variable guard, whoever asks: the user's TEMP stays.
    ASSERT_EQ(IpcValueExists(-2147483647LL, "Environment", "TEMP", WaitIdle), 1);
    EXPECT_EQ(IpcDeleteValue(-2147483647LL, "Environment", "TEMP", WaitIdle), 0);
    EXPECT_EQ(IpcValueExists(-2147483647LL, "Environment", "TEMP", WaitIdle), 1);
    EXPECT_EQ(IpcDeleteKey(-2147483647LL, "Software\\KwIpcTest\\Plain", WaitIdle), 1);
    EXPECT_EQ(IpcDeleteKeyWithSubkeys(-2147483647LL, "Software\\KwIpcTest", WaitIdle), 1);
    // An uninstall entry that does not exist reports failure, 0.
    EXPECT_EQ(IpcRemoveUninstallEntry("KwIpcNoSuchEntry", "x", "1", 0, WaitIdle), 0);
    EXPECT_EQ(IpcRemoveFileAssociation(".kwipc", "KwIpc.File", 0, WaitIdle), 1);
    // A program waited for: the reply comes only after it has ended, which
    // its last act shows.
    char temp[MAX_PATH + 1];
    GetTempPathA(sizeof(temp), temp);
    std::string marker = std::string(temp) + "kw_ipc_done.txt";
    DeleteFileA(marker.c_str());
    std::string cmd = "C:\\windows\\system32\\cmd.exe";
    std::string line = "/C ping -n 2 127.0.0.1 >NUL & echo done>\"" + marker + "\"";
    // ping -n 2 delays about a second before the marker is written, so the marker existing right
    // after a reply of 1 proves the reply waited.
    EXPECT_EQ(IpcExecuteProgram(cmd.c_str(), line.c_str(), 0, 1, 1, WaitIdle), 1);
    EXPECT_TRUE(e2e::FileExists(marker)) << "the reply waited for the program";
    DeleteFileA(marker.c_str());
    // A key path that the server's CSV rules would split into two fields is
    // never sent: the other product's key stays.
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KwIpcTest\\Plain", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    RegCloseKey(key);
    // The client refuses to send a path containing quote-comma, so the call yields IpcNoAnswer
    // rather than 0 or 1.
    EXPECT_EQ(IpcKeyExists(-2147483647LL, "Software\\KwIpcTest\",\"Addin", WaitIdle), IpcNoAnswer);
    EXPECT_EQ(IpcDeleteKeyWithSubkeys(-2147483647LL, "Software\\KwIpcTest\",\"Addin", WaitIdle), 0);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KwIpcTest\\Plain", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_FALSE(IpcServerWentSilent()) << "a refused line is the item's failure alone";
    EXPECT_EQ(IpcQuitServers(WaitIdle), 1);
    EXPECT_TRUE(server.Ended(10000)) << "the server leaves its loop on quitservers";
}

TEST_F(Ipc, WordsInCapitalsAreServedUnknownOnesAndNonMessagesGetNoReply) {
    Peer server("serve");
    ASSERT_TRUE(server.Connect());
    // Sends raw lines with explicit IDs, bypassing the typed wrappers, to test how the server
    // treats words it may not know.
    auto send = [](const char* line, int32_t id) { IpcSendCommand(line, id, WaitIdle); };
    String reply;
    send("\"INITSESSION\"", 1);
    EXPECT_TRUE(IpcWaitResult(1, WaitIdle, &reply));
    EXPECT_STREQ(reply.c_str(), "1");
    // No reply to these: the next answer is the one for ID 4.
    send("\"no_such_word\"", 2);
    // The pauses let the server take each command before the next write, which would otherwise
    // overwrite it; ID 3 is never used.
    Sleep(100);
    WriteSharedMemory(server.Command.c_str(), "not a message");
    Sleep(100);
    send("\"GetUserName\"", 4);
    EXPECT_TRUE(IpcWaitResult(4, WaitIdle, &reply));
    EXPECT_STREQ(reply.c_str(), "root");
    send("\"QuitServers\"", 5);
    // Reading this reply empties the result block, which lets the serve peer's wait loop end
    // early.
    IpcWaitResult(5, WaitIdle, &reply);
    EXPECT_TRUE(server.Ended(10000));
}

TEST_F(Ipc, AServerThatNeverHearsInitsessionGivesUp) {
    Peer server("serve");
    ASSERT_TRUE(server.Connect());
    EXPECT_FALSE(server.Ended(2000)) << "it waits for its client";
    EXPECT_TRUE(server.Ended(30000)) << "and ends 10 seconds after it started";
}

TEST_F(Ipc, AClientCallEndsWhenTheServerHasGone) {
    Peer server("vanish");
    ASSERT_TRUE(server.Connect());
    // The server takes the command and ends without answering: no answer,
    // never a "not there".
    EXPECT_EQ(IpcKeyExists(-2147483647LL, "Software", WaitIdle), IpcNoAnswer);
    EXPECT_TRUE(server.Ended(10000));
    EXPECT_TRUE(IpcServerWentSilent());
    // And a call to a server long gone returns at once, naming nobody.
    String name("unchanged");
    // Once the server has gone silent, a call returns 0 without writing to its output, so name
    // keeps its old text.
    EXPECT_EQ(IpcGetUserName(WaitIdle, &name), 0);
    EXPECT_STREQ(name.c_str(), "unchanged");
    EXPECT_EQ(IpcDeleteKey(-2147483647LL, "Software\\KwIpcTest", WaitIdle), 0);
}

// Holds the client process handle that RunIpcServerLoop is given and watches.
struct LoopArgs {
    HANDLE Client;
};

DWORD WINAPI ServeThread(void* p) {
    RunIpcServerLoop(static_cast<LoopArgs*>(p)->Client);
    return 0;
}

TEST_F(Ipc, TheServerLoopEndsWhenItsClientHasGone) {
    // This process serves; the peer says "initsession" and ends without
    // "quitservers", as a client that faulted would.
    std::string tag = std::to_string(GetCurrentProcessId());
    std::string command = "Local\\KwIpcOwnCommand" + tag, result = "Local\\KwIpcOwnResult" + tag;
    // Set to 0 to match what the peer's serving modes do before making channels.
    LateBound.ChannelIsNTFamily = 0;
    ChannelHandle blocks[2] = {CreateSharedMemory(command.c_str(), 32768),
                               CreateSharedMemory(result.c_str(), 32768)};
    IpcChannels.CommandName = command.c_str();
    IpcChannels.ResultName = result.c_str();
    IpcChannels.CommandMutex = CreateSharedMutex((command + "_M").c_str());
    IpcChannels.ResultMutex = CreateSharedMutex((result + "_M").c_str());
    ASSERT_TRUE(blocks[0] && blocks[1] && IpcChannels.CommandMutex && IpcChannels.ResultMutex);
    std::string line =
        "\"" + e2e::HarnessFolder() + "ipc_peer.exe\" hello " + command + " " + result;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION client = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &client));
    CloseHandle(client.hThread);
    LoopArgs args = {client.hProcess};
    // The loop runs on a thread so the main thread can bound it with a 30 s wait.
    HANDLE thread = CreateThread(nullptr, 0, ServeThread, &args, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0)
        << "the loop ended with its client";
    CloseHandle(thread);
    CloseHandle(client.hProcess);
    // The blocks are closed only after the serving thread has ended.
    for (ChannelHandle b : blocks) CloseSharedMemory(b);
}

}  // namespace
