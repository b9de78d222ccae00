// The system-facing modules, called in-process under Wine.
#include <gtest/gtest.h>

#include <sddl.h>
#include <string.h>

#include <string>

#include "DPI.h"
#include "Localization.h"
#include "MiscShared.h"
#include "SecurityFunctions.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.CleanRoom.h"
#include "Uninstaller.Data.h"
#include "OSVersionEx.h"
#include "Uninstaller.h"
#include "Uninstaller.DataFile.h"
#include "Uninstaller.Relaunch.h"
#include "Uninstaller.State.h"

namespace {

std::string Scratch() {
    char temp[MAX_PATH + 1];
    GetTempPathA(sizeof(temp), temp);
    std::string folder = std::string(temp) + "kw_modules_test";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
}

void WriteBytes(const std::string& path, size_t count) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    std::string bytes(count, 'x');
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

TEST(QueryFileSize, TellsFilesFoldersAndMissingNamesApart) {
    std::string dir = Scratch();
    WriteBytes(dir + "ten.bin", 10);
    WriteBytes(dir + "empty.bin", 0);
    CreateDirectoryA((dir + "sub").c_str(), nullptr);
    EXPECT_EQ(QueryFileSize((dir + "ten.bin").c_str()), 10);
    EXPECT_EQ(QueryFileSize((dir + "empty.bin").c_str()), 0);
    EXPECT_EQ(QueryFileSize((dir + "sub").c_str()), FileSizeFolder);
    EXPECT_EQ(QueryFileSize((dir + "none.bin").c_str()), FileSizeMissing);
    // Wildcards never match other files.
    EXPECT_EQ(QueryFileSize((dir + "*.bin").c_str()), FileSizeMissing);
    EXPECT_EQ(QueryFileSize((dir + "te?.bin").c_str()), FileSizeMissing);
    EXPECT_EQ(QueryFileSize(""), FileSizeMissing);
    SetFileAttributesA((dir + "ten.bin").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(QueryFileSize((dir + "ten.bin").c_str()), 10);
    SetFileAttributesA((dir + "ten.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
    // A file that another program holds open without sharing still tells
    // its size: the query reads the directory entry, not the file.
    HANDLE held =
        CreateFileA((dir + "ten.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(QueryFileSize((dir + "ten.bin").c_str()), 10);
    CloseHandle(held);
}

TEST(MakeTemporaryCopyName, CountsPastFilesAndFolders) {
    std::string dir = Scratch() + "copies";
    CreateDirectoryA(dir.c_str(), nullptr);
    EXPECT_EQ(std::string(MakeTemporaryCopyName(dir.c_str()).c_str()), dir + "\\_Uninstall_0.exe");
    WriteBytes(dir + "\\_Uninstall_0.exe", 1);
    CreateDirectoryA((dir + "\\_Uninstall_1.exe").c_str(), nullptr);
    // A stale data or batch file takes its number too.
    WriteBytes(dir + "\\_Uninstall_2.dat", 1);
    WriteBytes(dir + "\\_Uninstall_3.bat", 1);
    EXPECT_EQ(std::string(MakeTemporaryCopyName((dir + "\\").c_str()).c_str()),
              dir + "\\_Uninstall_4.exe");
}

// A clean room is a new folder at each call, directly in the Windows
// temporary folder, which the copy takes for one. Its access list is the
// room's own: Wine keeps of it the grants to SYSTEM and to the owner, and
// none of the read grant to Everyone that a folder made without one gets.
TEST(MakeCleanRoom, MakesANewFolderOfItsOwnInTheWindowsTemporaryFolder) {
    String first = MakeCleanRoom(), second = MakeCleanRoom();
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(second.IsEmpty());
    EXPECT_FALSE(first.Equals(second));
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string prefix = std::string(windows) + "\\Temp\\kwu-";
    EXPECT_EQ(_strnicmp(first.c_str(), prefix.c_str(), prefix.size()), 0) << first.c_str();
    std::string room = first.c_str();
    EXPECT_TRUE(IsInCleanRoom((room + "_Uninstall_0.exe").c_str()));
    EXPECT_FALSE(IsInCleanRoom((room + "sub\\_Uninstall_0.exe").c_str()));
    for (const String* made : {&first, &second}) {
        std::string path = made->c_str();
        char buffer[4096];
        DWORD size = 0;
        ASSERT_TRUE(GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, buffer,
                                     sizeof(buffer), &size));
        char* text = nullptr;
        ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(
            buffer, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
        std::string dacl = text;
        LocalFree(text);
        EXPECT_NE(dacl.find(";;;SY)"), std::string::npos) << dacl;
        for (const char* group : {";;;WD)", ";;;BU)", ";;;AU)", ";;;IU)"})
            EXPECT_EQ(dacl.find(group), std::string::npos) << dacl;
        EXPECT_TRUE(RemoveDirectoryA(path.c_str())) << path;
    }
}

// The user's own temporary folder is never a source an elevated run may take
// its program from: its owner is the user.
TEST(IsAdminOnlySource, RefusesTheUsersOwnFilesAndWhatIsMissing) {
    std::string dir = Scratch();
    WriteBytes(dir + "u.exe", 1);
    WriteBytes(dir + "u.dat", 1);
    EXPECT_EQ(IsAdminOnlySource((dir + "u.exe").c_str(), (dir + "u.dat").c_str()), 0);
    EXPECT_EQ(IsAdminOnlySource((dir + "none.exe").c_str(), (dir + "none.dat").c_str()), 0);
    EXPECT_EQ(IsAdminOnlySource("", ""), 0);
    DeleteFileA((dir + "u.exe").c_str());
    DeleteFileA((dir + "u.dat").c_str());
}

TEST(GetExecutablePath, IsTheRunningModule) {
    char path[MAX_PATH + 1];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    EXPECT_STREQ(GetExecutablePath().c_str(), path);
}

// Under Wine's default code pages, 1252 and 437: a letter that the system
// replaces by a look-alike without saying so (best fit) has no exact form.
TEST(NarrowExactly, ALookAlikeIsNoExactForm) {
    ASSERT_EQ(GetACP(), 1252u);
    ASSERT_EQ(GetOEMCP(), 437u);
    const struct {
        const wchar_t* Text;
        unsigned CodePage;
        bool Exact;
        const char* Spelled;  // as far as it goes
    } cases[] = {
        {L"C:\\Temp", CP_OEMCP, true, "C:\\Temp"},
        {L"Jo\u00e3o", CP_ACP, true, "Jo\xe3o"},
        {L"Jo\u00e3o", CP_OEMCP, false, "Joao"},
        {L"S\u00f8ren", CP_OEMCP, false, "Soren"},
        {L"\u0141ukasz", CP_ACP, false, "Lukasz"},
        {L"\u0418\u0432\u0430\u043d", CP_ACP, false, "????"},
        {L"", CP_ACP, true, ""},
    };
    for (const auto& c : cases) {
        String out;
        EXPECT_EQ(NarrowExactly(c.CodePage, c.Text, &out), c.Exact) << c.Spelled;
        EXPECT_STREQ(out.c_str(), c.Spelled);
    }
}

TEST(GetOSVersionCode, IsStableAndKnownUnderWine) {
    int code = GetOSVersionCode();
    EXPECT_EQ(code, GetOSVersionCode());
    EXPECT_GT(code, 9);
    EXPECT_EQ(IsNTFamily(), 1);
}

TEST(InitDpiScaling, DeclaresAwarenessAndReadsTheScreenOnNewSystems) {
    OSCode = Win7;
    DpiScaleX = DpiScaleY = 1.0f;
    InitDpiScaling();
    EXPECT_TRUE(IsProcessDPIAware());
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(DpiScaleX, GetDeviceCaps(screen, LOGPIXELSX) / 96.0f);
    EXPECT_EQ(DpiScaleY, GetDeviceCaps(screen, LOGPIXELSY) / 96.0f);
    ReleaseDC(nullptr, screen);
}

TEST(InitDpiScaling, LeavesTheFactorsAloneBeforeXP) {
    OSCode = Win2000;
    DpiScaleX = DpiScaleY = 3.0f;  // a value no screen query would give
    InitDpiScaling();
    EXPECT_EQ(DpiScaleX, 3.0f);
    EXPECT_EQ(DpiScaleY, 3.0f);
    DpiScaleX = DpiScaleY = 1.0f;
}

}  // namespace

namespace {

std::string FixturePath(const char* name) {
    std::string path = "Z:";
    for (const char* p = KW_FIXTURE_DIR; *p; p++) path += *p == '/' ? '\\' : *p;
    return path + "\\" + name;
}

TEST(LoadUninstallData, ReadsARealFileAndRefusesOnlyWhatCannotBeOpened) {
    ASSERT_EQ(LoadUninstallData(FixturePath("product_utf8.dat").c_str()), 1);
    EXPECT_STREQ(UninstallConfig.ProgramName.c_str(), "Caf\xE9 Tool");
    EXPECT_STREQ(GetLocalizedText(7).c_str(), "Uninstall Caf\xE9 Tool 2.5");
    EXPECT_EQ(UninstallerTasksList.Count(), 9u);

    std::string dir = Scratch();
    WriteBytes(dir + "empty.dat", 0);
    ASSERT_EQ(LoadUninstallData((dir + "empty.dat").c_str()), 1);
    EXPECT_TRUE(UninstallConfig.ProgramName.IsEmpty());
    EXPECT_EQ(LocalizedTextCount(), 0);
    EXPECT_EQ(LoadUninstallData((dir + "missing.dat").c_str()), 0);
    EXPECT_EQ(LoadUninstallData((dir + "sub").c_str()), 0);
    // Open elsewhere without sharing: cannot be opened here.
    HANDLE locked = CreateFileA((dir + "locked.dat").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_EQ(LoadUninstallData((dir + "locked.dat").c_str()), 0);
    CloseHandle(locked);
}

TEST(LoadUninstallData, LeaveFilesFoldWithTheSystemsCodePage) {
    // With the system's lower-casing, "\xC9" (E acute, capital) matches "\xE9".
    LowerCaseBytes = LowerWithSystem;
    std::string dir = Scratch();
    std::string file = "[LeaveFiles]\r\n1=C:\\Caf\xC9\\A.TXT\r\n2=c:\\caf\xE9\\a.txt\r\n";
    HANDLE f = CreateFileA((dir + "leave.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                           nullptr);
    DWORD written = 0;
    WriteFile(f, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
    CloseHandle(f);
    ASSERT_EQ(LoadUninstallData((dir + "leave.dat").c_str()), 1);
    EXPECT_EQ(LeaveFilesList.Count(), 1u);
    EXPECT_EQ(IsLeaveFile("C:\\CAF\xC9\\a.TxT"), 1);
    LowerCaseBytes = AsciiLowerCaseBytes;
}

struct TrailerCase {
    std::string Tail;  // bytes appended to the executable (or the whole file when Whole)
    bool Whole;
    int32_t Expected;
};

TEST(ReadRunModeTrailer, LastFourBytesOfARealExecutable) {
    std::string dir = Scratch();
    char own[MAX_PATH + 1];
    GetModuleFileNameA(nullptr, own, sizeof(own));
    const TrailerCase cases[] = {
        {std::string("\0\0\0\0", 4), false, 0},
        {std::string("\1\0\0\0", 4), false, 1},
        {std::string("\2\0\0\0", 4), false, 2},
        {std::string("\0\0\0\1", 4), false, 0x01000000},
        {std::string("\1\0", 2), true, -1},  // shorter than a trailer
        {std::string(), true, -1},
        {std::string("\1\0\0\0", 4), true, 1},
    };
    for (const TrailerCase& c : cases) {
        std::string path = dir + "trailer.exe";
        if (c.Whole) {
            DeleteFileA(path.c_str());
        } else {
            ASSERT_TRUE(CopyFileA(own, path.c_str(), FALSE));
        }
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
        SetFilePointer(f, 0, nullptr, FILE_END);
        DWORD written = 0;
        WriteFile(f, c.Tail.data(), static_cast<DWORD>(c.Tail.size()), &written, nullptr);
        CloseHandle(f);
        int32_t value = 12345;
        EXPECT_EQ(ReadRunModeTrailerFrom(path.c_str(), &value), TrailerRead) << c.Expected;
        EXPECT_EQ(value, c.Expected);
    }
    int32_t value = 12345;
    EXPECT_EQ(ReadRunModeTrailerFrom((dir + "no-such.exe").c_str(), &value), TrailerUnreadable);
    EXPECT_EQ(value, 12345) << "unchanged when unreadable";
    // Held open elsewhere for writing without sharing: unreadable.
    HANDLE locked = CreateFileA((dir + "trailer.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadRunModeTrailerFrom((dir + "trailer.exe").c_str(), &value), TrailerUnreadable);
    CloseHandle(locked);
    // The running executable itself: the test program has no trailer, so its
    // last bytes are whatever the linker left; the call must still succeed.
    EXPECT_EQ(ReadRunModeTrailer(&value), TrailerRead);
}

// The test program's own image as a signing tool leaves it: `beforeTable`
// after the image, then a certificate table of `length` bytes that the
// security directory names, then `after`.
std::string SignedImage(const std::string& image, const std::string& beforeTable, DWORD length,
                        const std::string& after = "") {
    std::string b = image + beforeTable;
    DWORD pe = 0, at = static_cast<DWORD>(b.size());
    memcpy(&pe, &b[0x3C], 4);
    bool plus = static_cast<unsigned char>(b[pe + 24]) == 0x0B && b[pe + 25] == 0x02;
    size_t entry = pe + 24 + (plus ? 112 : 96) + 4 * 8;
    memcpy(&b[entry], &at, 4);
    memcpy(&b[entry + 4], &length, 4);
    return b + std::string(16, '\x30') + after;
}

TEST(ReadRunModeTrailer, BeforeTheCertificateTableOfASignedExecutable) {
    std::string dir = Scratch();
    char own[MAX_PATH + 1];
    GetModuleFileNameA(nullptr, own, sizeof(own));
    HANDLE f = CreateFileA(own, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    std::string image(GetFileSize(f, nullptr), '\0');
    DWORD read = 0;
    ReadFile(f, &image[0], static_cast<DWORD>(image.size()), &read, nullptr);
    CloseHandle(f);
    ASSERT_EQ(read, image.size());
    std::string padding((8 - (image.size() + 4) % 8) % 8, '\0');
    const std::string one("\1\0\0\0", 4), two("\2\0\0\0", 4);
    const struct {
        const char* Name;
        std::string Bytes;
        int Result;
        int32_t Expected;
    } cases[] = {
        {"stamped, then signed", SignedImage(image, padding + one, 16), TrailerRead, 1},
        {"other data after the table: the last four bytes",
         SignedImage(image, padding + one, 16, two), TrailerRead, 2},
        {"a table past the end", SignedImage(image, padding + one, 17), TrailerUnreadable, 7},
        {"a table shorter than its header", SignedImage(image, padding + one, 4), TrailerUnreadable,
         7},
    };
    std::string path = dir + "signed.exe";
    for (const auto& c : cases) {
        HANDLE out =
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(out, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(out, c.Bytes.data(), static_cast<DWORD>(c.Bytes.size()), &written, nullptr);
        CloseHandle(out);
        int32_t value = 7;
        EXPECT_EQ(ReadRunModeTrailerFrom(path.c_str(), &value), c.Result) << c.Name;
        EXPECT_EQ(value, c.Expected) << c.Name;
    }
}

}  // namespace
