// The close-items check against real programs: a helper process stands in
// for a running product with a hidden window, a mutex and its file name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "E2EHarness.h"
#include "Localization.h"
#include "Process.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.CloseItems.h"
#include "Uninstaller.DataFile.h"
#include "Uninstaller.State.h"
#include "Uninstaller.h"
#include "Window.h"

// Stands in for ntdll's query in the tests of the native process search,
// which looks it up by name in whatever module LateBound.Ntdll holds.
extern "C" __declspec(dllexport) LONG WINAPI
    ZwQuerySystemInformation(ULONG infoClass, void* buffer, ULONG size, ULONG* returned);

namespace {

// The title has an upper-case E acute; several window cases below find it through a lower-case
// one, so the match must fold letter case by the system's rules and not by ASCII alone.
const char* const HelperTitle = "Kestrelwyn Caf\xC9 Probe 7341";
const char* const HelperClass = "KwCloseItemsProbe";
const char* const HelperMutex = "KwCloseItemsMutex7341";

// The helper program, running until the object goes.
class RunningProduct {
public:
    // The helper gets a 120-second timeout. FindWindowA is then polled every 50 ms for up to 30
    // seconds. A failed start or a window that never appears leaves Window() null, and each test
    // asserts on that before going on.
    RunningProduct() {
        std::string command = "\"" + e2e::HarnessFolder() + "close_items_helper.exe\" \"" +
                              HelperTitle + "\" " + HelperClass + " " + HelperMutex + " 120000";
        // CreateProcessA may write into its command line, so the text is copied into a writable,
        // NUL-terminated buffer and not passed from the std::string.
        std::vector<char> line(command.begin(), command.end());
        line.push_back('\0');
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION started = {};
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &started))
            return;
        CloseHandle(started.hThread);
        process_ = started.hProcess;
        // The helper creates its mutex before its window, so once the window is found, the mutex
        // exists too.
        for (int waited = 0; waited < 30000 && !window_; waited += 50) {
            window_ = FindWindowA(HelperClass, HelperTitle);
            if (!window_) Sleep(50);
        }
    }
    // WM_CLOSE makes the helper destroy its window and leave its message loop. A helper still
    // running after 10 seconds is terminated, so no process outlives the test.
    ~RunningProduct() {
        if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
        if (!process_) return;
        if (WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
        CloseHandle(process_);
    }
    // Two copies would both close the same process handle.
    RunningProduct(const RunningProduct&) = delete;
    RunningProduct& operator=(const RunningProduct&) = delete;
    HWND Window() const { return window_; }

private:
    HANDLE process_ = nullptr;
    HWND window_ = nullptr;
};

// The process-wide state these tests change, put back afterwards.
class CheckState : public ::testing::Test {
protected:
    // Each test starts from the same state: system letter-case folding, kernel32 and ntdll in the
    // late-bound table, and OSCode set to Win7.
    void SetUp() override {
        saved_ = LateBound;
        savedOSCode_ = OSCode;
        LowerCaseBytes = LowerWithSystem;
        LateBound.Kernel32 = LoadLibraryA("kernel32.dll");
        LateBound.Ntdll = LoadLibraryA("Ntdll.dll");
        OSCode = Win7;
    }
    // The table and OSCode go back to their saved values, and the uninstall data is reset, so one
    // test's loaded list does not reach the next.
    void TearDown() override {
        LateBound = saved_;
        OSCode = savedOSCode_;
        // The folding is set to AsciiLowerCaseBytes here and is not restored from a saved value.
        LowerCaseBytes = AsciiLowerCaseBytes;
        ResetUninstallData();
    }

private:
    LateBoundTable saved_ = {};
    int savedOSCode_ = 0;
};

using FindMatchingWindowTest = CheckState;
using IsProcessRunningTest = CheckState;
using CheckCloseItemsTest = CheckState;

// One FindMatchingWindow query. Found says the answer should be the helper's window; otherwise it
// should be null.
struct WindowCase {
    const char* Name;
    const char* Class;
    int Mode;
    bool Found;
};

