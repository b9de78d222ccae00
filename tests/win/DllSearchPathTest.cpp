// The libraries a run loads by name, end to end, from Wine's relay trace:
// the temporary copy runs where anyone may write, so every process takes
// its own and the current folder out of the library search before it loads
// anything by name, and names the system folder in each load.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "E2EHarness.h"

using namespace e2e;

namespace {

const std::string Product = "C:\\Program Files\\Kw Library Test";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    return text;
}

std::string SystemFolder() {
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, MAX_PATH);
    return folder;
}

bool IsRestriction(const TracedCall& call) {
    // LOAD_LIBRARY_SEARCH_SYSTEM32, or the older call with the empty text.
    if (call.Function == "kernel32.setdefaultdlldirectories")
        return call.Arguments.size() == 1 && call.Arguments[0] == "00000800";
    return call.Function == "kernel32.setdlldirectorya" && call.Arguments.size() == 1 &&
           call.Arguments[0].empty();
}

bool IsLoad(const TracedCall& call) {
    return call.Function == "kernel32.loadlibrarya" || call.Function == "kernel32.loadlibraryexa";
}

// What one process (its one thread) did, in order.
struct ProcessLoads {
    bool Restricted = false;
    std::vector<std::string> LoadedBeforeRestriction;
    std::vector<std::string> Loaded;
};

std::map<std::string, ProcessLoads> LoadsByThread(const RunOutcome& run) {
    std::map<std::string, ProcessLoads> threads;
    for (const TracedCall& call : run.Traced) {
        if (IsRestriction(call)) threads[call.Thread].Restricted = true;
        if (!IsLoad(call) || call.Arguments.empty()) continue;
        ProcessLoads& loads = threads[call.Thread];
        (loads.Restricted ? loads.Loaded : loads.LoadedBeforeRestriction)
            .push_back(call.Arguments[0]);
    }
    return threads;
}

class DllSearchPath : public ::testing::Test {
protected:
    void SetUp() override {
        CleanTemporaryCopies();
        MakeFreshFolder(Product);
    }
    void TearDown() override {
        CleanTemporaryCopies();
        RemoveTree(Product);
    }
};

TEST_F(DllSearchPath, RestrictedBeforeTheFirstLoadAndEveryLoadFromTheSystemFolder) {
    // A program task started through the shell makes the copy load COM's
    // library once more, after start-up.
    std::string shellTask =
        "[UninstallerTasks]\r\nItems=Shell\r\n[Shell]\r\nType=0\r\nWin95=1\r\nWinNT4=1\r\nWin98="
        "1\r\n"
        "WinMe=1\r\nWin2000=1\r\nWinXP=1\r\nWinServer2003=1\r\nWinVista=1\r\nWinServer2008=1\r\n"
        "Win7=1\r\nWin8=1\r\nWinServer2012=1\r\nProgramPath=" +
        SystemFolder() +
        "\\cmd.exe\r\nCommandLine=/c exit 0\r\nRunMode=1\r\nExecutionTime=0\r\nRunHidden=1\r\n"
        "WaitUntilQuit=1\r\nRunForUser=0\r\n";
    PlaceUninstaller(Product + "\\uninstall.exe", 0);
    WriteFileBytes(
        Product + "\\uninstall.dat",
        "[UninstallerConfig]\r\nProgramName=Tool\r\nCanBeUninstalledByOthers=1\r\n" + shellTask);

    // The first start, then the copy: its question answered Yes, its final message OK.
    RunOutcome run = RunAndWatch("\"" + Product + "\\uninstall.exe\"", [](const SeenBox& box) {
        return box.Buttons.size() == 2 ? IDYES : IDOK;
    });
    ASSERT_EQ(run.Boxes.size(), 2u) << run.Describe();
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    for (DWORD code : run.ExitCodes) EXPECT_EQ(code, 0u) << run.Describe();

    std::string system = Lower(SystemFolder()) + "\\";
    int restricted = 0;
    size_t mostComLoads = 0;
    for (const auto& entry : LoadsByThread(run)) {
        const ProcessLoads& loads = entry.second;
        EXPECT_TRUE(loads.LoadedBeforeRestriction.empty())
            << "thread " << entry.first << " loaded " << loads.LoadedBeforeRestriction[0]
            << " before it restricted the search";
        if (!loads.Restricted) continue;
        restricted++;
        size_t comLoads = 0;
        for (const std::string& library : loads.Loaded) {
            std::string lower = Lower(library);
            EXPECT_EQ(lower.compare(0, system.size(), system), 0)
                << "thread " << entry.first << " loaded [" << library << "], not from " << system;
            EXPECT_EQ(lower.find('\\', system.size()), std::string::npos) << library;
            if (lower == system + "ole32.dll") comLoads++;
        }
        mostComLoads = std::max(mostComLoads, comLoads);
    }
    EXPECT_EQ(restricted, 2) << "the first start and the copy each restrict the search";
    // Start-up's two loads and the shell start's.
    EXPECT_GE(mostComLoads, 3u);
}

}  // namespace
