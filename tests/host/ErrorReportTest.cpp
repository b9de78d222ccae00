#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "CSVParser.h"
#include "OnErrorUninstaller.h"
#include "Registry.h"
#include "Uninstaller.Data.h"
#include "Uninstaller.Driver.Decision.h"
#include "Uninstaller.Run.Progress.h"

namespace {

TEST(ErrorReport, FullTextWithPaddedDateAndTime) {
    const struct {
        ReportTime Time;
        const char* When;
    } cases[] = {
        {{2014, 3, 5, 8, 7, 9}, "2014/03/05 at 08:07:09"},
        {{2026, 12, 31, 23, 59, 59}, "2026/12/31 at 23:59:59"},
        {{2000, 10, 1, 0, 0, 0}, "2000/10/01 at 00:00:00"},
    };
    for (const auto& c : cases) {
        char report[1024];
        FormatErrorReport(report, sizeof(report), c.Time, 0xC0000094u, "Uninstaller.Run", 1234);
        EXPECT_EQ(std::string(report),
                  std::string("We are sorry, but the uninstaller has stopped working due to an "
                              "error:\r\n\r\n"
                              "Error detected on: ") +
                      c.When +
                      "\r\n"
                      "Error description: Division by zero \r\n"
                      "Module name: Uninstaller.Run\r\n"
                      "Error line: 1234\r\n\r\n"
                      "Please report the circumstances of this error to the vendor of the "
                      "program you are trying to uninstall.")
            << c.When;
    }
}

TEST(ErrorReport, TruncatesToTheBufferAndStaysTerminated) {
    char report[40];
    memset(report, 'x', sizeof(report));
    ReportTime time = {2026, 12, 31, 23, 59, 59};
    FormatErrorReport(report, sizeof(report), time, 0, "M", 1);
    EXPECT_EQ(strlen(report), sizeof(report) - 1);
    char tiny[1] = {'x'};
    FormatErrorReport(tiny, sizeof(tiny), time, 0, "M", 1);
    EXPECT_EQ(tiny[0], '\0');
}

struct DescriptionCase {
    uint32_t Code;
    const char* Text;
};

TEST(ErrorReport, DescribesEveryCodeOfTheTable) {
    const DescriptionCase cases[] = {
        {0xC0000005u, "Invalid memory access"},
        {0xC000008Cu, "Array bounds exceeded"},
        {0x80000003u, "Debugger breakpoint reached"},
        {0x80000002u, "Misaligned data access"},
        {0xC000008Du, "Denormal floating-point operand"},
        {0xC000008Eu, "Division by zero (floating-point)"},
        {0xC000008Fu, "Inexact floating-point result"},
        {0xC0000090u, "Invalid floating-point operation"},
        {0xC0000091u, "Floating-point overflow (exponent to great)"},
        {0xC0000092u, "Floating-point stack overflow or underflow"},
        {0xC0000093u, "Floating-point underflow (exponent too small)"},
        {0xC000001Du, "Illegal instruction"},
        {0xC0000006u, "Memory page error"},
        {0xC0000094u, "Division by zero "},
        {0xC0000095u, "Integer overflow"},
        {0xC0000026u, "Exception handler returned unknown value"},
        {0xC0000025u, "Exception handler tried to continue after non-continuable exception"},
        {0xC0000096u, "Privileged instruction"},
        {0x80000004u, "Single step trap"},
        {0xC00000FDu, "Stack overflow"},
        {0xE06D7363u, "Unknown error code"},
        {0u, "Unknown error code"},
        {0xC0000017u, "Unknown error code"},  // out of memory is not in the table
        // A code is matched whole: a described code's low bits under another
        // class, or with more bits set, is another code.
        {0xC0000003u, "Unknown error code"},
        {0x80000005u, "Unknown error code"},
        {0xC0010005u, "Unknown error code"},
        {0x00000005u, "Unknown error code"},
    };
    for (const DescriptionCase& c : cases) {
        EXPECT_STREQ(DescribeExceptionCode(c.Code), c.Text) << std::hex << c.Code;
    }
}

TEST(SourceNameFromFile, BaseNameWithoutTheExtension) {
    const struct {
        const char* File;
        const char* Name;
    } cases[] = {
        {"/work/src/Stub/Uninstaller.Relaunch.cpp", "Uninstaller.Relaunch"},
        {"C:\\src\\Registry.cpp", "Registry"},
        {"Uninstaller.Run.Layout.cpp", "Uninstaller.Run.Layout"},
        {"NoExtension", "NoExtension"},
        {"C:\\a.dir\\NoExtension", "NoExtension"},  // a folder's dot is no extension
        {"AVeryLongFileNameThatIsCut.cpp", "AVeryLongFileNameThatIs"},  // cut to the buffer
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        char name[24];
        memset(name, 'x', sizeof(name));
        SourceNameFromFile(c.File, name, sizeof(name));
        EXPECT_STREQ(name, c.Name) << (c.File ? c.File : "null");
    }
}

}  // namespace

