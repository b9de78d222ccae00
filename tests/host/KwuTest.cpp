// The vendor tool, called in process: its output, its exit codes and the
// files it changes.
#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Kwu.Stamp.h"
#include "Kwu.h"

namespace {

struct Result {
    int Exit;
    std::string Out, Err;
};

std::string Drain(FILE* file) {
    std::string text;
    rewind(file);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
    fclose(file);
    return text;
}

Result Kwu(std::vector<std::string> args) {
    args.insert(args.begin(), "kwu");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    Result r;
    r.Exit = KwuMain(static_cast<int>(argv.size()), argv.data(), out, err);
    r.Out = Drain(out);
    r.Err = Drain(err);
    return r;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string TempPath(const char* name) { return std::string(testing::TempDir()) + "kwu_" + name; }

const std::string Fixture = std::string(KW_FIXTURE_DIR) + "/product_utf8.dat";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(KwuCheck, RealisticFixtureShowsExactlyItsDeliberateOddities) {
    // The fixture carries every odd case the reader must survive; each is
    // one line, and nothing else is reported.
    Result r = Kwu({"check", Fixture});
    EXPECT_EQ(r.Exit, 1);
    std::string p = Fixture + ": ";
    EXPECT_EQ(Lines(r.Out),
              (std::vector<std::string>{
                  p + "[LocalizationUninstall] 8: holds characters that a single-byte code page "
                      "cannot hold: they read as \"?\"",
                  p + "[Close4] Type: 9 is not a Type (0 to 2): the item does nothing",
                  p + "[D1] BaseKey: 4294967296 is neither 0 (current user) nor 1 (local "
                      "machine): the item does nothing",
                  p + "[D7] Type: 42 is not a Type (0 to 6): the item does nothing",
                  p + "[U4]: no OS flag is set (Win95 to WinServer2012): the task never runs",
                  p + "[U8] Type: 8 is not a Type (0 to 7): the item does nothing",
              }));
    EXPECT_EQ(r.Err, "");
}

TEST(KwuCheck, SampleProductIsClean) {
    Result r = Kwu({"check", std::string(KW_FIXTURE_DIR) + "/../../samples/uninstall.dat"});
    EXPECT_EQ(r.Exit, 0) << r.Out;
    EXPECT_NE(r.Out.find(": no findings"), std::string::npos) << r.Out;
}

// A clean product with 17 texts; each case adds one fault.
std::string CleanProduct(const std::string& extra, int texts = 17, const std::string& config = "") {
    std::string d = "[UninstallerConfig]\nProgramName=P\nCreateAddRemoveEntry=1\n" + config +
                    "AddRemoveEntryName=P\n";
    std::string t = "[LocalizationUninstall]\n";
    for (int i = 1; i <= texts; i++) t += "T" + std::to_string(i) + "=text\n";
    return d + t + extra;
}

const char* const Flags = "Win7=1\n";

TEST(KwuCheck, EachFaultIsOneLineNamingItsGroupAndKey) {
    const std::string longPath = "C:\\" + std::string(257, 'a');  // 260 characters
    const struct {
        const char* Name;
        std::string Data;
        std::string Line;
    } cases[] = {
        {"missing group", CleanProduct("[DoneTasks]\nItems=Gone\n"),
         "[DoneTasks] Items: group \"Gone\" is missing: its item is built from defaults"},
        {"empty field", CleanProduct("[DoneTasks]\nItems=A,\n[A]\nType=3\nDLLPath=x.dll\n"),
         "[DoneTasks] Items: an empty field reads the lines before the first group"},
        {"unknown type", CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=-1\n"),
         "[A] Type: -1 is not a Type (0 to 7): the item does nothing"},
        {"base key", CleanProduct("[DoneTasks]\nItems=A\n[A]\nType=0\nBaseKey=2\nKeyPath=S\\P\n"),
         "[A] BaseKey: 2 is neither 0 (current user) nor 1 (local machine): the item does nothing"},
        {"reboot switch", CleanProduct("", 17, "RebootRequired=2\n"),
         "[UninstallerConfig] RebootRequired: 2 is neither 0 nor 1: only exactly 1 switches it on"},
        {"second config group", CleanProduct("[UninstallerConfig]\nRebootRequired=2\n"),
         ""},  // the uninstaller reads the first group of a name only
        {"force remove",
         CleanProduct(
             "[UninstallerTasks]\nItems=A\n[A]\nType=1\nBaseKey=1\nKey=S\\P\nForceRemove=$10\n"),
         "[A] ForceRemove: 16 is neither 0 nor 1: only exactly 1 switches it on"},
        {"no flag", CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=4\nFilePath=C:\\x\n"),
         "[A]: no OS flag is set (Win95 to WinServer2012): the task never runs"},
        {"execution time",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=0\n" + std::string(Flags) +
                      "ProgramPath=C:\\p.exe\nExecutionTime=2\n"),
         "[A] ExecutionTime: 2 is neither 0 (first pass) nor 1 (second pass): the program never "
         "runs"},
        {"run mode",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=0\n" + std::string(Flags) +
                      "ProgramPath=C:\\p.exe\nRunMode=2\n"),
         "[A] RunMode: 2 is neither 0 (direct) nor 1 (shell): nothing is started"},
        {"few texts", CleanProduct("", 12),
         "[LocalizationUninstall]: 12 texts of the 17 shown; empty: 13 (caption of the progress "
         "window's button), 14 (title of the restart question), 15 (restart question), 16 "
         "(close-programs line for a process), 17 (message refusing another user)"},
        {"long path", CleanProduct("[CreatedFiles]\nF1=" + longPath + "\n"),
         "[CreatedFiles] f1: 260 characters, more than 259: the system refuses the path"},
        {"long folder", CleanProduct("[CreatedFolders]\n1=" + longPath.substr(1) + "\n"),
         "[CreatedFolders] 1: 260 characters, more than 259: the system refuses the path"},
        {"protected variable",
         CleanProduct("[DoneTasks]\nItems=A\n[A]\nType=4\nVariableName= path \n"),
         "[A] VariableName: path is Windows's own variable: it is never removed"},
        {"shared key",
         CleanProduct(
             "[UninstallerTasks]\nItems=A\n[A]\nType=1\nBaseKey=1\nKey=Software\\Classes\\\n"),
         "[A] Key: Software\\Classes\\ is shared by the system and other products: it is never "
         "deleted"},
        {"shared class key",
         CleanProduct("[DoneTasks]\nItems=A\n[A]\nType=2\nExtension=.txt\nProgramKey=Directory\n"),
         "[A] ProgramKey: Software\\Classes\\Directory is shared by the system and other "
         "products: it is never deleted"},
        {"no entry name", CleanProduct("", 17, "AddRemoveEntryName= \n"),
         "[UninstallerConfig] AddRemoveEntryName: no entry name (nor AddRemoveProgramName): no "
         "installed-programs entry is removed"},
        {"system folder",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\Program Files\nRecursive=1\n"),
         "[A] Address: C:\\Program Files is a drive root, a system folder or above one: it is "
         "never deleted"},
        {"sysnative folder",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\Windows\\Sysnative\n"),
         "[A] Address: C:\\Windows\\Sysnative is a drive root, a system folder or above one: it is "
         "never deleted"},
        {"another user's desktop folder",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\Users\\Alice\\Desktop\n"),
         "[A] Address: C:\\Users\\Alice\\Desktop is a drive root, a system folder or above one: it "
         "is never deleted"},
        {"profile in the XP folder folder",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\Documents and Settings\\Alice\\My Documents\n"),
         "[A] Address: C:\\Documents and Settings\\Alice\\My Documents is a drive root, a system "
         "folder or above one: it is never deleted"},
        {"share folder",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=\\\\localhost\\C$\\Vendor\n"),
         "[A] Address: \\\\localhost\\C$\\Vendor is a drive root, a system folder or above one: it "
         "is never deleted"},
        {"code page", "\xEF\xBB\xBF" + CleanProduct("[CreatedFiles]\nF=C:\\\xE2\x98\x83.txt\n"),
         "[CreatedFiles] f: holds characters that a single-byte code page cannot hold: they read "
         "as \"?\""},
    };
    for (const auto& c : cases) {
        std::string path = TempPath("case.dat");
        WriteAll(path, c.Data);
        Result r = Kwu({"check", path});
        if (c.Line.empty()) {
            EXPECT_EQ(r.Exit, 0) << c.Name << "\n" << r.Out;
            continue;
        }
        EXPECT_EQ(r.Exit, 1) << c.Name;
        EXPECT_EQ(r.Out, path + ": " + c.Line + "\n") << c.Name;
    }
}

