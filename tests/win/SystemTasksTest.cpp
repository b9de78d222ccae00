// Program starts, DLL unregistration, shell folders, the browser launch and
// the idle callbacks, against Wine's real processes, regsvr32, shell and
// registry. The programs started are copies of recording_program.exe, which
// writes down how it was started (see RecordingProgram.cpp).
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "Browser.h"
#include "E2EHarness.h"
#include "SharedTasks.h"
#include "SpecialFolders.h"
#include "Uninstaller.Idle.h"
#include "../../src/OSCodes.h"

namespace {

bool SameText(const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// How a recording program was started.
struct Record {
    bool Found = false;
    std::string CommandLine;
    std::string Folder;
    std::string Show;  // wShowWindow, then 1 when STARTF_USESHOWWINDOW was set
};

Record ParseRecord(const std::string& bytes) {
    Record record;
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (lines.size() != 3) return record;
    record.Found = true;
    record.CommandLine = lines[0];
    record.Folder = lines[1];
    record.Show = lines[2];
    return record;
}

int IdleCalls = 0;
int CountingIdle() {
    IdleCalls++;
    Sleep(1);
    return 0;
}

// A scratch folder with a blank in its name (so that an unquoted path would
// break), the recording program copied into it as rec.exe, and the record
// file named to the programs through the environment they inherit.
class SystemTasks : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = e2e::TemporaryFolder() + "kw system tasks\\";
        e2e::MakeFreshFolder(folder_);
        program_ = folder_ + "rec.exe";
        ASSERT_TRUE(CopyFileA((e2e::HarnessFolder() + "recording_program.exe").c_str(),
                              program_.c_str(), FALSE));
        record_ = folder_ + "record.txt";
        SetEnvironmentVariableA("KW_RECORD_FILE", record_.c_str());
        savedOSCode_ = OSCode;
        IdleCalls = 0;
    }
    void TearDown() override {
        OSCode = savedOSCode_;
        SetEnvironmentVariableA("KW_RECORD_FILE", nullptr);
        SetEnvironmentVariableA("KW_DLL_FAIL", nullptr);
        e2e::RemoveTree(folder_);
    }

    // The record as it is now.
    Record ReadRecord() const { return ParseRecord(e2e::ReadFileBytes(record_)); }

    // The record once the program has written it (for starts that do not
    // wait); not found after the time-out.
    Record AwaitRecord(DWORD timeoutMs = 20000) const {
        DWORD start = GetTickCount();
        for (;;) {
            Record record = ReadRecord();
            if (record.Found || GetTickCount() - start > timeoutMs) return record;
            Sleep(20);
        }
    }

    // The folder without its final backslash, as GetCurrentDirectoryA gives it.
    std::string FolderAsCurrent() const { return folder_.substr(0, folder_.size() - 1); }

    std::string folder_;
    std::string program_;
    std::string record_;
    int savedOSCode_ = 0;
};

using StartProgramTest = SystemTasks;
using DefaultBrowserTest = SystemTasks;

TEST_F(StartProgramTest, DirectStartQuotesThePathAndWorksInItsFolder) {
    ASSERT_EQ(StartProgram(program_.c_str(), "/all", 0, 0, 1, CountingIdle), 1);
    // The call waited, so the record is there already.
    Record record = ReadRecord();
    ASSERT_TRUE(record.Found);
    EXPECT_EQ(record.CommandLine, "\"" + program_ + "\" /all");
    EXPECT_TRUE(SameText(record.Folder, FolderAsCurrent())) << record.Folder;
    EXPECT_GE(IdleCalls, 1);
}

TEST_F(StartProgramTest, DirectStartWithAnEmptyCommandLine) {
    ASSERT_EQ(StartProgram(program_.c_str(), "", 0, 0, 1, CountingIdle), 1);
    Record record = ReadRecord();
    ASSERT_TRUE(record.Found);
    // Windows hands the program the empty text it was given; Wine makes up
    // the quoted application name when the command line is empty. Either
    // way the program's path is not repeated after a blank.
    EXPECT_EQ(record.CommandLine, "\"" + program_ + "\"");
}