TEST_F(FindMatchingWindowTest, WholeTitlePartOfTitleAndClassAgainstAHiddenWindow) {
    RunningProduct product;
    ASSERT_TRUE(product.Window()) << "the helper's window did not appear";
    // The helper never shows its window, so every case that finds it shows that hidden windows are
    // searched.
    ASSERT_FALSE(IsWindowVisible(product.Window()));
    // Only the two named modes search: mode 2 and -1 find nothing even with the exact title and
    // class.
    const WindowCase cases[] = {
        {HelperTitle, "", MatchTitleExactly, true},
        // Letter case by the system's rules (E acute), blanks at both ends.
        {"  kestrelwyn caf\xE9 PROBE 7341 ", "", MatchTitleExactly, true},
        {"Kestrelwyn Caf\xC9 Probe", "", MatchTitleExactly, false},
        {"caf\xE9 probe 73", "", MatchTitleContains, true},
        {"Kestrelwyn Caf\xC9 Probe 7341 and more", "", MatchTitleContains, false},
        {HelperTitle, " kwcloseitemsPROBE ", MatchTitleExactly, true},
        {"caf\xE9 probe", "KWCLOSEITEMSPROBE", MatchTitleContains, true},
        // The class is compared whole, also when the title is searched for a part.
        {"caf\xE9 probe", "KwCloseItems", MatchTitleContains, false},
        {HelperTitle, "Button", MatchTitleExactly, false},
        // Never by the class alone, never in another mode.
        {"", HelperClass, MatchTitleExactly, false},
        {"", HelperClass, MatchTitleContains, false},
        {"", "", MatchTitleContains, false},
        {HelperTitle, "", 2, false},
        {HelperTitle, HelperClass, -1, false},
    };
    for (const WindowCase& c : cases) {
        HWND expected = c.Found ? product.Window() : nullptr;
        EXPECT_EQ(FindMatchingWindow(c.Name, c.Class, c.Mode), expected)
            << "'" << c.Name << "' class '" << c.Class << "' mode " << c.Mode;
    }
}

struct ProcessCase {
    const char* Name;
    int Running;
};

// Only the whole file name matches, ignoring letter case and surrounding blanks. A missing
// extension, an added suffix, a cut-off start or an empty name each gives 0.
const ProcessCase ProcessCases[] = {
    {"close_items_helper.exe", 1},   {"  CLOSE_ITEMS_HELPER.EXE ", 1},
    {"Close_Items_Helper.Exe", 1},   {"close_items_helper", 0},
    {"items_helper.exe", 0},         {"close_items_helper.exe.old", 0},
    {"no_such_program_7341.exe", 0}, {"", 0},
};

TEST_F(IsProcessRunningTest, FindsTheHelperByItsFileNameInTheSnapshot) {
    RunningProduct product;
    ASSERT_TRUE(product.Window());
    // The snapshot path must give the same answers for all three versions, so one case list serves
    // them all.
    for (int code : {Win95, Win2000, Win8}) {
        OSCode = code;
        for (const ProcessCase& c : ProcessCases) {
            EXPECT_EQ(IsProcessRunning(c.Name), c.Running) << "'" << c.Name << "' os " << code;
        }
    }
    // Without kernel32 nobody can be asked.
    LateBound.Kernel32 = nullptr;
    EXPECT_EQ(IsProcessRunning("close_items_helper.exe"), 0);
}

TEST_F(IsProcessRunningTest, FindsTheHelperThroughTheNativeQueryOnNT4) {
    RunningProduct product;
    ASSERT_TRUE(product.Window());
    // Clearing Kernel32 and still finding the helper shows the native query is used here; clearing
    // Ntdll as well leaves nothing to ask.
    OSCode = WinNT4;
    for (const ProcessCase& c : ProcessCases) {
        EXPECT_EQ(IsProcessRunning(c.Name), c.Running) << "'" << c.Name << "'";
    }
    // The tool-help functions are not used there, the native query is.
    LateBound.Kernel32 = nullptr;
    EXPECT_EQ(IsProcessRunning("close_items_helper.exe"), 1);
    LateBound.Ntdll = nullptr;
    EXPECT_EQ(IsProcessRunning("close_items_helper.exe"), 0);
}

// What the stand-in query saw and answers.
struct FakeQuery {
    // Sizes holds every buffer size handed to the query, in order. Zeroed stays true only while
    // every byte of every buffer was zero, which checks that the caller clears the buffer before
    // each call.
    std::vector<ULONG> Sizes;
    bool Zeroed = true;
    ULONG FitsFrom = 0;  // 0: the list never fits
    LONG Failure = 0;    // answered instead, when not 0
} Fake;

