// The other process of the IPC tests. Arguments: a mode and the two channel
// names.
//   serve NAME_C NAME_R    makes the channels and runs the product's server loop
//   vanish NAME_C NAME_R   makes the channels, takes one command, exits unanswered
//   hello NAME_C NAME_R    opens the channels' mutexes, says "initsession", exits
#include <windows.h>

#include <cstring>
#include <string>

#include "IPCCommunication.h"
#include "Uninstaller.Idle.h"
#include "Uninstaller.IpcClient.h"
#include "Uninstaller.IpcServer.h"
#include "Uninstaller.State.h"
#include "Uninstaller.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    LowerCaseBytes = LowerWithSystem;
    OSCode = Win7;
    IpcChannels.CommandName = argv[2];
    IpcChannels.ResultName = argv[3];
    std::string commandMutex = std::string(argv[2]) + "_M",
                resultMutex = std::string(argv[3]) + "_M";
    bool serving = strcmp(argv[1], "hello") != 0;
    if (serving) {
        LateBound.ChannelIsNTFamily = 0;  // plain objects are enough between two test processes
        if (!CreateSharedMemory(argv[2], 32768) || !CreateSharedMemory(argv[3], 32768)) return 3;
        IpcChannels.CommandMutex = CreateSharedMutex(commandMutex.c_str());
        IpcChannels.ResultMutex = CreateSharedMutex(resultMutex.c_str());
    } else {
        IpcChannels.CommandMutex = OpenSharedMutex(commandMutex.c_str());
        IpcChannels.ResultMutex = OpenSharedMutex(resultMutex.c_str());
    }
    if (!IpcChannels.CommandMutex || !IpcChannels.ResultMutex) return 3;
    if (strcmp(argv[1], "serve") == 0) {
        UseMillisecondTimer();  // as the product's server does
        RunIpcServerLoop(nullptr);
        // The product's server keeps its channels after "quitservers" while
        // it waits for the client's exit code, so the client always finds
        // the reply. Closing them at once would lose a reply not yet read.
        // This stand-in has no client process to wait for: it keeps them
        // until the reply has been taken, or for 30 s if nobody takes it.
        for (int waited = 0; waited < 30000; waited += 10) {
            bool taken = false;
            if (TryLockMutex(IpcChannels.ResultMutex)) {
                taken = ReadSharedMemory(argv[3]).IsEmpty();
                UnlockMutex(IpcChannels.ResultMutex);
            }
            if (taken) break;
            Sleep(10);
        }
        return 0;
    }
    if (strcmp(argv[1], "vanish") == 0) {
        for (;;) {
            String text;
            if (TryLockMutex(IpcChannels.CommandMutex)) {
                text = ReadSharedMemory(argv[2]);
                if (!text.IsEmpty()) WriteSharedMemory(argv[2], "");
                UnlockMutex(IpcChannels.CommandMutex);
            }
            if (!text.IsEmpty()) ExitProcess(0);  // gone mid-call, channels with it
            Sleep(1);
        }
    }
    if (strcmp(argv[1], "hello") == 0) {
        IpcInitSession(WaitIdle);
        return 0;
    }
    return 2;
}