TEST_F(StartProgramTest, ShowStateOfEachRunMode) {
    struct Case {
        int runMode;
        int runHidden;
        const char* show;  // as the program saw it
    } cases[] = {
        {0, 1, "0"},  // SW_HIDE
        {0, 0, "5"},  // SW_SHOW
        {0, 2, "5"},  // only exactly 1 hides
        {1, 1, "0 1"}, {1, 0, "5 1"},
    };
    for (const Case& c : cases) {
        DeleteFileA(record_.c_str());
        ASSERT_EQ(StartProgram(program_.c_str(), "/x", c.runMode, c.runHidden, 1, CountingIdle), 1)
            << "run mode " << c.runMode << ", hidden " << c.runHidden;
        Record record = ReadRecord();
        ASSERT_TRUE(record.Found) << "run mode " << c.runMode << ", hidden " << c.runHidden;
        // The direct start keeps this process's own start-up flags, so only
        // the show state itself is compared there.
        if (c.runMode == 0)
            EXPECT_EQ(record.Show.substr(0, record.Show.find(' ')), c.show)
                << "hidden " << c.runHidden;
        else
            EXPECT_EQ(record.Show, c.show) << "shell, hidden " << c.runHidden;
    }
}

TEST_F(StartProgramTest, WaitingLastsUntilTheProgramHasEnded) {
    for (int runMode : {0, 1}) {
        DeleteFileA(record_.c_str());
        IdleCalls = 0;
        DWORD start = GetTickCount();
        ASSERT_NE(StartProgram(program_.c_str(), "/sleep=400", runMode, 1, 1, CountingIdle), 0)
            << "run mode " << runMode;
        EXPECT_GE(GetTickCount() - start, 400u) << "run mode " << runMode;
        EXPECT_TRUE(ReadRecord().Found) << "run mode " << runMode;
        // The idle callback is what the waiting thread does meanwhile.
        EXPECT_GT(IdleCalls, 10) << "run mode " << runMode;
    }
}

TEST_F(StartProgramTest, WaitingWithoutACallbackStillEnds) {
    ASSERT_EQ(StartProgram(program_.c_str(), "/sleep=100", 0, 1, 1, nullptr), 1);
    EXPECT_TRUE(ReadRecord().Found);
}

TEST_F(StartProgramTest, WithoutWaitingReturnsAtOnce) {
    for (int runMode : {0, 1}) {
        DeleteFileA(record_.c_str());
        IdleCalls = 0;
        ASSERT_NE(StartProgram(program_.c_str(), "/sleep=1500", runMode, 1, 0, CountingIdle), 0)
            << "run mode " << runMode;
        EXPECT_FALSE(ReadRecord().Found) << "run mode " << runMode;
        EXPECT_EQ(IdleCalls, 0) << "run mode " << runMode;
        // Not left running into the next test.
        EXPECT_TRUE(AwaitRecord().Found) << "run mode " << runMode;
    }
}

TEST_F(StartProgramTest, NothingStartsForOtherModesAndMissingPrograms) {
    EXPECT_EQ(StartProgram(program_.c_str(), "/all", 2, 0, 1, CountingIdle), 0);
    EXPECT_EQ(StartProgram(program_.c_str(), "/all", -1, 0, 1, CountingIdle), 0);
    EXPECT_EQ(StartProgram("", "/all", 0, 0, 1, CountingIdle), 0);
    EXPECT_EQ(StartProgram("", "/all", 1, 0, 1, CountingIdle), 0);
    EXPECT_EQ(StartProgram((folder_ + "missing.exe").c_str(), "/all", 0, 0, 1, CountingIdle), 0);
    // Nothing to wait for, so the callback was never needed.
    EXPECT_EQ(IdleCalls, 0);
    Sleep(300);
    EXPECT_FALSE(ReadRecord().Found);
}

