// A library planted beside the executable and beside its temporary copy,
// named like the COM library that start-up loads, is never loaded. Wine is
// told to prefer such a file to its own library, and a program that loads
// the name the plain way does take it, which the test shows first.
// The library and the plain loader are built in the width of the exe under
// test: a library of the other width would be passed over for that reason
// alone.
#include <gtest/gtest.h>

#include <string>

#include "E2EHarness.h"

using namespace e2e;

namespace {

const std::string Product = "C:\\Program Files\\Kw Planted Test";
const char* const Planted = "Ole32.dll";

// Makes Wine prefer a library file of the name to its own for programs
// named `exeName` while the guard lives (Wine takes the override from the
// registry when the program starts; one put in the environment reaches only
// the first program).
class NativeFirstGuard {
public:
    NativeFirstGuard(const std::string& exeName, const std::string& library)
        : key_("Software\\Wine\\AppDefaults\\" + exeName) {
        HKEY key;
        std::string path = key_ + "\\DllOverrides";
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return;
        const char order[] = "native,builtin";
        RegSetValueExA(key, library.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                       sizeof(order));
        RegCloseKey(key);
    }
    ~NativeFirstGuard() {
        RegDeleteKeyA(HKEY_CURRENT_USER, (key_ + "\\DllOverrides").c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
    }
    NativeFirstGuard(const NativeFirstGuard&) = delete;
    NativeFirstGuard& operator=(const NativeFirstGuard&) = delete;

private:
    std::string key_;
};

std::string Marker(const std::string& folder) { return folder + Planted + ".loaded"; }

// The test programs of the exe under test's width.
std::string TestProgram(const std::string& name) {
    return HarnessFolder() + (UninstallerMachine() == 0x14C ? "i386\\" : "") + name;
}

class PlantedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        CleanTemporaryCopies();
        MakeFreshFolder(Product);
        Plant(Product + "\\");
        Plant(TemporaryFolder());
    }
    void TearDown() override {
        CleanTemporaryCopies();
        RemoveTree(Product);
        DeleteFileA((TemporaryFolder() + Planted).c_str());
        DeleteFileA(Marker(TemporaryFolder()).c_str());
        DeleteFileA((TemporaryFolder() + "library_loader.exe").c_str());
    }
    void Plant(const std::string& folder) {
        WriteFileBytes(folder + Planted, ReadFileBytes(TestProgram("kw_planted_library.dll")));
        DeleteFileA(Marker(folder).c_str());
    }
};

TEST_F(PlantedLibrary, IsTakenByAPlainLoadButNeverByTheUninstaller) {
    std::string temp = TemporaryFolder();
    NativeFirstGuard loader("library_loader.exe", "ole32");
    NativeFirstGuard first("uninstall.exe", "ole32");
    NativeFirstGuard copy("_Uninstall_0.exe", "ole32");

    // The plant works: a program beside it that loads the name plainly takes it.
    WriteFileBytes(temp + "library_loader.exe", ReadFileBytes(TestProgram("library_loader.exe")));
    RunOutcome control = RunAndWatch("\"" + temp + "library_loader.exe\" " + Planted);
    ASSERT_FALSE(control.TimedOut) << control.Describe();
    ASSERT_TRUE(FileExists(Marker(temp))) << "the planted library was not taken by a plain load";
    DeleteFileA(Marker(temp).c_str());

    // The first start beside one plant, its copy beside the other, up to the copy's question.
    PlaceUninstaller(Product + "\\uninstall.exe", 0);
    WriteFileBytes(Product + "\\uninstall.dat",
                   "[UninstallerConfig]\r\nProgramName=Tool\r\nCanBeUninstalledByOthers=1\r\n");
    RunOutcome run =
        RunAndWatch("\"" + Product + "\\uninstall.exe\"", [](const SeenBox&) { return IDNO; });
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    ASSERT_GE(run.Started.size(), 1u) << "the copy was started\n" << run.Describe();
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    EXPECT_FALSE(FileExists(Marker(Product + "\\")))
        << "loaded by: " << ReadFileBytes(Marker(Product + "\\"));
    EXPECT_FALSE(FileExists(Marker(temp))) << "loaded by: " << ReadFileBytes(Marker(temp));
}

}  // namespace