TEST(KwuCheck, JsonCarriesTheSameFindingsInUtf8) {
    std::string path = TempPath("json.dat");
    WriteAll(path, CleanProduct("[DoneTasks]\nItems=Caf\xE9\n"));
    Result r = Kwu({"check", path, "--json"});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Out, "{\"file\": \"" + path +
                         "\", \"findings\": [\n  {\"group\": \"DoneTasks\", \"key\": \"Items\", "
                         "\"message\": \"group \\\"Caf\xC3\xA9\\\" is missing: its item is built "
                         "from defaults\"}\n]}\n");
    WriteAll(path, CleanProduct(""));
    EXPECT_EQ(Kwu({"check", "--json", path}).Out,
              "{\"file\": \"" + path + "\", \"findings\": []}\n");
}

TEST(KwuCommandLine, FollowsTheConventionsOfCommandLinePrograms) {
    Result help = Kwu({"--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Out.rfind("usage: kwu check", 0), 0u);
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"frobnicate"},
        {"check"},
        {"check", "a.dat", "b.dat"},
        {"plan", Fixture, "--os", "Win99"},
        {"plan", Fixture, "--os"},
        {"stamp", "x.exe", "2"},
        {"check", Fixture, "--verbose"},
    };
    for (const auto& args : wrong) {
        Result r = Kwu(args);
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(r.Exit, 2) << shown;
        EXPECT_EQ(r.Out, "") << shown;
        EXPECT_EQ(r.Err.rfind("kwu: ", 0), 0u) << shown;
    }
    Result missing = Kwu({"check", TempPath("does-not-exist.dat")});
    EXPECT_EQ(missing.Exit, 2);
    EXPECT_NE(missing.Err.find("cannot read"), std::string::npos) << missing.Err;
}

