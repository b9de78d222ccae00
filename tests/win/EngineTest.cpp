// The uninstall phases in-process, against the prefix's real files and
// registry: each run starts from a data file's text, as a product's would.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "RegistryHelpers.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.Data.h"
#include "Uninstaller.Run.h"
#include "Uninstaller.Tasks.h"
#include "Uninstaller.State.h"

namespace {

// The per-test folder under the temporary path, ending in a backslash.
std::string Scratch() {
    char temp[MAX_PATH + 1];
    GetTempPathA(sizeof(temp), temp);
    return std::string(temp) + "kw_engine\\";
}

// Creates or overwrites the file. A failed ASSERT_NE returns only from this helper, so the test
// goes on and later checks report the consequence.
void Write(const std::string& path, const std::string& bytes = "x") {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

// True for folders as well as files.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// `folder` must end in a backslash. Attributes are cleared before each delete so that read-only,
// hidden or system entries go too. A missing folder leaves both the search and RemoveDirectoryA
// failing without effect.
void Remove(const std::string& folder) {
    std::string pattern = folder + "*";
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern.c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                Remove(path + "\\");
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

class Engine : public ::testing::Test {
protected:
    // Leftovers from an earlier aborted run are removed before the folder is made.
    void SetUp() override {
        OSCode = Win7;
        Remove(dir_);
        CreateDirectoryA(dir_.c_str(), nullptr);
    }
    // ResetUninstallData clears the parsed lists so no test sees another's items. Both hives' test
    // keys are dropped whatever the test did.
    void TearDown() override {
        ResetUninstallData();
        Remove(dir_);
        RawDeleteTree(HKEY_CURRENT_USER, "Software\\KwEngineTest");
        RawDeleteTree(HKEY_LOCAL_MACHINE, "Software\\KwEngineTest");
    }
    // Fills the global lists that RunUninstallPhases consumes.
    void Load(const std::string& text) { ParseUninstallData(text.data(), text.size()); }
    // A task group with the flag of the running system (Win7) set.
    static std::string Task(const std::string& name, const std::string& keys) {
        // Without the Win7 flag a group would be skipped on this system, as the Off group in
        // FileAndFolderTasks shows.
        return "[" + name + "]\r\nWin7=1\r\n" + keys;
    }
    const std::string dir_ = Scratch();
};

TEST_F(Engine, PhasesRemoveKeysFilesAndFoldersDeepestFirstAndLeaveWhatMustStay) {
    std::string app = dir_ + "App\\";
    CreateDirectoryA(app.c_str(), nullptr);
    CreateDirectoryA((app + "Data").c_str(), nullptr);
    CreateDirectoryA((app + "Keep").c_str(), nullptr);
    Write(app + "Data\\a.bin");
    Write(app + "ro.txt");
    SetFileAttributesA((app + "ro.txt").c_str(),
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    Write(app + "Keep\\settings.ini");
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, "Software\\KwEngineTest\\Plain\\Sub"));
    ASSERT_TRUE(RawCreate(HKEY_CURRENT_USER, "Software\\KwEngineTest\\Forced\\Sub\\Deeper"));
    ASSERT_TRUE(RawCreate(HKEY_LOCAL_MACHINE, "Software\\KwEngineTest\\Machine"));
    // K3, the parent, is listed after its child K1, and the folders are listed shallowest first;
    // the outcome checks that removal is still deepest first. The LeaveFiles entry differs from
    // the created path in letter case and has a space on each side, yet the file stays, so both
    // are ignored when matching.
    Load(
        "[DoneTasks]\r\nItems=K1,K2,K3,K0\r\n"
        "[K1]\r\nType=0\r\nBaseKey=0\r\nKeyPath=Software\\KwEngineTest\\Plain\r\n"
        "[K2]\r\nType=0\r\nBaseKey=1\r\nKeyPath=Software\\KwEngineTest\\Machine\r\n"
        "[K3]\r\nType=0\r\nBaseKey=0\r\nKeyPath=Software\\KwEngineTest\r\n"
        "[K0]\r\nType=0\r\nBaseKey=0\r\nKeyPath=\r\n"
        "[UninstallerTasks]\r\nItems=F\r\n"
        "[F]\r\nType=1\r\nBaseKey=0\r\nKey=Software\\KwEngineTest\\Forced\r\nForceRemove=1\r\n"
        "[CreatedFiles]\r\n1=" +
        app + "Data\\a.bin\r\n2=" + app + "ro.txt\r\n3=" + app +
        "Keep\\settings.ini\r\n"
        "[CreatedFolders]\r\n1=" +
        app + "\r\n2=" + app + "Data\r\n3=" + app +
        "Keep\r\n"
        "[LeaveFiles]\r\n1= " +
        dir_ + "APP\\keep\\SETTINGS.INI \r\n");
    RunUninstallPhases(nullptr);

    EXPECT_FALSE(Exists(app + "Data\\a.bin"));
    EXPECT_FALSE(Exists(app + "ro.txt")) << "read-only, hidden and system files go too";
    EXPECT_FALSE(Exists(app + "Data")) << "the deeper folder went first";
    EXPECT_TRUE(Exists(app + "Keep\\settings.ini")) << "a left file stays";
    EXPECT_TRUE(Exists(app + "Keep")) << "and so does its folder";
    EXPECT_TRUE(Exists(app)) << "and the folder above it";
    // A plain delete leaves a key with subkeys; a forced one takes the tree;
    // the parent, listed too, still has the plain key below it.
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, "Software\\KwEngineTest\\Plain"));
    EXPECT_FALSE(RawExists(HKEY_CURRENT_USER, "Software\\KwEngineTest\\Forced"));
    EXPECT_TRUE(RawExists(HKEY_CURRENT_USER, "Software\\KwEngineTest"));
    EXPECT_FALSE(RawExists(HKEY_LOCAL_MACHINE, "Software\\KwEngineTest\\Machine"));
    // Every list, the registry keys one included, is counted together.
    EXPECT_EQ(DoneTasksList.Count() + UninstallerTasksList.Count() + RegistryKeysList.Count() +
                  CreatedFilesList.Count() + CreatedFoldersList.Count(),
              0u)
        << "the lists are emptied";
}