// The recording DLL copied beside the program under a name with a blank.
class RegisterDllTest : public SystemTasks {
protected:
    void SetUp() override {
        SystemTasks::SetUp();
        dll_ = folder_ + "rec tasks.dll";
        ASSERT_TRUE(
            CopyFileA((e2e::HarnessFolder() + "recording_dll.dll").c_str(), dll_.c_str(), FALSE));
    }
    std::string Calls() const { return e2e::ReadFileBytes(record_); }
    std::string dll_;
};

TEST_F(RegisterDllTest, RunsTheSystemsRegsvr32FromEachFolderSource) {
    // The NT family takes the system folder, whatever the version.
    for (int code : {WinNT4, WinXP, Win7}) {
        DeleteFileA(record_.c_str());
        OSCode = code;
        EXPECT_EQ(RegisterDll(dll_.c_str(), 0, CountingIdle), 1) << "OS code " << code;
        EXPECT_EQ(Calls(), "unregister\r\n") << "OS code " << code;
    }
    DeleteFileA(record_.c_str());
    EXPECT_EQ(RegisterDll(dll_.c_str(), 1, CountingIdle), 1);
    EXPECT_EQ(Calls(), "register\r\n");
    EXPECT_GE(IdleCalls, 1);
}

// An elevated process's environment holds the user's own variables: a
// "windir" the user set names a folder of the user's. Only Windows 95 and 98,
// which have no elevation, still find regsvr32 through it.
TEST_F(RegisterDllTest, TheNTFamilyNeverTakesRegsvr32FromWindir) {
    for (const char* sub : {"system", "system32"}) {
        std::string planted = folder_ + sub;
        CreateDirectoryA(planted.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(program_.c_str(), (planted + "\\regsvr32.exe").c_str(), FALSE));
    }
    char saved[MAX_PATH] = "";
    GetEnvironmentVariableA("windir", saved, sizeof(saved));
    SetEnvironmentVariableA("windir", FolderAsCurrent().c_str());
    const struct {
        int Code;
        bool Planted;
    } cases[] = {{WinNT4, false}, {Win2000, false}, {WinXP, false},
                 {Win7, false},   {Win8, false},    {Win98, true}};
    for (const auto& c : cases) {
        DeleteFileA(record_.c_str());
        OSCode = c.Code;
        RegisterDll(dll_.c_str(), 0, CountingIdle);
        Record record = ReadRecord();
        if (c.Planted) {
            EXPECT_TRUE(record.Found) << "OS code " << c.Code;
        } else {
            EXPECT_EQ(Calls(), "unregister\r\n") << "OS code " << c.Code;
        }
    }
    SetEnvironmentVariableA("windir", saved);
}

TEST_F(RegisterDllTest, WaitsWithoutACallback) {
    OSCode = Win7;
    EXPECT_EQ(RegisterDll(dll_.c_str(), 0, nullptr), 1);
    EXPECT_EQ(Calls(), "unregister\r\n");
}

TEST_F(RegisterDllTest, FailuresGiveZero) {
    OSCode = Win7;
    SetEnvironmentVariableA("KW_DLL_FAIL", "1");
    EXPECT_EQ(RegisterDll(dll_.c_str(), 0, CountingIdle), 0);
    // regsvr32 did reach the DLL: the result is its exit code's.
    EXPECT_EQ(Calls(), "unregister\r\n");
    SetEnvironmentVariableA("KW_DLL_FAIL", nullptr);
    DeleteFileA(record_.c_str());

    EXPECT_EQ(RegisterDll((folder_ + "missing.dll").c_str(), 0, CountingIdle), 0);
    EXPECT_EQ(RegisterDll("", 0, CountingIdle), 0);
    // Neither 0 nor 1: nothing is started.
    EXPECT_EQ(RegisterDll(dll_.c_str(), 2, CountingIdle), 0);
    // An unknown system has no folder for regsvr32.
    OSCode = WinUnknown;
    EXPECT_EQ(RegisterDll(dll_.c_str(), 0, CountingIdle), 0);
    EXPECT_EQ(Calls(), "");
}

