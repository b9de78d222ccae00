// Round trips between a client and the product's server loop in another
// process: 1,000 "reg_keyexists" calls, each timed. Prints the median and the
// 99th percentile; never fails on time.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "IPCCommunication.h"
#include "Uninstaller.Idle.h"
#include "Uninstaller.IpcClient.h"
#include "Uninstaller.State.h"

int main(int, char** argv) {
    std::string self = argv[0];
    std::string folder = self.substr(0, self.find_last_of("\\/") + 1);
    std::string tag = std::to_string(GetCurrentProcessId());
    std::string command = "Local\\KwBenchCommand" + tag, result = "Local\\KwBenchResult" + tag;
    std::string line = "\"" + folder + "ipc_peer.exe\" serve " + command + " " + result;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION server = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &server)) return 1;
    IpcChannels.CommandName = command.c_str();
    IpcChannels.ResultName = result.c_str();
    for (int i = 0; i < 1000 && !(IpcChannels.CommandMutex && IpcChannels.ResultMutex && SharedMemoryExists(result.c_str())); i++) {
        Sleep(10);
        if (!IpcChannels.CommandMutex) IpcChannels.CommandMutex = OpenSharedMutex((command + "_M").c_str());
        if (!IpcChannels.ResultMutex) IpcChannels.ResultMutex = OpenSharedMutex((result + "_M").c_str());
    }
    if (IpcInitSession(WaitIdle) != 1) return 2;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> ms;
    for (int i = 0; i < 1000; i++) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        IpcKeyExists(-2147483647LL, "Software", WaitIdle);
        QueryPerformanceCounter(&b);
        ms.push_back(1000.0 * double(b.QuadPart - a.QuadPart) / double(frequency.QuadPart));
    }
    IpcQuitServers(WaitIdle);
    WaitForSingleObject(server.hProcess, 10000);
    std::sort(ms.begin(), ms.end());
    printf("IPC benchmark: 1,000 reg_keyexists round trips with the server loop in another process\n");
    printf("  median %.2f ms (goal 2), 99th percentile %.2f ms (goal 5), fastest %.2f ms, slowest %.2f ms\n",
           ms[500], ms[990], ms[0], ms[999]);
    return 0;
}
