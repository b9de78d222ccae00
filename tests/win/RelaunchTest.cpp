// The first start of the uninstaller, end to end: the real executable in a
// product folder, started without arguments, as a user starts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "E2EHarness.h"

using namespace e2e;

namespace {

// Anyone may uninstall; without texts the confirmation is an empty question.
const char* const DataFile =
    "[UninstallerConfig]\r\nProgramName=Tool\r\nCanBeUninstalledByOthers=1\r\n";

// The copy's confirmation (no texts in the data file), or nothing.
bool IsEmptyConfirmation(const SeenBox& box) {
    return box.Title.empty() && box.Text.empty() &&
           box.Buttons == std::vector<std::string>{"Yes", "No"};
}

class Relaunch : public ::testing::Test {
protected:
    void SetUp() override {
        CleanTemporaryCopies();
        MakeFreshFolder(product_);
    }
    void TearDown() override {
        CleanTemporaryCopies();
        RemoveTree(product_);
    }
    std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

    const std::string product_ = "C:\\Program Files\\Tool";
    const std::string exe_ = product_ + "\\uninstall.exe";
    const std::string data_ = product_ + "\\uninstall.dat";
};

void ExpectAllExitCodesZero(const RunOutcome& run) {
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    ASSERT_FALSE(run.ExitCodes.empty()) << run.Describe();
    for (DWORD code : run.ExitCodes) EXPECT_EQ(code, 0u) << run.Describe();
}

TEST_F(Relaunch, RunsTheExecutableOfTheWidthThisRunTests) {
    // KW_UNINSTALL_MACHINE names the width the run means to test; without it,
    // the x86_64 build beside the harness.
    const char* expected = getenv("KW_UNINSTALL_MACHINE");
    bool want32 = expected && std::string(expected) == "i386";
    EXPECT_EQ(UninstallerMachine(), want32 ? 0x14Cu : 0x8664u) << UninstallerUnderTest();
    PlaceUninstaller(exe_, 0);
    RunOutcome run = RunAndWatch(Quoted(exe_) + " /none");
    EXPECT_EQ(run.Wow64, want32) << "a 32-bit exe runs under WoW64, as on 64-bit Windows";
    ExpectAllExitCodesZero(run);
}

TEST_F(Relaunch, CopiesPastTakenNamesAndStartsTheCopy) {
    PlaceUninstaller(exe_, 0);
    WriteFileBytes(data_, DataFile);
    std::string temp = TemporaryFolder();
    // A file and a folder take numbers 0 and 1; a stale data file takes 2,
    // and a stale batch file 3: none of them is written into or used.
    WriteFileBytes(temp + "_Uninstall_0.exe", "old");
    CreateDirectoryA((temp + "_Uninstall_1.exe").c_str(), nullptr);
    WriteFileBytes(temp + "_Uninstall_2.dat", "stale");
    WriteFileBytes(temp + "_Uninstall_3.bat", "stale");

    // While the copy asks its question, it and its data file are in place.
    std::string copiedExe, copiedData;
    RunOutcome run = RunAndWatch(Quoted(exe_), [&](const SeenBox&) {
        copiedExe = ReadFileBytes(temp + "_Uninstall_4.exe");
        copiedData = ReadFileBytes(temp + "_Uninstall_4.dat");
        return IDNO;
    });

    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    EXPECT_TRUE(IsEmptyConfirmation(run.Boxes[0])) << run.Describe();
    ExpectAllExitCodesZero(run);
    EXPECT_EQ(copiedExe, ReadFileBytes(exe_));
    EXPECT_EQ(copiedData, DataFile);
    ASSERT_GE(run.Started.size(), 1u) << run.Describe();
    EXPECT_EQ(run.Started[0].CommandLine, "\"" + temp + "_Uninstall_4.exe\" /StartUninstall");
    EXPECT_EQ(run.Started[0].CurrentDirectory, temp);
    // The copy ran (it was in the job) and ended too.
    EXPECT_GE(run.ExitCodes.size(), 2u) << run.Describe();
    EXPECT_EQ(ReadFileBytes(temp + "_Uninstall_0.exe"), "old");
    EXPECT_EQ(ReadFileBytes(temp + "_Uninstall_2.dat"), "stale");
    EXPECT_EQ(ReadFileBytes(temp + "_Uninstall_3.bat"), "stale");
}

TEST_F(Relaunch, MissingDataFileIsReportedAndNothingIsCopied) {
    PlaceUninstaller(exe_, 0);
    RunOutcome run = RunAndWatch(Quoted(exe_));
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    EXPECT_EQ(run.Boxes[0].Title, "Error");
    EXPECT_EQ(run.Boxes[0].Text, "Error reading uninstallation script:\r\n\r\n" + data_);
    EXPECT_EQ(run.Boxes[0].Flags, MB_OK | MB_ICONERROR) << run.Describe();
    EXPECT_EQ(run.Boxes[0].Buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(run.Started.empty()) << run.Describe();
    EXPECT_TRUE(TemporaryCopies().empty());
    ExpectAllExitCodesZero(run);
}

TEST_F(Relaunch, AFolderNamedLikeTheDataFileFailsTheCopyAndLeavesNothing) {
    PlaceUninstaller(exe_, 0);
    CreateDirectoryA(data_.c_str(), nullptr);
    RunOutcome run = RunAndWatch(Quoted(exe_));
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    EXPECT_EQ(run.Boxes[0].Title, "Error");
    EXPECT_EQ(run.Boxes[0].Text, "Could not initialize uninstallation.");
    EXPECT_EQ(run.Boxes[0].Flags, MB_OK | MB_ICONERROR) << run.Describe();
    EXPECT_TRUE(run.Started.empty()) << run.Describe();
    EXPECT_TRUE(TemporaryCopies().empty()) << "the partial copy is cleaned up";
    ExpectAllExitCodesZero(run);
}

TEST_F(Relaunch, AnUnusableTemporaryFolderFailsTheCopyWithoutWritingElsewhere) {
    PlaceUninstaller(exe_, 0);
    WriteFileBytes(data_, DataFile);
    // The user's TMP names a folder that does not exist: the system still
    // reports it, and nothing can be copied there.
    char saved[MAX_PATH * 2] = "";
    DWORD savedLength = GetEnvironmentVariableA("TMP", saved, sizeof(saved));
    SetEnvironmentVariableA("TMP", "C:\\NoSuchTemporaryFolder");
    RunOutcome run = RunAndWatch(Quoted(exe_));
    SetEnvironmentVariableA("TMP", savedLength ? saved : nullptr);
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    EXPECT_EQ(run.Boxes[0].Text, "Could not initialize uninstallation.");
    EXPECT_EQ(run.Boxes[0].Flags, MB_OK | MB_ICONERROR) << run.Describe();
    EXPECT_EQ(GetFileAttributesA("C:\\NoSuchTemporaryFolder"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(run.Started.empty()) << run.Describe();
    ExpectAllExitCodesZero(run);
}

// The user's temporary folder (TMP, which the system reads first) is
// `folder`, made for the purpose, while the guard lives.
class WideTemporaryFolder {
public:
    explicit WideTemporaryFolder(const std::wstring& folder) : folder_(folder) {
        DWORD n = GetEnvironmentVariableW(L"TMP", saved_, MAX_PATH * 2);
        had_ = n > 0 && n < MAX_PATH * 2;
        for (size_t i = 3; i <= folder.size(); i++) {
            if (i == folder.size() || folder[i] == L'\\')
                CreateDirectoryW(folder.substr(0, i).c_str(), nullptr);
        }
        SetEnvironmentVariableW(L"TMP", folder.c_str());
    }
    ~WideTemporaryFolder() {
        SetEnvironmentVariableW(L"TMP", had_ ? saved_ : nullptr);
        for (const std::wstring& name : Copies()) DeleteFileW((folder_ + L"\\" + name).c_str());
        RemoveDirectoryW(folder_.c_str());
        RemoveDirectoryW(folder_.substr(0, folder_.rfind(L'\\')).c_str());
    }
    WideTemporaryFolder(const WideTemporaryFolder&) = delete;
    WideTemporaryFolder& operator=(const WideTemporaryFolder&) = delete;

    // The _Uninstall_* entries of the folder.
    std::vector<std::wstring> Copies() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder_ + L"\\_Uninstall_*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            names.push_back(found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

private:
    std::wstring folder_;
    wchar_t saved_[MAX_PATH * 2] = {};
    bool had_ = false;
};

// Users whose names the code pages cannot all spell. The interpreter reads
// its batch file in the OEM code page (437 here), in which a look-alike
// would name another folder; the program's own calls take ANSI paths (code
// page 1252), in which the last two names cannot be written at all. Each
// run copies itself, removes the product and leaves no copy behind.
TEST_F(Relaunch, ATemporaryFolderOfAnyUserNameIsUsedAndLeftClean) {
    const struct {
        const wchar_t* Folder;
        const char* Name;
    } cases[] = {
        {L"C:\\users\\Jo\u00e3o\\Temp", "Joao, a with tilde"},
        {L"C:\\users\\S\u00f8ren\\Temp", "Soren, o with stroke"},
        {L"C:\\users\\\u0141ukasz\\Temp", "Lukasz, L with stroke"},
        {L"C:\\users\\\u0418\u0432\u0430\u043d\\Temp", "Ivan, in Cyrillic"},
    };
    const std::string log = "C:\\kw relaunch.log";
    for (const auto& c : cases) {
        DeleteFileA(log.c_str());
        PlaceUninstaller(exe_, 0);
        WriteFileBytes(product_ + "\\tool.txt", "tool");
        WriteFileBytes(
            data_, std::string(DataFile) + "[CreatedFiles]\r\n1=" + product_ + "\\tool.txt\r\n");
        WideTemporaryFolder temp(c.Folder);
        RunOutcome run =
            RunAndWatch(Quoted(exe_) + " /VERYSILENT /SUPPRESSMSGBOXES /LOG=" + Quoted(log));
        std::string text = ReadFileBytes(log);
        std::string where = std::string(c.Name) + "\n" + text;
        EXPECT_FALSE(run.TimedOut) << where << run.Describe();
        ASSERT_FALSE(run.ExitCodes.empty()) << where << run.Describe();
        EXPECT_EQ(run.ExitCodes[0], 0u) << where << run.Describe();
        EXPECT_FALSE(FileExists(product_ + "\\tool.txt")) << where;
        EXPECT_NE(text.find("the uninstall ended: removed, exit code 0"), std::string::npos)
            << where;
        std::vector<std::wstring> left = temp.Copies();
        for (int i = 0; i < 100 && !left.empty(); i++) {
            Sleep(100);
            left = temp.Copies();
        }
        EXPECT_TRUE(left.empty()) << where << left.size() << " copies left";
    }
    DeleteFileA(log.c_str());
}

struct PathCase {
    const char* Folder;
    const char* ExeName;
    const char* ExpectedDataPath;  // in the message, since no data file is there
};

TEST_F(Relaunch, DataFilePathReplacesOnlyTheFileNamesExtension) {
    const PathCase cases[] = {
        {"C:\\Exeter\\Setup", "unins.EXE", "C:\\Exeter\\Setup\\unins.dat"},
        {"C:\\Tool", "UNINSTALL.EXE", "C:\\Tool\\UNINSTALL.dat"},
        // No "exe" extension: no data file; the message names the executable.
        {"C:\\Tool", "uninst.bin", "C:\\Tool\\uninst.bin"},
    };
    for (const PathCase& c : cases) {
        MakeFreshFolder(c.Folder);
        std::string exe = std::string(c.Folder) + "\\" + c.ExeName;
        PlaceUninstaller(exe, 0);
        RunOutcome run = RunAndWatch(Quoted(exe));
        ASSERT_EQ(run.Boxes.size(), 1u) << c.ExeName << "\n" << run.Describe();
        EXPECT_EQ(run.Boxes[0].Text,
                  std::string("Error reading uninstallation script:\r\n\r\n") + c.ExpectedDataPath);
        EXPECT_TRUE(TemporaryCopies().empty()) << c.ExeName;
        ExpectAllExitCodesZero(run);
        RemoveTree(c.Folder);
    }
    RemoveTree("C:\\Exeter");
}

TEST_F(Relaunch, UpperCaseStartArgumentReachesTheDriverOthersEndSilently) {
    const struct {
        const char* Argument;
        bool Driver;
    } cases[] = {
        {"/STARTUNINSTALL", true}, {"/startuninstall", true}, {"/other", false}, {"x", false}};
    for (const auto& c : cases) {
        // The driver discards the data file and deletes the executable it
        // ran from, so the product is laid out afresh each time.
        PlaceUninstaller(exe_, 0);
        WriteFileBytes(data_, DataFile);
        RunOutcome run =
            RunAndWatch(Quoted(exe_) + " " + c.Argument, [](const SeenBox&) { return IDNO; });
        if (c.Driver) {
            ASSERT_EQ(run.Boxes.size(), 1u) << c.Argument << "\n" << run.Describe();
            EXPECT_TRUE(IsEmptyConfirmation(run.Boxes[0])) << c.Argument << "\n" << run.Describe();
        } else {
            EXPECT_TRUE(run.Boxes.empty()) << c.Argument << "\n" << run.Describe();
            EXPECT_TRUE(run.Started.empty()) << c.Argument << "\n" << run.Describe();
            EXPECT_TRUE(FileExists(exe_) && FileExists(data_)) << c.Argument;
        }
        EXPECT_TRUE(TemporaryCopies().empty()) << c.Argument;
        ExpectAllExitCodesZero(run);
    }
}

TEST_F(Relaunch, LongPathPrefixIsRemovedFromTheModulePath) {
    PlaceUninstaller(exe_, 0);
    RunOutcome run = RunAndWatch(Quoted(exe_), nullptr, 30000, "\\\\?\\" + exe_);
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    EXPECT_EQ(run.Boxes[0].Text, "Error reading uninstallation script:\r\n\r\n" + data_);
    ExpectAllExitCodesZero(run);
}

TEST_F(Relaunch, ModulePathNearMaxPathStillRelaunches) {
    // A folder chain that makes the executable's full path 259 characters.
    std::string folder = "C:\\Deep";
    std::string exe;
    while (true) {
        exe = folder + "\\uninstall.exe";
        if (exe.size() >= MAX_PATH - 1) break;
        size_t room = MAX_PATH - 1 - exe.size();
        folder += "\\" + std::string(std::min<size_t>(room > 1 ? room - 1 : 1, 40), 'd');
    }
    ASSERT_EQ(exe.size(), static_cast<size_t>(MAX_PATH - 1));
    MakeFreshFolder(folder);
    PlaceUninstaller(exe, 0);
    WriteFileBytes(folder + "\\uninstall.dat", DataFile);
    RunOutcome run = RunAndWatch(Quoted(exe), [](const SeenBox&) { return IDNO; });
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    EXPECT_TRUE(IsEmptyConfirmation(run.Boxes[0])) << run.Describe();
    ASSERT_GE(run.Started.size(), 1u) << run.Describe();
    EXPECT_EQ(run.Started[0].CommandLine,
              "\"" + TemporaryFolder() + "_Uninstall_0.exe\" /StartUninstall");
    ExpectAllExitCodesZero(run);
    RemoveTree("C:\\Deep");
}

struct VersionCase {
    const char* Version;
    bool Refused;
};

TEST_F(Relaunch, OnlyTooOldSystemsAreRefused) {
    PlaceUninstaller(exe_, 0);
    WriteFileBytes(data_, DataFile);
    const VersionCase cases[] = {
        {"nt351", true},  {"win95", false}, {"win98", false}, {"nt40", false},
        {"win2k", false}, {"winxp", false}, {"win10", false},
    };
    for (const VersionCase& c : cases) {
        CleanTemporaryCopies();
        WineVersionGuard version("uninstall.exe", c.Version);
        RunOutcome run = RunAndWatch(Quoted(exe_), [](const SeenBox&) { return IDNO; });
        if (c.Refused) {
            ASSERT_EQ(run.Boxes.size(), 1u) << c.Version << "\n" << run.Describe();
            EXPECT_EQ(run.Boxes[0].Title, "Compatibility problem");
            EXPECT_EQ(run.Boxes[0].Text,
                      "We are sorry, this installer was designed for newer operating systems. "
                      "Please upgrade your operating system!");
            EXPECT_EQ(run.Boxes[0].Flags, MB_OK | MB_ICONINFORMATION) << run.Describe();
            EXPECT_TRUE(TemporaryCopies().empty()) << c.Version;
            EXPECT_TRUE(run.Started.empty()) << run.Describe();
        } else {
            // The copy reached its confirmation.
            ASSERT_EQ(run.Boxes.size(), 1u) << c.Version << "\n" << run.Describe();
            EXPECT_TRUE(IsEmptyConfirmation(run.Boxes[0])) << c.Version << "\n" << run.Describe();
            EXPECT_GE(run.Started.size(), 1u) << c.Version << "\n" << run.Describe();
        }
        ExpectAllExitCodesZero(run);
    }
}

}  // namespace