namespace {

TEST(HeapReport, LabelModuleAndLine) {
    char text[64];
    FormatHeapReport(text, sizeof(text), 0, "Uninstaller.Exit", 42);
    EXPECT_STREQ(text, "StringHeap corrupted: Uninstaller.Exit : 42");
    FormatHeapReport(text, sizeof(text), 1, "Uninstaller.Exit", -3);
    EXPECT_STREQ(text, "MemoryBase heap corrupted: Uninstaller.Exit : -3");
    FormatHeapReport(text, sizeof(text), 2, nullptr, 0);
    EXPECT_STREQ(text, "AllocateMemory heap corrupted:  : 0");
    FormatHeapReport(text, sizeof(text), 3, "Uninstaller.Exit", 7);
    EXPECT_STREQ(text, "Uninstaller.Exit : 7");
}

// True for a source file that marks: one that writes MARK_SOURCE(); as a
// statement (SourceMark.h only defines it).
bool MarksSource(const std::filesystem::path& path) {
    if (path.extension() != ".cpp" && path.extension() != ".h") return false;
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("MARK_SOURCE();") != std::string::npos;
}

// The file under src/ that a mark's name stands for: the one of that base
// name that marks; empty when there is none.
std::string MarkingFile(const std::string& name) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KW_SOURCE_DIR)) {
        std::filesystem::path path = entry.path();
        if (path.stem() == name && MarksSource(path)) return path.string();
    }
    return "";
}

// Line `line` (from 1) of `path`.
std::string SourceLine(const std::string& path, int line) {
    std::ifstream in(path);
    std::string text;
    for (int i = 0; i < line && std::getline(in, text); i++) {
    }
    return text;
}

TEST(SourceMark, AMarkNamesItsFileAndLine) {
    // A fault inside the pure modules must be reported in their own file, not
    // in the caller's, and not by the module alone.
    struct Case {
        void (*Run)();
        const char* File;
    };
    const Case cases[] = {
        {[] { ParseCsvLine("\"a\",\"b\"", ','); }, "CSVParser"},
        {[] { ParseUninstallData("[A]\nb=c\n", 8); }, "Uninstaller.Data"},
        {[] { NormalizeKeyPath("Software\\Kestrelwyn"); }, "Registry.Path"},
        {[] { DecideRunMode(RunModeInputs{}); }, "Uninstaller.Driver.Decision"},
        {[] {
             ProgressState state = StartProgress(4);
             StepProgress(state);
         },
         "Uninstaller.Run.Progress"},
    };
    for (const Case& c : cases) {
        // This file is no part of the program: its mark names the file itself
        // (CurrentSourceFile), and the modules' marks are then read from the
        // index.
        MARK_SOURCE();
        int line = __LINE__ - 1;
        char name[64];
        EXPECT_EQ(CurrentSourceName(name, sizeof(name)), line);
        EXPECT_STREQ(name, "ErrorReportTest");
        c.Run();
        line = CurrentSourceName(name, sizeof(name));
        EXPECT_STREQ(name, c.File);
        // The line is one that marks, in the file of that name.
        std::string file = MarkingFile(name);
        ASSERT_FALSE(file.empty()) << name;
        EXPECT_NE(SourceLine(file, line).find("MARK_SOURCE()"), std::string::npos)
            << file << ":" << line;
    }
}