// Three records as NT 4.0 lays them out: the idle process without a name,
// then two named ones, chained by their offsets, names behind the records.
void FillFakeList(unsigned char* buffer) {
    // The name's text pointer sits at offset 60 in a 32-bit build and 64 in a 64-bit one. Length
    // (56) and maximum (58) count bytes: "OTHER.EXE" has 9 characters, so they are 18 and 20.
    const size_t pointerAt = sizeof(void*) == 8 ? 64 : 60;
    const wchar_t* names[] = {nullptr, L"OTHER.EXE", L" Kw_Fake.EXE"};
    // Names are copied from byte 4096 on, past the three 300-byte records (900 bytes), each
    // NUL-terminated right after the one before.
    wchar_t* text = reinterpret_cast<wchar_t*>(buffer + 4096);
    for (int i = 0; i < 3; i++) {
        unsigned char* record = buffer + i * 300;
        // A record's first four bytes give the offset to the next; the last record's 0 ends the
        // chain.
        ULONG next = i < 2 ? 300 : 0;
        memcpy(record, &next, sizeof(next));
        if (!names[i]) continue;
        USHORT length = static_cast<USHORT>(wcslen(names[i]) * 2);
        USHORT maximum = static_cast<USHORT>(length + 2);
        memcpy(record + 56, &length, sizeof(length));
        memcpy(record + 58, &maximum, sizeof(maximum));
        wcscpy(text, names[i]);
        memcpy(record + pointerAt, &text, sizeof(text));
        text += wcslen(names[i]) + 1;
    }
}

TEST_F(IsProcessRunningTest, NativeQueryDoublesItsBufferUpTo512KB) {
    OSCode = WinNT4;
    LateBound.Ntdll = GetModuleHandleA(nullptr);
    Fake = FakeQuery();
    EXPECT_EQ(IsProcessRunning("kw_fake.exe"), 0) << "a list past 512 KB finds nothing";
    // Starting at 8192 and doubling, the seventh try is 524288 bytes (512 KB). With FitsFrom 0
    // every try fails, and no eighth is made.
    EXPECT_EQ(Fake.Sizes, (std::vector<ULONG>{8192, 16384, 32768, 65536, 131072, 262144, 524288}));
    EXPECT_TRUE(Fake.Zeroed);

    Fake = FakeQuery();
    // 8192 and 16384 are refused and 32768 is filled, so three sizes are recorded.
    Fake.FitsFrom = 32768;
    EXPECT_EQ(IsProcessRunning("kw_fake.exe"), 1);
    EXPECT_EQ(Fake.Sizes, (std::vector<ULONG>{8192, 16384, 32768}));
    EXPECT_TRUE(Fake.Zeroed);
    // "idle" finds nothing because the first record has no name. " Kw_Fake.EXE" is stored with a
    // leading blank and is found by "  KW_FAKE.exe", so blanks are trimmed on both sides.
    const ProcessCase cases[] = {{"other.exe", 1}, {"  KW_FAKE.exe", 1}, {"idle", 0}, {"", 0}};
    for (const ProcessCase& c : cases) {
        EXPECT_EQ(IsProcessRunning(c.Name), c.Running) << "'" << c.Name << "'";
    }

    // Any other failure is not retried.
    Fake = FakeQuery();
    // Failure is returned before the size is compared, so the first call ends the search with one
    // size recorded.
    Fake.Failure = static_cast<LONG>(0xC0000022u);
    EXPECT_EQ(IsProcessRunning("kw_fake.exe"), 0);
    EXPECT_EQ(Fake.Sizes.size(), 1u);
}

// A file in the user's temporary folder; each test deletes it at its end.
std::string ScratchFile(const char* name) {
    char temp[MAX_PATH + 1];
    GetTempPathA(sizeof(temp), temp);
    return std::string(temp) + name;
}

// 3, 4 and 16 give each item's line, with $P for its name. 5 is the box title. 6 is the body: its
// $p takes the joined lines, and each <br> becomes CRLF, as the expected text further down shows.
const char* const Texts =
    "[LocalizationUninstall]\r\n1=t1\r\n2=t2\r\n3=Mutex $P;\r\n4=Window $P;\r\n"
    "5=Close programs\r\n6=Please close:<br>$p<br>Then start again.\r\n"
    "7=t7\r\n8=t8\r\n9=t9\r\n10=t10\r\n11=t11\r\n12=t12\r\n13=t13\r\n14=t14\r\n15=t15\r\n"
    "16=Process $p;\r\n";

