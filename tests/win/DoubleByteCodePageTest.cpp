// The data file read with the system's lower-casing in a double-byte code
// page. CTest runs this program with LC_ALL=ja_JP.UTF-8, from which Wine
// takes code page 932 as the process's ANSI code page; the registry's
// CodePage values are not read by Wine, and a child process started from
// here would inherit the Unix locale of this one, whatever its environment
// block says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SharedStructuresInstUninst.h"
#include "Uninstaller.DataFile.h"
#include "Uninstaller.h"

namespace {

std::string WriteDataFile(const char* name, const std::string& bytes) {
    char temp[MAX_PATH + 1];
    GetTempPathA(sizeof(temp), temp);
    std::string path = std::string(temp) + name;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (f != INVALID_HANDLE_VALUE) {
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(f);
    }
    return path;
}

struct SystemLowerCase {
    SystemLowerCase() { LowerCaseBytes = LowerWithSystem; }
    ~SystemLowerCase() { LowerCaseBytes = AsciiLowerCaseBytes; }
};

TEST(LoadUninstallData, NamesEndingInALeadByteUnderCodePage932) {
    ASSERT_EQ(GetACP(), 932u) << "run this program with LC_ALL=ja_JP.UTF-8 (as CTest does)";
    ASSERT_TRUE(IsDBCSLeadByte(0x81));
    ASSERT_TRUE(IsDBCSLeadByte(0x91));
    SystemLowerCase lower;
    struct {
        const char* Label;
        std::string Bytes;
        std::vector<int> Types;
    } const cases[] = {
        // U+00C1 is C3 81 in UTF-8; C3 is a single byte in 932, 81 a lead byte.
        {"utf-8",
         "\xEF\xBB\xBF[DoneTasks]\r\nItems=Y\xC3\x81\r\n[Y\xC3\x81]\r\nType=4\r\n"
         "VariableName=V\r\n",
         {4}},
        {"ansi",
         "[DoneTasks]\r\nItems=Y\x91,z\x81\r\n[Y\x91]\r\nType=4\r\nVariableName=V\r\n"
         "[Z\x81]\r\nTYPE=5\r\n",
         {4, 5}},
    };
    for (const auto& c : cases) {
        std::string path = WriteDataFile("kw_dbcs.dat", c.Bytes);
        ASSERT_EQ(LoadUninstallData(path.c_str()), 1) << c.Label;
        ASSERT_EQ(DoneTasksList.Count(), c.Types.size()) << c.Label;
        for (size_t i = 0; i < c.Types.size(); i++)
            EXPECT_EQ(DoneTasksList[i].Type, c.Types[i]) << c.Label << ", item " << i;
        DeleteFileA(path.c_str());
    }
}

}  // namespace
