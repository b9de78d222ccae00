// The vendor tool as the Windows console program, on the uninstaller under
// test: the trailer it writes is the one the uninstaller reads.
#include <gtest/gtest.h>

#include <string>

#include "E2EHarness.h"

using namespace e2e;

namespace {

const std::string Folder = "C:\\KwToolTest";

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string Kwu(const std::string& arguments, DWORD* code) {
    std::string output;
    *code = RunConsoleProgram(Quoted(HarnessFolder() + "kwu.exe") + " " + arguments, &output);
    return output;
}

class KwuTool : public ::testing::Test {
protected:
    void SetUp() override { MakeFreshFolder(Folder); }
    void TearDown() override { RemoveTree(Folder); }
};

TEST_F(KwuTool, StampsTheBuiltUninstallerAsItsTrailerIsRead) {
    std::string exe = Folder + "\\uninstall.exe";
    std::string built = ReadFileBytes(UninstallerUnderTest());
    ASSERT_FALSE(built.empty());
    WriteFileBytes(exe, built);
    DWORD code = 0;
    EXPECT_EQ(Kwu("stamp " + Quoted(exe), &code), exe + ": no run-mode trailer\r\n");
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Kwu("stamp " + Quoted(exe) + " 1", &code),
              exe + ": run-mode trailer 1 (appended)\r\n");
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Kwu("stamp " + Quoted(exe) + " 0", &code), exe + ": run-mode trailer 0 (was 1)\r\n");
    // The image, zeros up to where the trailer ends on a multiple of 8 (so
    // that a signing tool appends right after it), and the trailer.
    std::string padding((8 - (built.size() + 4) % 8) % 8, '\0');
    EXPECT_TRUE(ReadFileBytes(exe) == built + padding + std::string(4, '\0'));
    EXPECT_EQ(Kwu("stamp " + Quoted(exe) + " 2", &code).find("kwu: "), 0u);
    EXPECT_EQ(code, 2u);
}

TEST_F(KwuTool, ChecksAFileAndSaysWhenItCannotReadOne) {
    std::string data = Folder + "\\uninstall.dat";
    WriteFileBytes(data, "[DoneTasks]\r\nItems=Gone\r\n");
    DWORD code = 0;
    std::string out = Kwu("check " + Quoted(data), &code);
    EXPECT_EQ(code, 1u);
    EXPECT_NE(out.find(data + ": [DoneTasks] Items: group \"Gone\" is missing"), std::string::npos)
        << out;
    out = Kwu("check " + Quoted(Folder + "\\missing.dat"), &code);
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(out.find("kwu: cannot read "), 0u) << out;
    EXPECT_EQ(Kwu("--help", &code).find("usage: kwu check"), 0u);
    EXPECT_EQ(code, 0u);
}

}  // namespace