TEST_F(CheckCloseItemsTest, AbsentItemsShowNothingAndTheListIsEmptied) {
    // With no data loaded, the list is empty and the check answers 0.
    EXPECT_EQ(CheckCloseItems(), 0) << "an empty list";
    std::string path = ScratchFile("kw_close_absent.dat");
    // Items names five sections. Type 7 and Missing, which has no section of its own, still count
    // among the five loaded items.
    e2e::WriteFileBytes(path, std::string(Texts) +
                                  "[CloseItemsUninstaller]\r\nUninstCheckForInstances=1\r\n"
                                  "Items=M,W,P,X,Missing\r\n"
                                  "[M]\r\nType=0\r\nMutexName=KwNoSuchMutex7341\r\n"
                                  "[W]\r\nType=1\r\nWindowName=No Such Window 7341\r\n"
                                  "MatchExactly=0\r\n"
                                  "[P]\r\nType=2\r\nProcessName=no_such_program_7341.exe\r\n"
                                  "[X]\r\nType=7\r\nMutexName=KwNoSuchMutex7341\r\n");
    ASSERT_EQ(LoadUninstallData(path.c_str()), 1);
    ASSERT_EQ(CloseItemsList.Count(), 5u);
    // None of the items is present, so no box is shown and the result is 0; the list is emptied
    // anyway.
    EXPECT_EQ(CheckCloseItems(), 0);
    EXPECT_EQ(CloseItemsList.Count(), 0u);
    DeleteFileA(path.c_str());
}

TEST_F(CheckCloseItemsTest, OneWarningListsThePresentItemsInListOrder) {
    RunningProduct product;
    ASSERT_TRUE(product.Window());
    std::string path = ScratchFile("kw_close_present.dat");
    // The first window item asks for part searches and finds nothing; the
    // second, with MatchExactly 2, searches for a part as well.
    e2e::WriteFileBytes(path, std::string(Texts) +
                                  "[CloseItemsUninstaller]\r\nUninstCheckForInstances=1\r\n"
                                  "Items=W0,W2,P0,P1,M0,X0\r\n"
                                  "[W0]\r\nType=1\r\nWindowName=No Such Window 7341\r\n"
                                  "MatchExactly=0\r\n"
                                  "[W2]\r\nType=1\r\nWindowName=probe 7341\r\n"
                                  "WindowClass=KwCloseItemsProbe\r\nMatchExactly=2\r\n"
                                  "[P0]\r\nType=2\r\nProcessName=Close_Items_Helper.EXE\r\n"
                                  "[P1]\r\nType=2\r\nProcessName=no_such_program_7341.exe\r\n"
                                  "[M0]\r\nType=0\r\nMutexName=KwCloseItemsMutex7341\r\n"
                                  "[X0]\r\nType=5\r\n");
    // The check runs in close_items_probe.exe so that its message box can be watched from here.
    // The probe exits with the check's result, or 9 if the list was left non-empty.
    e2e::RunOutcome run =
        e2e::RunAndWatch("\"" + e2e::HarnessFolder() + "close_items_probe.exe\" \"" + path + "\"");
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    const e2e::SeenBox& box = run.Boxes[0];
    EXPECT_EQ(box.Title, "Close programs");
    // W0 and P1 are absent, and X0 of type 5 adds nothing. The three present items follow the
    // Items order, each taking its name as written in the data file, with their lines joined
    // directly.
    EXPECT_EQ(box.Text,
              "Please close:\r\n"
              "Window probe 7341;Process Close_Items_Helper.EXE;Mutex KwCloseItemsMutex7341;"
              "\r\nThen start again.");
    EXPECT_EQ(box.Buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(box.Flags, MB_ICONWARNING | MB_OK) << run.Describe();
    EXPECT_EQ(box.Owner, 0);
    // The check's result, with the list emptied.
    EXPECT_EQ(run.ExitCodes, (std::vector<DWORD>{1})) << run.Describe();
    DeleteFileA(path.c_str());
}

}  // namespace

// Any other class gets an error. Otherwise the size and whether the buffer was all zero are
// recorded; then Failure is returned if set, the too-small answer is given, or three records are
// filled and 0 is returned.
extern "C" LONG WINAPI ZwQuerySystemInformation(ULONG infoClass, void* buffer, ULONG size,
                                                ULONG* returned) {
    if (infoClass != 5) return static_cast<LONG>(0xC0000003u);
    Fake.Sizes.push_back(size);
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    // One nonzero byte in any buffer makes Zeroed false for the rest of the test.
    for (ULONG i = 0; i < size; i++) Fake.Zeroed = Fake.Zeroed && bytes[i] == 0;
    if (returned) *returned = 0;
    if (Fake.Failure) return Fake.Failure;
    // Any size when FitsFrom is 0, or a size below FitsFrom, gets the answer that makes the caller
    // double its buffer and try again.
    if (!Fake.FitsFrom || size < Fake.FitsFrom) return static_cast<LONG>(0xC0000004u);
    FillFakeList(static_cast<unsigned char*>(buffer));
    return 0;
}