TEST_F(Engine, FileAndFolderTasks) {
    std::string src = dir_ + "source.txt";
    Write(src, "content");
    Write(dir_ + "ro-full.txt", "old");
    SetFileAttributesA((dir_ + "ro-full.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    Write(dir_ + "ro-empty.txt", "");
    SetFileAttributesA((dir_ + "ro-empty.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    Write(dir_ + "gone.txt");
    CreateDirectoryA((dir_ + "Cache").c_str(), nullptr);
    CreateDirectoryA((dir_ + "Cache\\Sub").c_str(), nullptr);
    Write(dir_ + "Cache\\f.txt");
    Write(dir_ + "Cache\\Sub\\g.txt");
    CreateDirectoryA((dir_ + "Tree").c_str(), nullptr);
    CreateDirectoryA((dir_ + "Tree\\Sub").c_str(), nullptr);
    Write(dir_ + "Tree\\Sub\\ro.txt");
    SetFileAttributesA((dir_ + "Tree\\Sub\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    CreateDirectoryA((dir_ + "Unforced").c_str(), nullptr);
    Write(dir_ + "Unforced\\ro.txt");
    SetFileAttributesA((dir_ + "Unforced\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    // Types as the checks below bear out: 3 copies, 4 deletes a file, 5 makes a folder, 6 deletes
    // a folder. M's address ends in a space and the folder is still made without it. Off is built
    // without Task and carries only Win8=1, so on Win7 it does nothing.
    Load("[UninstallerTasks]\r\nItems=C1,C2,C3,D1,D2,M,R1,R2,R3,Off\r\n" +
         Task("C1", "Type=3\r\nSourceFile=" + src + "\r\nDestinationFile=" + dir_ +
                        "New\\Sub\\copy.txt\r\n") +
         Task("C2",
              "Type=3\r\nSourceFile=" + src + "\r\nDestinationFile=" + dir_ + "ro-full.txt\r\n") +
         Task("C3",
              "Type=3\r\nSourceFile=" + src + "\r\nDestinationFile=" + dir_ + "ro-empty.txt\r\n") +
         Task("D1", "Type=4\r\nFilePath=" + dir_ + "gone.txt\r\n") +
         Task("D2", "Type=4\r\nFilePath=" + dir_ + "Cache\r\n") +
         Task("M", "Type=5\r\nAddress=" + dir_ + "Made\\Deeper \r\n") +
         Task("R1", "Type=6\r\nAddress=" + dir_ + "Cache\r\nRecursive=0\r\n") +
         Task("R2", "Type=6\r\nAddress=" + dir_ + "Tree\r\nRecursive=1\r\nForce=1\r\n") +
         Task("R3", "Type=6\r\nAddress=" + dir_ + "Unforced\r\nForce=0\r\n") +
         "[Off]\r\nType=4\r\nWin8=1\r\nFilePath=" + dir_ + "source.txt\r\n");
    RunUninstallPhases(nullptr);

    EXPECT_TRUE(Exists(dir_ + "New\\Sub\\copy.txt")) << "missing folders are made first";
    // Sixteen bytes leave room for the seven of "content" and show any longer leftover.
    char text[16] = "";
    HANDLE f = CreateFileA((dir_ + "ro-full.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    DWORD read = 0;
    ReadFile(f, text, sizeof(text) - 1, &read, nullptr);
    CloseHandle(f);
    EXPECT_EQ(std::string(text, read), "content")
        << "a read-only destination with content is replaced";
    // Only the read-only bit is compared; the copy's failure shows in the attribute staying set.
    EXPECT_EQ(GetFileAttributesA((dir_ + "ro-empty.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
        << "an empty read-only destination keeps its attributes, so the copy fails";
    EXPECT_FALSE(Exists(dir_ + "gone.txt"));
    EXPECT_TRUE(Exists(dir_ + "Made\\Deeper"));
    EXPECT_FALSE(Exists(dir_ + "Cache\\f.txt")) << "files go without the recursive option";
    EXPECT_TRUE(Exists(dir_ + "Cache\\Sub\\g.txt")) << "subfolders stay without it";
    EXPECT_FALSE(Exists(dir_ + "Tree")) << "recursive and forced: everything goes";
    EXPECT_TRUE(Exists(dir_ + "Unforced\\ro.txt")) << "a read-only file stays without force";
    EXPECT_TRUE(Exists(src)) << "a task for another system does nothing";
}

// DeleteFolder returns 0 when it refuses and 1 once the folder is gone, as checked here.
TEST_F(Engine, AFolderTaskNeverEmptiesASystemFolderNorFollowsALink) {
    // The temporary folder is one of the system's: its files stay.
    char temp[MAX_PATH + 1];
    GetTempPathA(sizeof(temp), temp);
    std::string marker = std::string(temp) + "kw_engine_marker.txt";
    Write(marker);
    EXPECT_EQ(DeleteFolder(temp, true, true), 0);
    EXPECT_TRUE(Exists(marker));
    DeleteFileA(marker.c_str());
    char windows[MAX_PATH + 1];
    GetWindowsDirectoryA(windows, sizeof(windows));
    // "\\." and "system32\\.." both name the Windows folder itself, so the refusal must hold after
    // those parts are resolved.
    for (std::string folder :
         {std::string("C:\\"), std::string(windows), std::string(windows) + "\\.",
          std::string(windows) + "\\system32\\..", std::string("C:\\users")}) {
        EXPECT_EQ(DeleteFolder(folder.c_str(), false, false), 0) << folder;
    }
    // A link inside a product's folder is removed as a link; what it points
    // to stays.
    std::string outside = dir_ + "Outside\\";
    CreateDirectoryA(outside.c_str(), nullptr);
    Write(outside + "precious.txt");
    std::string product = dir_ + "Product\\";
    CreateDirectoryA(product.c_str(), nullptr);
    typedef BOOLEAN(WINAPI * LinkFn)(LPCSTR, LPCSTR, DWORD);
    // Looked up at run time; the flag value 1 asks for a directory link. If Wine makes none that
    // shows as a reparse point, the link half of the test is skipped.
    LinkFn link = reinterpret_cast<LinkFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
    bool linked = link && link((product + "Link").c_str(), outside.c_str(), 1 /* directory */);
    if (!linked ||
        !(GetFileAttributesA((product + "Link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)) {
        GTEST_SKIP() << "this Wine makes no directory links that show as reparse points";
    }
    // The link is gone with the product folder, while the file it pointed to stays.
    EXPECT_EQ(DeleteFolder(product.c_str(), true, true), 1);
    EXPECT_FALSE(Exists(product));
    EXPECT_TRUE(Exists(outside + "precious.txt"));
}

}  // namespace