std::string WindowsFolder() {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, sizeof(folder));
    return folder;
}

std::string SystemFolder() {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, sizeof(folder));
    return folder;
}

TEST(SpecialFolders, CsidlPathsEndInABackslashKnownFolderPathsDoNot) {
    struct Case {
        int csidl;
        const KnownFolderId* id;
        std::string expected;  // without the final backslash
    } cases[] = {
        {CSIDL_WINDOWS, &FolderIdWindows, WindowsFolder()},
        {CSIDL_SYSTEM, &FolderIdSystem, SystemFolder()},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.expected.empty());
        std::string csidlPath = GetSpecialFolderPath(c.csidl).c_str();
        std::string knownPath = GetKnownFolderPath(*c.id).c_str();
        EXPECT_TRUE(SameText(csidlPath, c.expected + "\\")) << csidlPath;
        EXPECT_EQ(knownPath, csidlPath.substr(0, csidlPath.size() - 1));
    }
}

TEST(SpecialFolders, FoldersWithoutAPathGiveEmptyText) {
    // Wine gives virtual folders such as the printers a "::{...}" path, so
    // only a number that names no folder at all is tried.
    EXPECT_STREQ(GetSpecialFolderPath(0x7F).c_str(), "");
    const KnownFolderId unknown = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_STREQ(GetKnownFolderPath(unknown).c_str(), "");
}

TEST(SpecialFolders, WideToAnsiText) {
    EXPECT_STREQ(WideToAnsiText(L"").c_str(), "");
    EXPECT_STREQ(WideToAnsiText(nullptr).c_str(), "");
    EXPECT_STREQ(WideToAnsiText(L"C:\\Program Files\\App").c_str(), "C:\\Program Files\\App");
    if (GetACP() == 1252) {
        EXPECT_STREQ(WideToAnsiText(L"J\u00fcrgen").c_str(), "J\xfcrgen");
        // No form in the code page: the system's default character.
        EXPECT_STREQ(WideToAnsiText(L"a\u4e2db").c_str(), "a?b");
    }
}

// Keeps an http open command (the per-user one, or the machine's under
// HKEY_LOCAL_MACHINE) as it was: levels of the key that the test creates are
// deleted afterwards, deepest first, and a command that was there gets its
// old value back.
class HttpCommandGuard {
public:
    explicit HttpCommandGuard(HKEY root = HKEY_CURRENT_USER) : root_(root) {
        for (const char* level : Levels) existed_.push_back(Exists(level));
        HKEY key = nullptr;
        if (RegOpenKeyExA(root_, Command, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            char value[4096];
            DWORD size = sizeof(value), type = 0;
            if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value),
                                 &size) == ERROR_SUCCESS) {
                hadValue_ = true;
                oldType_ = type;
                oldValue_.assign(value, size);
            }
            RegCloseKey(key);
        }
    }
    ~HttpCommandGuard() {
        if (existed_.back()) {
            HKEY key = nullptr;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, Command, 0, KEY_SET_VALUE, &key) ==
                ERROR_SUCCESS) {
                if (hadValue_)
                    RegSetValueExA(key, nullptr, 0, oldType_,
                                   reinterpret_cast<const BYTE*>(oldValue_.data()),
                                   static_cast<DWORD>(oldValue_.size()));
                else
                    RegDeleteValueA(key, nullptr);
                RegCloseKey(key);
            }
        }
        for (size_t i = Levels.size(); i-- > 0;)
            if (!existed_[i]) RegDeleteKeyA(root_, Levels[i]);
    }
    HttpCommandGuard(const HttpCommandGuard&) = delete;
    HttpCommandGuard& operator=(const HttpCommandGuard&) = delete;

    bool Set(const std::string& command) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(root_, Command, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            return false;
        }
        LONG status =
            RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>(command.size() + 1));
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }

    static constexpr const char* Command = "Software\\Classes\\http\\shell\\open\\command";