TEST(KwuPlan, RealisticFixtureMatchesTheRecordedPlan) {
    Result r = Kwu({"plan", Fixture, "--os", "win7"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    std::vector<std::string> lines = Lines(r.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Fixture + " on Win7: 23 items move the bar");
    std::vector<std::string> recorded =
        Lines(ReadAll(std::string(KW_FIXTURE_DIR) + "/product_utf8.plan"));
    ASSERT_FALSE(recorded.empty());
    lines.erase(lines.begin());
    recorded.erase(recorded.begin());
    EXPECT_EQ(lines, recorded);
    // The code as a number picks the same flag.
    EXPECT_EQ(Kwu({"plan", Fixture, "--os", "55"}).Out, r.Out);
}

TEST(KwuPlan, TheOSCodeChoosesTheFlagAndTheDefaultIsWindows8) {
    Result xp = Kwu({"plan", Fixture, "--os", "WinXP"});
    EXPECT_NE(
        xp.Out.find("[U2] delete value HKCU\\Software\\Cafe [LastRun]; as the user in a split run"),
        std::string::npos)
        << xp.Out;
    EXPECT_NE(xp.Out.find("[U3] copy C:\\a.txt to C:\\b.txt; skipped: WinXP=0"), std::string::npos)
        << xp.Out;
    Result byDefault = Kwu({"plan", Fixture});
    EXPECT_NE(byDefault.Out.find(" on Win8: "), std::string::npos);
}

// The smallest image the loader would take the shape of: DOS header, PE
// signature, COFF header, a PE32 optional header and one section of 0x200
// bytes at 0x200.
std::string MinimalExe() {
    std::string b(0x400, '\0');
    auto put16 = [&](size_t at, unsigned v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
    };
    auto put32 = [&](size_t at, unsigned v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    b[0] = 'M';
    b[1] = 'Z';
    put32(0x3C, 0x80);
    put32(0x80, 0x00004550);
    put16(0x84, 0x14C);       // i386
    put16(0x86, 1);           // one section
    put16(0x94, 224);         // optional header size
    put16(0x98, 0x10B);       // PE32
    put32(0x98 + 60, 0x200);  // SizeOfHeaders
    put32(0x98 + 92, 16);     // data directories
    size_t section = 0x98 + 224;
    memcpy(&b[section], ".text", 5);
    put32(section + 16, 0x200);
    put32(section + 20, 0x200);
    return b;
}

TEST(KwuStamp, AppendsOnceThenReplacesAndPrints) {
    std::string path = TempPath("stamp.exe");
    std::string exe = MinimalExe();
    WriteAll(path, exe);
    Result none = Kwu({"stamp", path});
    EXPECT_EQ(none.Exit, 0);
    EXPECT_EQ(none.Out, path + ": no run-mode trailer\n");

    Result one = Kwu({"stamp", path, "1"});
    EXPECT_EQ(one.Exit, 0) << one.Err;
    EXPECT_EQ(one.Out, path + ": run-mode trailer 1 (appended)\n");
    EXPECT_EQ(ReadAll(path), exe + std::string("\x01\0\0\0", 4));
    EXPECT_EQ(Kwu({"stamp", path}).Out,
              path + ": run-mode trailer 1 (uninstalling needs administrative rights)\n");

    Result zero = Kwu({"stamp", path, "0"});
    EXPECT_EQ(zero.Out, path + ": run-mode trailer 0 (was 1)\n");
    EXPECT_EQ(ReadAll(path), exe + std::string(4, '\0'));
    // A value the uninstaller refuses is shown as such.
    WriteAll(path, exe + std::string("\x02\0\0\0", 4));
    EXPECT_EQ(Kwu({"stamp", path}).Out,
              path + ": run-mode trailer 2 (the uninstaller refuses it as tampered with)\n");
}

TEST(KwuStamp, RefusesFilesItCannotReadATrailerFrom) {
    std::string path = TempPath("foreign.exe");
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"other data after the image", MinimalExe() + "12345"},
        {"three bytes after the image", MinimalExe() + "123"},
        {"cut short", MinimalExe().substr(0, 0x300)},
        {"not an executable", std::string(0x400, 'x')},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        WriteAll(path, c.Bytes);
        Result r = Kwu({"stamp", path, "1"});
        EXPECT_EQ(r.Exit, 2) << c.Name;
        EXPECT_EQ(r.Out, "") << c.Name;
        EXPECT_EQ(ReadAll(path), c.Bytes) << c.Name << ": the file is left as it was";
    }
}

TEST(KwuStamp, TheBuiltUninstallerRoundTrips) {
    std::string built = KW_UNINSTALL_EXE;
    std::string bytes = ReadAll(built);
    if (bytes.empty()) GTEST_SKIP() << "no built uninstall.exe at " << built;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    ASSERT_EQ(EndOfImage(data, bytes.size()), static_cast<int64_t>(bytes.size()))
        << "the build leaves nothing after the image";
    std::string path = TempPath("uninstall.exe");
    WriteAll(path, bytes);
    EXPECT_EQ(Kwu({"stamp", path}).Out, path + ": no run-mode trailer\n");
    EXPECT_EQ(Kwu({"stamp", path, "0"}).Exit, 0);
    EXPECT_EQ(Kwu({"stamp", path, "1"}).Exit, 0);
    EXPECT_EQ(ReadAll(path), bytes + std::string("\x01\0\0\0", 4));
}

}  // namespace
