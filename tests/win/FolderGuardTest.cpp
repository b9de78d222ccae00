// Folder-deletion records that name what belongs to the system or to another
// user, end to end: each spelled so that no plain comparison of the record's
// text finds it (WoW64's Sysnative alias, a link earlier in the path, a
// profile that only the machine's profile list names, the XP-style profiles
// folder), while the product's own folders, one of them reached through a
// link and one holding links to someone else's files, still go. Links are
// Unix symbolic links in the prefix, which Wine shows as directory reparse
// points and follows like junctions.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "E2EHarness.h"
#include "RegistryHelpers.h"

using namespace e2e;

namespace {

const std::string Product = "C:\\Program Files\\Kestrelwyn Folder Tool";
const std::string Tools = "C:\\KwFolderTools";  // the log; stays
// Someone else's files, which links inside the product's folder point to.
const std::string Outside = "C:\\KwFolderOutside";
// A second user's profile in the profiles folder, and a third one that only
// the profile list names.
const std::string Alice = "C:\\users\\kwalice";
const std::string Carol = "C:\\KwProfiles\\kwcarol";
const std::string CarolListKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-1-2-3-1077";
// Links: to Alice's profile, to the product, and the Windows Vista
// compatibility spelling of the profiles folder.
const std::string AliceAlias = "C:\\KwProfileAlias";
const std::string ProductAlias = "C:\\KwProductAlias";
const std::string OldProfiles = "C:\\Documents and Settings";
const std::string SystemMarker = "C:\\windows\\system32\\kw_folder_guard_marker.txt";

const char* const AllSystems =
    "Win95=1\r\nWinNT4=1\r\nWin98=1\r\nWinMe=1\r\nWin2000=1\r\nWinXP=1\r\nWinServer2003=1\r\n"
    "WinVista=1\r\nWinServer2008=1\r\nWin7=1\r\nWin8=1\r\nWinServer2012=1\r\n";

// The Unix path of a Windows path, from Wine's own export; empty elsewhere.
std::string UnixPath(const std::string& path) {
    typedef char*(CDECL * UnixNameFn)(const wchar_t*);
    UnixNameFn unixName = reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH];
    if (!unixName || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return "";
    char* name = unixName(wide);
    if (!name) return "";
    std::string result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Starts a Unix program of /bin with its arguments. Wine's handle of a Unix
// process does not tell when it has ended: the caller waits for its effect.
bool StartUnixProgram(const std::string& program, const std::string& arguments) {
    std::string application = "Z:\\bin\\" + program;
    std::string commandLine = program + " " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(application.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return false;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

// Whether `path` is a link, asked until it is `wanted` or 5 s have passed.
bool WaitForLink(const std::string& path, bool wanted) {
    for (int i = 0;; i++) {
        DWORD attributes = GetFileAttributesA(path.c_str());
        bool link = attributes != INVALID_FILE_ATTRIBUTES &&
                    (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (link == wanted || i == 100) return link;
        Sleep(50);
    }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Makes `link` a symbolic link to the folder `target`; true when Wine then
// shows it as a directory link.
bool MakeLink(const std::string& link, const std::string& target) {
    std::string from = UnixPath(link), to = UnixPath(target);
    return !from.empty() && !to.empty() &&
           StartUnixProgram("ln", "-s " + Quoted(to) + " " + Quoted(from)) &&
           WaitForLink(link, true);
}

// Removes the link itself (never what it points to; Wine refuses to remove
// a Unix link through RemoveDirectoryA).
void RemoveLink(const std::string& link) {
    std::string from = UnixPath(link);
    DWORD attributes = GetFileAttributesA(link.c_str());
    if (from.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    if (StartUnixProgram("rm", "-f " + Quoted(from))) WaitForLink(link, false);
}

bool FolderExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FolderTask(const std::string& name, const std::string& address) {
    return "[" + name + "]\r\nType=6\r\n" + AllSystems + "Address=" + address +
           "\r\nRecursive=1\r\nForce=1\r\n";
}

// A hostile record: its folder, a file in it that must stay, and the
// folder the record names.
struct Hostile {
    const char* Name;
    std::string Folder;   // made before the run, with a marker file
    std::string Address;  // what the record names
};

class FolderGuard : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        MakeFreshFolder(Tools);
    }
    void TearDown() override { Clean(); }

    void Clean() {
        for (const std::string& link :
             {AliceAlias, ProductAlias, OldProfiles, Product + "\\plugins\\shared"})
            RemoveLink(link);
        for (const std::string& folder :
             {Product, Tools, Outside, Alice, std::string("C:\\KwProfiles")})
            RemoveTree(folder);
        DeleteFileA(SystemMarker.c_str());
        RawDeleteTree(HKEY_LOCAL_MACHINE, CarolListKey);
        CleanTemporaryCopies();
    }
};

TEST_F(FolderGuard, RecordsNamingSystemOrUserFoldersAnyWayLeaveThemAndTheProductStillGoes) {
    const std::vector<Hostile> hostile = {
        // The 64-bit system folder as a 32-bit process names it.
        {"Sysnative", "", "C:\\Windows\\Sysnative"},
        // A second user's folders, which the running account's shell
        // does not name.
        {"AliceDesktop", Alice + "\\Desktop", Alice + "\\Desktop"},
        {"AliceDownloads", Alice + "\\Downloads", Alice + "\\Downloads"},
        // Reached through a link earlier in its path.
        {"ThroughLink", Alice + "\\Documents", AliceAlias + "\\Documents"},
        // The profiles folder under its older name, a link as on Vista.
        {"OldSpelling", Alice + "\\Music", OldProfiles + "\\kwalice\\Music"},
        // A profile outside the profiles folder that only the list names.
        {"ListedProfile", Carol + "\\Desktop", Carol + "\\Desktop"},
    };
    for (const Hostile& h : hostile) {
        if (h.Folder.empty()) continue;
        MakeFreshFolder(h.Folder);
        WriteFileBytes(h.Folder + "\\keep.txt", "the user's");
    }
    WriteFileBytes(SystemMarker, "the system's");
    // Empty, so that only the guard keeps it when a record lists it as made.
    MakeFreshFolder(Alice + "\\Contacts");
    ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, CarolListKey, "ProfileImagePath", Carol));

    // The product: its own cache, named through a link to the product
    // folder, and plugins that hold a link to someone else's folder.
    MakeFreshFolder(Product + "\\cache\\deep");
    MakeFreshFolder(Product + "\\plugins\\one");
    MakeFreshFolder(Outside);
    WriteFileBytes(Outside + "\\precious.txt", "someone else's");
    SetFileAttributesA((Outside + "\\precious.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFileBytes(Product + "\\cache\\deep\\index.dat", "cache");
    WriteFileBytes(Product + "\\cache\\readonly.dat", "cache");
    SetFileAttributesA((Product + "\\cache\\readonly.dat").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFileBytes(Product + "\\plugins\\one\\plugin.dll", "MZ");
    if (!MakeLink(AliceAlias, Alice) || !MakeLink(ProductAlias, Product) ||
        !MakeLink(OldProfiles, "C:\\users") || !MakeLink(Product + "\\plugins\\shared", Outside))
        GTEST_SKIP() << "this Wine makes no folder links that show as reparse points";
    // Wine shows a Unix link to a file as the file itself (no reparse point,
    // and deleting it deletes the target), so only folder links are shown.
    SetFileAttributesA(Outside.c_str(), FILE_ATTRIBUTE_HIDDEN);
    DWORD outsideAttributes = GetFileAttributesA(Outside.c_str());

    std::string items = "Items=";
    std::string tasks;
    for (const Hostile& h : hostile) {
        items += std::string(h.Name) + ",";
        tasks += FolderTask(h.Name, h.Address);
    }
    std::string data =
        ToolLocalization() +
        "[UninstallerConfig]\r\nProgramName=Tool\r\nUserThatInstalled=root\r\n"
        "CanBeUninstalledByOthers=1\r\n[CloseItemsUninstaller]\r\nUninstCheckForInstances=0\r\n"
        "[UninstallerTasks]\r\n" +
        items + "OwnCache,OwnPlugins\r\n" + tasks +
        FolderTask("OwnCache", ProductAlias + "\\cache") +
        FolderTask("OwnPlugins", Product + "\\plugins") + "[CreatedFiles]\r\n1=" + Product +
        "\\uninstall.exe\r\n2=" + Product + "\\uninstall.dat\r\n[CreatedFolders]\r\n1=" + Product +
        "\r\n2=" + AliceAlias + "\\Contacts\\\r\n";
    PlaceUninstaller(Product + "\\uninstall.exe", 0);
    WriteFileBytes(Product + "\\uninstall.dat", data);
    const std::string log = Tools + "\\uninstall.log";
    RunOutcome run = RunAndWatch(
        Quoted(Product + "\\uninstall.exe") + " /VERYSILENT /SUPPRESSMSGBOXES /LOG=" + Quoted(log),
        nullptr, 60000);
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    EXPECT_TRUE(run.Boxes.empty()) << run.Describe();
    for (DWORD code : run.ExitCodes) EXPECT_EQ(code, 0u) << run.Describe();

    // The machine as it was.
    EXPECT_TRUE(FileExists(SystemMarker));
    EXPECT_TRUE(FolderExists(Alice + "\\Contacts")) << "an empty folder of a user, listed as made";
    for (const Hostile& h : hostile) {
        if (!h.Folder.empty()) {
            EXPECT_TRUE(FileExists(h.Folder + "\\keep.txt")) << h.Name;
        }
    }
    EXPECT_EQ(ReadFileBytes(Outside + "\\precious.txt"), "someone else's");
    EXPECT_EQ(GetFileAttributesA((Outside + "\\precious.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
        << "attributes are never changed through a link";
    EXPECT_EQ(GetFileAttributesA(Outside.c_str()), outsideAttributes)
        << "nor the folder's it points to";
    // The product's own folders, the one named through a link included.
    EXPECT_FALSE(FolderExists(Product + "\\cache"));
    EXPECT_FALSE(FolderExists(Product + "\\plugins\\one"));
    EXPECT_FALSE(FileExists(Product + "\\uninstall.dat"));

    std::string text = ReadFileBytes(log);
    const std::string refused = ": refused, a folder of the system or above one";
    for (const Hostile& h : hostile) {
        std::string start = "delete folder with its contents " + h.Address;
        size_t at = text.find(start);
        // Sysnative exists only for a 32-bit process.
        if (h.Folder.empty() && !run.Wow64) {
            EXPECT_NE(text.find("delete folder " + h.Address + ": not there"), std::string::npos)
                << text;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << h.Name << "\n" << text;
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? end : end - at);
        EXPECT_NE(line.find(refused), std::string::npos) << h.Name << ": " << line;
    }
    EXPECT_NE(text.find("remove folder " + AliceAlias + "\\Contacts\\ ("), std::string::npos)
        << text;
    EXPECT_NE(text.find("delete folder with its contents " + ProductAlias + "\\cache: done"),
              std::string::npos)
        << text;
}

}  // namespace