private:
    bool Exists(const char* path) const {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root_, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    const std::vector<const char*> Levels = {"Software\\Classes\\http",
                                             "Software\\Classes\\http\\shell",
                                             "Software\\Classes\\http\\shell\\open", Command};
    HKEY root_;
    std::vector<bool> existed_;
    bool hadValue_ = false;
    DWORD oldType_ = REG_SZ;
    std::string oldValue_;
};

TEST_F(DefaultBrowserTest, StartsTheRegisteredBrowserWithTheNormalisedAddress) {
    HttpCommandGuard guard;
    ASSERT_TRUE(guard.Set("\"" + program_ + "\" -osint -url \"%1\""));
    struct Case {
        const char* address;
        const char* passed;
    } cases[] = {
        {"example.com/a b", "http://example.com/a b"},  // blanks reach it unquoted
        {"HTTPS://Example.com", "HTTPS://Example.com"},
        {"ftp.example.com", "ftp.example.com"},
        {"ftp://example.com", "http://ftp://example.com"},
    };
    for (const Case& c : cases) {
        DeleteFileA(record_.c_str());
        EXPECT_EQ(LaunchDefaultBrowser(c.address), 1) << c.address;
        Record record = AwaitRecord();
        ASSERT_TRUE(record.Found) << c.address;
        // The registered template is not used: only the program's path.
        EXPECT_EQ(record.CommandLine, "\"" + program_ + "\" " + c.passed);
    }
}

TEST_F(DefaultBrowserTest, AMissingBrowserGivesZero) {
    HttpCommandGuard guard;
    ASSERT_TRUE(guard.Set("\"" + folder_ + "missing.exe\" \"%1\""));
    // Neither the process nor the shell's try with the executable starts.
    EXPECT_EQ(LaunchDefaultBrowser("example.com"), 0);
}

// Without a quoted browser path the shell opens the address. It goes by the
// http class, which Wine reads from the machine's classes only; the class is
// pointed at the recording program for the test (the prefix is the test
// run's own), so no real browser is started.
TEST_F(DefaultBrowserTest, TheShellOpensTheAddressWithoutAQuotedBrowserPath) {
    std::string plainFolder = e2e::TemporaryFolder() + "kw_browser\\";
    e2e::MakeFreshFolder(plainFolder);
    std::string plainProgram = plainFolder + "rec.exe";
    ASSERT_TRUE(CopyFileA(program_.c_str(), plainProgram.c_str(), FALSE));
    {
        HttpCommandGuard user;
        HttpCommandGuard machine(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(user.Set(plainProgram + " %1"));
        ASSERT_TRUE(machine.Set(plainProgram + " %1"));
        EXPECT_GT(LaunchDefaultBrowser("example.com"), 32);
        Record record = AwaitRecord();
        ASSERT_TRUE(record.Found);
        EXPECT_NE(record.CommandLine.find("http://example.com"), std::string::npos)
            << record.CommandLine;
    }
    e2e::RemoveTree(plainFolder);
}

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        IdleCalls++;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(SystemTasksIdle, PumpingDispatchesEveryPendingEvent) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KestrelwynIdleTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 10, 10, HWND_MESSAGE,
                                  nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    IdleCalls = 0;
    for (int i = 0; i < 5; i++) PostMessageA(window, WM_APP, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_APP + 1, 0, 0);
    EXPECT_EQ(WaitIdlePumpingEvents(), 0);
    EXPECT_EQ(IdleCalls, 5);
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE))
        << "message " << message.message;
    EXPECT_EQ(WaitIdle(), 0);
    DestroyWindow(window);
    UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
}

}  // namespace
