// How soon a distribution tool finds the product folder gone: a silent
// uninstall of a product whose folder holds only the uninstaller and its
// data file, started as the tool starts it; from the moment the first
// process has ended (its exit code is there) to the moment the folder no
// longer exists, which needs the first process's own exe deleted. Ten
// rounds; prints the median and the slowest. Never fails on time; fails
// only when the folder is still there after 20 s or the run fails. The
// folder is where a 32-bit product lives on 64-bit Windows: its name's
// parentheses must not end the interpreter's groups.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "E2EHarness.h"

namespace {

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main() {
    const std::string product = "C:\\Program Files (x86)\\Kw Removal Benchmark";
    const std::string exe = product + "\\uninstall.exe";
    const std::string data =
        "[UninstallerConfig]\r\nProgramName=Tool\r\nCanBeUninstalledByOthers=1\r\n"
        "[CreatedFiles]\r\n1=" +
        exe + "\r\n2=" + product + "\\uninstall.dat\r\n[CreatedFolders]\r\n1=" + product + "\r\n";
    std::vector<double> ms;
    for (int round = 0; round < 10; round++) {
        e2e::CleanTemporaryCopies();
        e2e::MakeFreshFolder(product);
        e2e::PlaceUninstaller(exe, 0);
        e2e::WriteFileBytes(product + "\\uninstall.dat", data);
        std::string line = "\"" + exe + "\" /VERYSILENT /SUPPRESSMSGBOXES";
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            printf("round %d: the uninstaller could not be started\n", round);
            return 1;
        }
        CloseHandle(process.hThread);
        DWORD code = 1;
        bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(process.hProcess, &code);
        LARGE_INTEGER exited, gone;
        QueryPerformanceCounter(&exited);
        CloseHandle(process.hProcess);
        if (!ended || code != 0) {
            printf("round %d: the run did not end with exit code 0 (%lu)\n", round, code);
            return 1;
        }
        do {
            Sleep(1);
            QueryPerformanceCounter(&gone);
        } while (Exists(product) && Milliseconds(exited, gone) < 20000);
        if (Exists(product)) {
            printf("round %d: the product folder is still there after 20 s\n", round);
            e2e::RemoveTree(product);
            return 1;
        }
        ms.push_back(Milliseconds(exited, gone));
    }
    e2e::CleanTemporaryCopies();
    std::sort(ms.begin(), ms.end());
    printf(
        "Removal benchmark: from the first process's exit code to its product folder gone, "
        "10 silent runs\n");
    printf("  median %.0f ms (goal under 1,000), fastest %.0f ms, slowest %.0f ms\n",
           (ms[4] + ms[5]) / 2, ms[0], ms[9]);
    return 0;
}
