// Round trips between a client and the product's server loop in another
// process: 1,000 "reg_keyexists" calls, each timed. Prints the median and the
// 99th percentile, with what bounds them from below: every call sleeps at
// least twice (after its command is written and after its result is taken),
// so the median of two 1 ms sleeps on this system is printed beside them.
// Never fails on time.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "IPCCommunication.h"
#include "Uninstaller.Idle.h"
#include "Uninstaller.IpcClient.h"
#include "Uninstaller.State.h"

namespace {

int Sleeps;

// The product's idle callback, counted.
int CountedWaitIdle() {
    Sleeps++;
    return WaitIdle();
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int main(int, char** argv) {
    std::string self = argv[0];
    std::string folder = self.substr(0, self.find_last_of("\\/") + 1);
    std::string tag = std::to_string(GetCurrentProcessId());
    std::string command = "Local\\KwBenchCommand" + tag, result = "Local\\KwBenchResult" + tag;
    std::string line = "\"" + folder + "ipc_peer.exe\" serve " + command + " " + result;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION server = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &server))
        return 1;
    IpcChannels.CommandName = command.c_str();
    IpcChannels.ResultName = result.c_str();
    for (int i = 0; i < 1000 && !(IpcChannels.CommandMutex && IpcChannels.ResultMutex &&
                                  SharedMemoryExists(result.c_str()));
         i++) {
        Sleep(10);
        if (!IpcChannels.CommandMutex)
            IpcChannels.CommandMutex = OpenSharedMutex((command + "_M").c_str());
        if (!IpcChannels.ResultMutex)
            IpcChannels.ResultMutex = OpenSharedMutex((result + "_M").c_str());
    }
    UseMillisecondTimer();  // as the product's client does
    if (IpcInitSession(WaitIdle) != 1) return 2;
    std::vector<double> ms;
    std::vector<int> sleeps;
    for (int i = 0; i < 1000; i++) {
        LARGE_INTEGER a, b;
        Sleeps = 0;
        QueryPerformanceCounter(&a);
        IpcKeyExists(-2147483647LL, "Software", CountedWaitIdle);
        QueryPerformanceCounter(&b);
        ms.push_back(Milliseconds(a, b));
        sleeps.push_back(Sleeps);
    }
    IpcQuitServers(WaitIdle);
    WaitForSingleObject(server.hProcess, 10000);

    // Pairs of the idle callback's sleeps alone, with nothing else running.
    std::vector<double> floor;
    for (int i = 0; i < 500; i++) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        WaitIdle();
        WaitIdle();
        QueryPerformanceCounter(&b);
        floor.push_back(Milliseconds(a, b));
    }
    std::sort(ms.begin(), ms.end());
    std::sort(sleeps.begin(), sleeps.end());
    std::sort(floor.begin(), floor.end());
    double meanSleeps = 0;
    for (int n : sleeps) meanSleeps += n;
    meanSleeps /= double(sleeps.size());
    printf(
        "IPC benchmark: 1,000 reg_keyexists round trips with the server loop in another process\n");
    printf(
        "  median %.2f ms (goal 2), 99th percentile %.2f ms (goal 5), fastest %.2f ms, slowest "
        "%.2f ms\n",
        ms[500], ms[990], ms[0], ms[999]);
    printf("  1 ms sleeps per round trip: median %d, mean %.2f, 99th percentile %d\n", sleeps[500],
           meanSleeps, sleeps[990]);
    printf("  two 1 ms sleeps alone: median %.2f ms, fastest %.2f ms (the floor of a round trip)\n",
           floor[250], floor[0]);
    return 0;
}