TEST(SourceMark, EveryFileThatMarksIsListedOnceUnderItsName) {
    // The files under src/ that mark, by their index.
    std::map<unsigned, std::string> marking;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KW_SOURCE_DIR)) {
        std::filesystem::path path = entry.path();
        if (!MarksSource(path)) continue;
        // Both ways a file is named: the base name, and the whole path of
        // compilers without __FILE_NAME__.
        unsigned index = SourceFileIndex(path.filename().string().c_str());
        EXPECT_EQ(SourceFileIndex(path.string().c_str()), index) << path;
        if (index == 0) {
            ADD_FAILURE() << path << " marks and is not listed in SourceFiles";
            continue;
        }
        EXPECT_EQ(path.stem().string(), SourceFiles[index]) << path;
        auto placed = marking.emplace(index, path.string());
        EXPECT_TRUE(placed.second)
            << path << " and " << placed.first->second << " share " << SourceFiles[index];
    }
    // Every listed name is a file of src/, listed once and in order.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KW_SOURCE_DIR)) {
        if (entry.is_regular_file()) files.insert(entry.path().stem().string());
    }
    for (unsigned f = 1; f < SourceFileCount; f++) {
        EXPECT_TRUE(files.count(SourceFiles[f])) << SourceFiles[f] << " is no file of src/";
        EXPECT_LT(std::string(SourceFiles[f - 1]), SourceFiles[f]) << "out of order or twice";
    }
}

TEST(SourceMark, OnlyTheListedNameOrItsExtensionIsTaken) {
    const struct {
        const char* File;
        const char* Name;  // "" when not listed
    } cases[] = {
        {"Uninstaller.cpp", "Uninstaller"},
        {"Uninstaller.h", "Uninstaller"},
        {"C:\\src\\Stub\\Uninstaller.Run.cpp", "Uninstaller.Run"},
        {"/src/Stub/Uninstaller.Run.Layout.cpp", "Uninstaller.Run.Layout"},
        {"Registry.cpp", "Registry"},
        {"RegistryUninstaller.cpp", "RegistryUninstaller"},
        // A new file of a listed module is not taken for the module's.
        {"Uninstaller.Run.Extra.cpp", ""},
        {"Registry.Extra.cpp", ""},
        {"UninstallerExtra.cpp", ""},
        {"Window", ""},
        {"Elsewhere.cpp", ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(SourceFiles[SourceFileIndex(c.File)], c.Name) << c.File;
    }
}

TEST(SourceMark, TheStoredNamesComeBackWhole) {
    char name[64];
    for (unsigned f = 0; f < SourceFileCount; f++) {
        memset(name, 'x', sizeof(name));
        SourceFileName(f, name, sizeof(name));
        EXPECT_STREQ(name, SourceFiles[f]) << f;
    }
    // Cut to the buffer, also where a name reuses more of the one before
    // than fits.
    const unsigned data = SourceFileIndex("Uninstaller.Data.cpp");
    char small[8];
    SourceFileName(data, small, sizeof(small));
    EXPECT_STREQ(small, "Uninsta");
    SourceFileName(data, small, 1);
    EXPECT_STREQ(small, "");
    // An index that no file has (a damaged mark) names nothing.
    for (unsigned f : {SourceFileCount, 63u, 1000u}) {
        SourceFileName(f, name, sizeof(name));
        EXPECT_STREQ(name, "") << f;
    }
}

TEST(SourceMark, TheWordHoldsEveryIndexWithTheHighestLine) {
    const uint32_t saved = CurrentSourceMark;
    char name[64];
    for (unsigned f = 1; f < SourceFileCount; f++) {
        for (unsigned line : {1u, 321u, (1u << SourceMarkLineBits) - 1}) {
            CurrentSourceMark = f << SourceMarkLineBits | line;
            EXPECT_EQ(CurrentSourceName(name, sizeof(name)), static_cast<int>(line));
            EXPECT_STREQ(name, SourceFiles[f]) << line;
        }
    }
    CurrentSourceMark = saved;
}

}  // namespace
