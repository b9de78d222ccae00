// The vendor tool, called in process: its output, its exit codes and the
// files it changes.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Kwu.Stamp.h"
#include "Kwu.h"

namespace {

// What one in-process run of the tool left behind: its return value and all the text it wrote to
// each of its two streams. Tests compare these strings whole, so an extra line or a stray message
// fails them.
struct Result {
    int Exit;
    std::string Out, Err;
};

// Reads a temporary stream back from its start and then closes it, so the caller must not use the
// FILE afterwards. A stream nothing was written to gives "", which many tests require of Err or
// Out.
std::string Drain(FILE* file) {
    std::string text;
    // KwuMain leaves the position at the end of what it wrote, so without rewinding, fread would
    // return 0 at once and the text would read as empty.
    rewind(file);
    char buffer[4096];
    // Reads in 4096-byte pieces until fread returns 0, so output of any length is kept. For
    // example, 5000 bytes arrive as 4096 and then 904.
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
    fclose(file);
    return text;
}

// Calls the tool's entry point as a command line would. The program name is put in front, so
// {"check", path} becomes argc 3 with argv[0] "kwu". args is taken by value so this copy owns the
// strings argv points into for the whole call.
Result Kwu(std::vector<std::string> args) {
    args.insert(args.begin(), "kwu");
    std::vector<char*> argv;
    // &a[0] gives a writable, null-terminated buffer for each string. The pointers stay valid
    // because args is not resized after this loop.
    for (std::string& a : args) argv.push_back(&a[0]);
    // Each run writes to its own unnamed temporary files rather than the test process's streams,
    // so Out and Err can be read back separately and compared exactly.
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    Result r;
    // The tests expect three return values: 0 for a clean or successful run, 1 when check reports
    // findings, and 2 for usage errors, unreadable files and refused stamps.
    r.Exit = KwuMain(static_cast<int>(argv.size()), argv.data(), out, err);
    // Draining closes each temporary file, so repeated calls in the table-driven loops do not keep
    // streams open.
    r.Out = Drain(out);
    r.Err = Drain(err);
    return r;
}

// Binary mode keeps the bytes exact, with no newline translation, for the trailer comparisons. If
// the file cannot be opened, nothing is copied and the result is "", which
// TheBuiltUninstallerRoundTrips relies on to skip.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The unnamed ofstream truncates the file and is destroyed at the end of this statement, so all
// bytes are flushed and closed before the tool opens the path. Binary mode keeps "\n" as one byte.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The name is joined to TempDir without adding a separator. TempPath("case.dat") gives TempDir()
// followed by "kwu_case.dat". Tests reuse names, and each write replaces what an earlier case
// left.
std::string TempPath(const char* name) { return std::string(testing::TempDir()) + "kwu_" + name; }

// KW_FIXTURE_DIR comes from the build. The same fixture feeds the check, plan and argument tests,
// so its content fixes all of their expectations.
const std::string Fixture = std::string(KW_FIXTURE_DIR) + "/product_utf8.dat";

// getline drops each '\n', and a final newline adds no empty element: "a\nb\n" gives {"a", "b"},
// and "" gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The tail of the finding for a task whose Win8 flag is 0 while other OS flags are set. It follows
// "[U2] Win8", so the full line reads "[U2] Win8: 0 while other systems are set: ...".
const std::string NotOnWindows8 =
    ": 0 while other systems are set: the task never runs on Windows 8, 10 and 11, which all "
    "report themselves as Windows 8";

// The fixture is expected to give exactly these findings, in this order. Comparing whole vectors
// means a new, missing or reordered finding fails the test.
TEST(KwuCheck, RealisticFixtureShowsExactlyItsDeliberateOddities) {
    // The fixture carries every odd case the reader must survive; each is
    // one line, and nothing else is reported.
    Result r = Kwu({"check", Fixture});
    // 1 means check read the file and found something. A read or usage failure would give 2
    // instead.
    EXPECT_EQ(r.Exit, 1);
    // Each finding line begins with the path exactly as given on the command line, then ": ".
    std::string p = Fixture + ": ";
    EXPECT_EQ(Lines(r.Out),
              (std::vector<std::string>{
                  p + "[LocalizationUninstall] 8: holds characters that a single-byte code page "
                      "cannot hold: they read as \"?\"",
                  p + "[Close4] Type: 9 is not a Type (0 to 2): the item does nothing",
                  p + "[D1] BaseKey: 4294967296 is neither 0 (current user) nor 1 (local "
                      "machine): the item does nothing",
                  p + "[D7] Type: 42 is not a Type (0 to 6): the item does nothing",
                  // Written before Windows 8 was a flag of its own.
                  p + "[U2] Win8" + NotOnWindows8,
                  p + "[U3] Win8" + NotOnWindows8,
                  p + "[U4]: no OS flag is set (Win95 to WinServer2012): the task never runs",
                  p + "[U5] Win8" + NotOnWindows8,
                  p + "[U6] Win8" + NotOnWindows8,
                  p + "[U7] Win8" + NotOnWindows8,
                  p + "[U8] Type: 8 is not a Type (0 to 7): the item does nothing",
              }));
    // Findings go to Out only. Err stays empty even when the exit code is 1.
    EXPECT_EQ(r.Err, "");
}

TEST(KwuCheck, SampleProductIsClean) {
    // The sample lies two levels above the fixture folder. A clean file must give exit 0 and a
    // line containing ": no findings"; Out is printed if either check fails.
    Result r = Kwu({"check", std::string(KW_FIXTURE_DIR) + "/../../samples/uninstall.dat"});
    EXPECT_EQ(r.Exit, 0) << r.Out;
    EXPECT_NE(r.Out.find(": no findings"), std::string::npos) << r.Out;
}

// A clean product with 17 texts; each case adds one fault.
std::string CleanProduct(const std::string& extra, int texts = 17, const std::string& config = "") {
    // Any config text goes in after CreateAddRemoveEntry and before the default entry keys. In the
    // "no entry name" case a blank AddRemoveEntryName comes before the default
    // "AddRemoveEntryName=P", and the finding is still expected, so of two equal keys the first
    // one counts.
    std::string d = "[UninstallerConfig]\nProgramName=P\nCreateAddRemoveEntry=1\n" + config +
                    "AddRemoveEntryName=P\nAddRemoveProgramName=P\nAddRemoveProgramVersion=1\n"
                    "CanBeUninstalledByOthers=1\n";
    // Writes texts T1 up to Tn. With texts = 12 the group holds T1..T12, which leaves 13 to 17
    // empty as the "few texts" case expects.
    std::string t = "[LocalizationUninstall]\n";
    for (int i = 1; i <= texts; i++) t += "T" + std::to_string(i) + "=text\n";
    // extra goes last, so the groups it adds follow the localization group and can add new groups
    // or repeat earlier ones.
    return d + t + extra;
}

// Two OS flags for tasks that must avoid other findings. Having a flag avoids the no-os-flag
// finding, and Win8=1 avoids the not-on-windows-8 finding.
const char* const Flags = "Win7=1\nWin8=1\n";

// Each case writes one product to the same file and runs check. A non-empty Line must be the only
// finding, and its Code must appear in the JSON output. An empty Line means the product must stay
// clean.
TEST(KwuCheck, EachFaultIsOneLineNamingItsGroupAndKey) {
    // "C:\\" adds 3 characters to 257, giving 260. The folder case takes 259 of them and still
    // expects 260, because created folders are reported with a backslash added, just as "\\P" is
    // shown as "\\P\\".
    const std::string longPath = "C:\\" + std::string(257, 'a');  // 260 characters
    const struct {
        const char* Name;
        std::string Data;
        std::string Line;
        const char* Code;  // in --json, the same for every finding of its kind
    } cases[] = {
        {"missing group", CleanProduct("[DoneTasks]\nItems=Gone\n"),
         "[DoneTasks] Items: group \"Gone\" is missing: its item is built from defaults",
         "missing-group"},
        {"group named again",
         CleanProduct("[DoneTasks]\nItems=A,a\n[A]\nType=5\nGroupName=G\nIniPath=x.ini\n"),
         "[DoneTasks] Items: group \"a\" is named again: it gives no second item",
         "group-named-again"},
        {"empty field", CleanProduct("[DoneTasks]\nItems=A,\n[A]\nType=3\nDLLPath=x.dll\n"),
         "[DoneTasks] Items: an empty field reads the lines before the first group", "empty-item"},
        {"unknown type", CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=-1\n"),
         "[A] Type: -1 is not a Type (0 to 7): the item does nothing", "unknown-type"},
        {"base key", CleanProduct("[DoneTasks]\nItems=A\n[A]\nType=0\nBaseKey=2\nKeyPath=S\\P\n"),
         "[A] BaseKey: 2 is neither 0 (current user) nor 1 (local machine): the item does nothing",
         "base-key"},
        {"reboot switch", CleanProduct("", 17, "RebootRequired=2\n"),
         "[UninstallerConfig] RebootRequired: 2 is neither 0 nor 1: only exactly 1 switches it on",
         "not-a-switch"},
        {"second config group", CleanProduct("[UninstallerConfig]\nRebootRequired=2\n"), "",
         ""},  // the uninstaller reads the first group of a name only
        {"force remove",
         CleanProduct(
             "[UninstallerTasks]\nItems=A\n[A]\nType=1\nBaseKey=1\nKey=S\\P\nForceRemove=$10\n"),
         "[A] ForceRemove: 16 is neither 0 nor 1: only exactly 1 switches it on", "not-a-switch"},
        {"no flag", CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=4\nFilePath=C:\\x\n"),
         "[A]: no OS flag is set (Win95 to WinServer2012): the task never runs", "no-os-flag"},
        {"execution time",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=0\n" + std::string(Flags) +
                      "ProgramPath=C:\\p.exe\nExecutionTime=2\n"),
         "[A] ExecutionTime: 2 is neither 0 (first pass) nor 1 (second pass): the program never "
         "runs",
         "execution-time"},
        {"run mode",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=0\n" + std::string(Flags) +
                      "ProgramPath=C:\\p.exe\nRunMode=2\n"),
         "[A] RunMode: 2 is neither 0 (direct) nor 1 (shell): nothing is started", "run-mode"},
        {"few texts", CleanProduct("", 12),
         "[LocalizationUninstall]: 12 texts of the 17 shown; empty: 13 (caption of the progress "
         "window's button), 14 (title of the restart question), 15 (restart question), 16 "
         "(close-programs line for a process), 17 (message refusing another user)",
         "missing-texts"},
        {"long path", CleanProduct("[CreatedFiles]\nF1=" + longPath + "\n"),
         "[CreatedFiles] f1: 260 characters, more than 259: the system refuses the path",
         "path-too-long"},
        {"long folder", CleanProduct("[CreatedFolders]\n1=" + longPath.substr(0, 259) + "\n"),
         "[CreatedFolders] 1: 260 characters, more than 259: the system refuses the path",
         "path-too-long"},
        {"protected variable",
         CleanProduct("[DoneTasks]\nItems=A\n[A]\nType=4\nVariableName= path \n"),
         "[A] VariableName: path is Windows's own variable: it is never removed",
         "protected-variable"},
        {"shared key",
         CleanProduct(
             "[UninstallerTasks]\nItems=A\n[A]\nType=1\nBaseKey=1\nKey=Software\\Classes\\\n"),
         "[A] Key: Software\\Classes\\ is shared by the system and other products: it is never "
         "deleted",
         "shared-key"},
        {"protected variable as a recorded value",
         CleanProduct("[DoneTasks]\nItems=A\n[A]\nType=1\nBaseKey=1\nKeyPath=System\\"
                      "CurrentControlSet\\Control\\Session Manager\\Environment\nValueName=PATH\n"),
         "[A] ValueName: PATH is Windows's own variable: it is never removed",
         "protected-variable"},
        {"protected variable as a value task",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=2\n" + std::string(Flags) +
                      "BaseKey=1\nKey=System\\ControlSet001\\Control\\Session "
                      "Manager\\Environment\nValueName=Path\n"),
         "[A] ValueName: Path is Windows's own variable: it is never removed",
         "protected-variable"},
        {"key above a shared key",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=1\nBaseKey=0\nKey=Software\\"
                      "Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\nForceRemove=1\n"),
         "[A] Key: Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop is shared by "
         "the system and other products: it is never deleted",
         "shared-key"},
        {"shared class key",
         CleanProduct("[DoneTasks]\nItems=A\n[A]\nType=2\nExtension=.txt\nProgramKey=Directory\n"),
         "[A] ProgramKey: Software\\Classes\\Directory is shared by the system and other "
         "products: it is never deleted",
         "shared-key"},
        {"no entry name", CleanProduct("", 17, "AddRemoveEntryName= \nAddRemoveProgramName=\n"),
         "[UninstallerConfig] AddRemoveEntryName: no entry name (nor AddRemoveProgramName): no "
         "installed-programs entry is removed",
         "no-entry-name"},
        {"system folder",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\Program Files\nRecursive=1\n"),
         "[A] Address: C:\\Program Files is a drive root, a system folder or above one: it is "
         "never deleted",
         "protected-folder"},
        {"quote before a comma in the user's key",
         CleanProduct("[DoneTasks]\nItems=A\n[A]\nType=0\nBaseKey=0\nKeyPath=Software\\KwVendor\\"
                      "Shared\",\"Addin\n"),
         "[A] KeyPath: holds a quote before a comma: a split run cannot send it to the user's "
         "process, and the item fails",
         "quote-before-comma"},
        {"quote before a comma in a machine key",
         CleanProduct("[DoneTasks]\nItems=A\n[A]\nType=0\nBaseKey=1\nKeyPath=Software\\KwVendor\\"
                      "Shared\",\"Addin\n"),
         "", ""},  // the elevated process deletes it itself
        {"quote before a comma in a page",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=7\n" + std::string(Flags) +
                      "Address=x\", y\n"),
         "[A] Address: holds a quote before a comma: a split run cannot send it to the user's "
         "process, and the item fails",
         "quote-before-comma"},
        {"sysnative folder",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\Windows\\Sysnative\n"),
         "[A] Address: C:\\Windows\\Sysnative is a drive root, a system folder or above one: it is "
         "never deleted",
         "protected-folder"},
        {"another user's desktop folder",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\Users\\Alice\\Desktop\n"),
         "[A] Address: C:\\Users\\Alice\\Desktop is a drive root, a system folder or above one: it "
         "is never deleted",
         "protected-folder"},
        {"profile in the XP folder folder",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\Documents and Settings\\Alice\\My Documents\n"),
         "[A] Address: C:\\Documents and Settings\\Alice\\My Documents is a drive root, a system "
         "folder or above one: it is never deleted",
         "protected-folder"},
        {"share folder",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=\\\\localhost\\C$\\Vendor\n"),
         "[A] Address: \\\\localhost\\C$\\Vendor is a drive root, a system folder or above one: it "
         "is never deleted",
         "protected-folder"},
        {"code page", "\xEF\xBB\xBF" + CleanProduct("[CreatedFiles]\nF=C:\\\xE2\x98\x83.txt\n"),
         "[CreatedFiles] f: holds characters that a single-byte code page cannot hold: they read "
         "as \"?\"",
         "code-page"},
        {"nobody may uninstall", CleanProduct("", 17, "CanBeUninstalledByOthers=0\n"),
         "[UninstallerConfig] CanBeUninstalledByOthers: 0 with no UserThatInstalled: only the "
         "installing user may uninstall, and no user is named, so nobody ever can",
         "nobody-may-uninstall"},
        {"owner named", CleanProduct("", 17, "CanBeUninstalledByOthers=0\nUserThatInstalled=ada\n"),
         "", ""},
        {"entry without its name", CleanProduct("", 17, "AddRemoveProgramName= \n"),
         "[UninstallerConfig] AddRemoveProgramName: empty: the entry is removed only while its "
         "display name is empty too, so the installed-programs entry is never removed",
         "entry-shows-nothing"},
        {"entry without its version", CleanProduct("", 17, "AddRemoveProgramVersion=\n"),
         "[UninstallerConfig] AddRemoveProgramVersion: empty: the entry is removed only while its "
         "display version is empty too, so the installed-programs entry is never removed",
         "entry-shows-nothing"},
        {"program of the second pass deleted before it",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=0\n" + std::string(Flags) +
                      "ProgramPath=C:\\P\\Tidy.exe\nExecutionTime=1\n"
                      "[CreatedFiles]\n1=c:\\p\\tidy.EXE\n"),
         "[A] ProgramPath: C:\\P\\Tidy.exe is a created file: it is deleted before the second "
         "pass starts it, so it never runs",
         "program-deleted-first"},
        {"program of the second pass that is left",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=0\n" + std::string(Flags) +
                      "ProgramPath=C:\\P\\Tidy.exe\nExecutionTime=1\n"
                      "[CreatedFiles]\n1=C:\\P\\Tidy.exe\n[LeaveFiles]\n1=C:\\P\\Tidy.exe\n"),
         "", ""},
        {"program of the first pass that is a created file",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=0\n" + std::string(Flags) +
                      "ProgramPath=C:\\P\\Tidy.exe\n[CreatedFiles]\n1=C:\\P\\Tidy.exe\n"),
         "", ""},
        {"relative program",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=0\n" + std::string(Flags) +
                      "ProgramPath=tidy.exe\nExecutionTime=1\n"),
         "[A] ProgramPath: tidy.exe is relative: it is taken from the uninstaller's current "
         "folder, the temporary folder, not the product's",
         "relative-path"},
        {"relative created file", CleanProduct("[CreatedFiles]\n1=readme.txt\n"),
         "[CreatedFiles] 1: readme.txt is relative: it is taken from the uninstaller's current "
         "folder, the temporary folder, not the product's",
         "relative-path"},
        {"folder on the current drive", CleanProduct("[CreatedFolders]\n1=\\P\n"),
         "[CreatedFolders] 1: \\P\\ is relative: it is taken from the uninstaller's current "
         "folder, the temporary folder, not the product's",
         "relative-path"},
        {"network share", CleanProduct("[CreatedFiles]\n1=\\\\server\\p\\a.txt\n"), "", ""},
        {"variable in a task's path",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=4\n" + std::string(Flags) +
                      "FilePath=%APPDATA%\\P\\cache.db\n"),
         "[A] FilePath: %APPDATA%\\P\\cache.db holds a %VARIABLE%, which the uninstaller never "
         "expands: the path names nothing",
         "unexpanded-variable"},
        {"variable in a created folder", CleanProduct("[CreatedFolders]\n1=C:\\%USER%\\P\n"),
         "[CreatedFolders] 1: C:\\%USER%\\P\\ holds a %VARIABLE%, which the uninstaller never "
         "expands: the path names nothing",
         "unexpanded-variable"},
        {"a percent sign alone", CleanProduct("[CreatedFiles]\n1=C:\\P\\100% done.txt\n"), "", ""},
        {"left file with slashes", CleanProduct("[LeaveFiles]\n1=C:/P/settings.ini\n"),
         "[LeaveFiles] 1: C:/P/settings.ini is spelled with \"/\": it never matches a created "
         "file, whose paths use \"\\\"",
         "leave-file-slash"},
        {"key path with its root",
         CleanProduct("[DoneTasks]\nItems=A\n[A]\nType=0\nBaseKey=1\nKeyPath=HKEY_LOCAL_MACHINE\\"
                      "Software\\P\n"),
         "[A] KeyPath: HKEY_LOCAL_MACHINE\\Software\\P begins with a root's name: it is looked "
         "for under the BaseKey's root as it is and never found; BaseKey chooses the root",
         "key-path-with-root"},
        {"key task with a short root",
         CleanProduct(
             "[UninstallerTasks]\nItems=A\n[A]\nType=1\nBaseKey=0\nKey=hkcu\\Software\\P\n"),
         "[A] Key: hkcu\\Software\\P begins with a root's name: it is looked for under the "
         "BaseKey's root as it is and never found; BaseKey chooses the root",
         "key-path-with-root"},
        {"a key that only begins like a root",
         CleanProduct("[DoneTasks]\nItems=A\n[A]\nType=1\nBaseKey=0\nKeyPath=HKCUTools\\P\n"), "",
         ""},
        {"flags without Windows 8",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=4\nWinXP=1\nWin7=1\n"
                      "FilePath=C:\\P\\a.log\n"),
         "[A] Win8" + NotOnWindows8, "not-on-windows-8"},
        {"left file in a folder a task deletes with its subfolders",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\P\\Data\nRecursive=1\n"
                      "[LeaveFiles]\n1= c:\\p\\data\\profiles\\settings.ini \n"),
         "[LeaveFiles] 1: c:\\p\\data\\profiles\\settings.ini lies in C:\\P\\Data, which the "
         "folder task [A] deletes earlier: it is deleted all the same",
         "leave-file-in-deleted-folder"},
        {"left file directly in a folder whose files a task deletes",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\P\\\nRecursive=0\n[LeaveFiles]\n1=C:\\P\\settings.ini\n"),
         "[LeaveFiles] 1: C:\\P\\settings.ini lies in C:\\P\\, which the folder task [A] "
         "deletes earlier: it is deleted all the same",
         "leave-file-in-deleted-folder"},
        {"left file below a folder whose own files alone a task deletes",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\P\nRecursive=0\n[LeaveFiles]\n1=C:\\P\\Data\\settings.ini\n"),
         "", ""},
        {"left file beside a folder a task deletes",
         CleanProduct("[UninstallerTasks]\nItems=A\n[A]\nType=6\n" + std::string(Flags) +
                      "Address=C:\\P\\Data\nRecursive=1\n[LeaveFiles]\n1=C:\\P\\Database.ini\n"),
         "", ""},
    };
    // Every case writes to the same temporary path, so each case's data fully replaces the
    // previous one's before check runs.
    for (const auto& c : cases) {
        std::string path = TempPath("case.dat");
        WriteAll(path, c.Data);
        Result r = Kwu({"check", path});
        // Clean cases check only the exit code, and Out is printed on failure. No JSON run is made
        // for them.
        if (c.Line.empty()) {
            EXPECT_EQ(r.Exit, 0) << c.Name << "\n" << r.Out;
            continue;
        }
        EXPECT_EQ(r.Exit, 1) << c.Name;
        EXPECT_EQ(r.Out, path + ": " + c.Line + "\n") << c.Name;
        // The JSON run is searched for `"code": "<code>"}`, so the code must be the last field of
        // its finding object, with no space before the brace.
        r = Kwu({"check", path, "--json"});
        // find returns npos when the code is absent, which fails this expectation and prints the
        // whole JSON output.
        EXPECT_NE(r.Out.find(std::string("\"code\": \"") + c.Code + "\"}"), std::string::npos)
            << c.Name << "\n"
            << r.Out;
    }
}

// The missing group's name holds one byte above 0x7F in the data file. The JSON output must carry
// it as a two-byte UTF-8 sequence, while the message otherwise matches the text form.
TEST(KwuCheck, JsonCarriesTheSameFindingsInUtf8) {
    std::string path = TempPath("json.dat");
    WriteAll(path, CleanProduct("[DoneTasks]\nItems=Caf\xE9\n"));
    Result r = Kwu({"check", path, "--json"});
    EXPECT_EQ(r.Exit, 1);
    // The exact layout: one finding per line indented by two spaces, quotes inside the message
    // escaped as \", and a closing "]}" and newline.
    EXPECT_EQ(r.Out, "{\"file\": \"" + path +
                         "\", \"findings\": [\n  {\"group\": \"DoneTasks\", \"key\": \"Items\", "
                         "\"message\": \"group \\\"Caf\xC3\xA9\\\" is missing: its item is built "
                         "from defaults\", \"code\": \"missing-group\"}\n]}\n");
    // A clean product gives an empty findings array on one line. The option may also come before
    // the path.
    WriteAll(path, CleanProduct(""));
    EXPECT_EQ(Kwu({"check", "--json", path}).Out,
              "{\"file\": \"" + path + "\", \"findings\": []}\n");
}

// rfind(prefix, 0) == 0 tests that a string starts with prefix. Help exits 0 and writes its usage
// text to Out.
TEST(KwuCommandLine, FollowsTheConventionsOfCommandLinePrograms) {
    Result help = Kwu({"--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Out.rfind("usage: kwu check", 0), 0u);
    // Each argument list must be rejected the same way: exit 2, nothing on Out, and an Err message
    // beginning "kwu: ". The list includes no command at all, an unknown command, too few or too
    // many paths, a bad or missing --os value, an option another command owns, and a stamp value
    // the tool does not take.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"frobnicate"},
        {"check"},
        {"check", "a.dat", "b.dat"},
        {"plan", Fixture, "--os", "Win99"},
        {"plan", Fixture, "--os"},
        {"stamp", "x.exe", "2"},
        {"check", Fixture, "--verbose"},
        {"check", Fixture, "--silent"},
        {"stamp", "x.exe", "--exe", "x.exe"},
        {"plan", Fixture, "--exe"},
    };
    for (const auto& args : wrong) {
        Result r = Kwu(args);
        std::string shown;
        // Joins the arguments so a failing expectation names the argument list that caused it.
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(r.Exit, 2) << shown;
        EXPECT_EQ(r.Out, "") << shown;
        EXPECT_EQ(r.Err.rfind("kwu: ", 0), 0u) << shown;
    }
    // A path that cannot be read is also exit 2, with "cannot read" somewhere in Err.
    Result missing = Kwu({"check", TempPath("does-not-exist.dat")});
    EXPECT_EQ(missing.Exit, 2);
    EXPECT_NE(missing.Err.find("cannot read"), std::string::npos) << missing.Err;
}

// The plan's header carries the fixture's full path, so it is checked on its own. The first line
// of each side is then dropped before the rest is compared line by line with the recorded plan.
TEST(KwuPlan, RealisticFixtureMatchesTheRecordedPlan) {
    Result r = Kwu({"plan", Fixture, "--os", "win7"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    std::vector<std::string> lines = Lines(r.Out);
    // Stops the test before lines[0] is read from an empty vector.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Fixture + " on Win7: 23 items move the bar");
    std::vector<std::string> recorded =
        Lines(ReadAll(std::string(KW_FIXTURE_DIR) + "/product_utf8.plan"));
    // An empty or missing recorded plan would make erase on begin() invalid, so the test stops
    // here instead.
    ASSERT_FALSE(recorded.empty());
    lines.erase(lines.begin());
    recorded.erase(recorded.begin());
    EXPECT_EQ(lines, recorded);
    // The code as a number picks the same flag.
    EXPECT_EQ(Kwu({"plan", Fixture, "--os", "55"}).Out, r.Out);
}

TEST(KwuPlan, TheOSCodeChoosesTheFlagAndTheDefaultIsWindows8) {
    // The fixture's U2 has Win8=0, so it runs on WinXP, as the user in a split run. U3 has WinXP=0
    // and is listed as skipped, with the flag that caused it.
    Result xp = Kwu({"plan", Fixture, "--os", "WinXP"});
    EXPECT_NE(
        xp.Out.find("[U2] delete value HKCU\\Software\\Cafe [LastRun]; as the user in a split run"),
        std::string::npos)
        << xp.Out;
    EXPECT_NE(xp.Out.find("[U3] copy C:\\a.txt to C:\\b.txt; skipped: WinXP=0"), std::string::npos)
        << xp.Out;
    // With no --os the plan is made for Win8, as the header shows.
    Result byDefault = Kwu({"plan", Fixture});
    EXPECT_NE(byDefault.Out.find(" on Win8: "), std::string::npos);
}

TEST(KwuPlan, AValueThatIsAVariableOfWindowsIsShownRefused) {
    std::string path = TempPath("plan-env.dat");
    // Both tasks delete an Environment value. A names Path under ControlSet002 of the local
    // machine and must be shown refused. B names a variable of its own under the current user and
    // must run as the user. ControlSet001 in the check table and ControlSet002 here are both
    // treated as the system's environment.
    WriteAll(path,
             CleanProduct("[UninstallerTasks]\nItems=A,B\n[A]\nType=2\n" + std::string(Flags) +
                          "BaseKey=1\nKey=System\\ControlSet002\\Control\\Session "
                          "Manager\\Environment\nValueName=Path\n[B]\nType=2\n" +
                          Flags + "BaseKey=0\nKey=Environment\nValueName=KWTOOL_HOME\n"));
    Result r = Kwu({"plan", path, "--os", "win7"});
    EXPECT_NE(r.Out.find("Environment [Path], refused: Windows's own variable"), std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("HKCU\\Environment [KWTOOL_HOME]; as the user"), std::string::npos)
        << r.Out;
}

// The plan says which of the user's items a split run cannot send.
TEST(KwuPlan, AUsersItemWithAQuoteBeforeACommaFailsInASplitRun) {
    std::string path = TempPath("quote.dat");
    // A has a quote and a comma in its key path. B's value name has a space between the quote and
    // the comma, and is still expected to fail, so the space does not break the pattern.
    WriteAll(path, CleanProduct("[DoneTasks]\nItems=A,B\n[A]\nType=0\nBaseKey=0\nKeyPath=Software\\"
                                "KwVendor\\Shared\",\"Addin\nForceRemove=1\n"
                                "[B]\nType=1\nBaseKey=0\nKeyPath=Software\\KwVendor\nValueName="
                                "a\" ,b\n"));
    // No --os is given, so this plan is made for Win8.
    Result r = Kwu({"plan", path});
    EXPECT_NE(r.Out.find("[A] delete key HKCU\\Software\\KwVendor\\Shared\",\"Addin (not when it "
                         "has subkeys); fails in a split run: its key path holds a quote before a "
                         "comma, which cannot be sent to the user's process"),
              std::string::npos)
        << r.Out;
    EXPECT_NE(
        r.Out.find("[B] delete value HKCU\\Software\\KwVendor [a\" ,b]; fails in a split run: "
                   "its ValueName holds a quote before a comma"),
        std::string::npos)
        << r.Out;
}

// The smallest image the loader would take the shape of: DOS header, PE
// signature, COFF header, a PE32 optional header and one section of 0x200
// bytes at 0x200.
std::string MinimalExe() {
    // Headers fit in the first 0x200 bytes, and the one section's raw data fills 0x200 to 0x400.
    // The image therefore ends exactly at the end of the buffer, with nothing after it.
    std::string b(0x400, '\0');
    // Writes little-endian bytes: v = 0x14C gives 0x4C at `at` and 0x01 at `at + 1`. Only the low
    // 16 bits of v count.
    auto put16 = [&](size_t at, unsigned v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
    };
    // Low half first, then high half, keeping the whole 32-bit value little-endian.
    auto put32 = [&](size_t at, unsigned v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    b[0] = 'M';
    b[1] = 'Z';
    // The offset at 0x3C points the loader to the signature at 0x80. The COFF header follows at
    // 0x84, so its fields sit at 0x84, 0x86 and 0x94, and the optional header starts at 0x84 + 20
    // = 0x98.
    put32(0x3C, 0x80);
    put32(0x80, 0x00004550);
    put16(0x84, 0x14C);       // i386
    put16(0x86, 1);           // one section
    put16(0x94, 224);         // optional header size
    put16(0x98, 0x10B);       // PE32
    // Offsets inside the PE32 optional header. Declaring 16 data directories makes the security
    // directory that Signed() fills count as present.
    put32(0x98 + 60, 0x200);  // SizeOfHeaders
    put32(0x98 + 92, 16);     // data directories
    // The section table follows the 224-byte optional header, at 0x178.
    size_t section = 0x98 + 224;
    memcpy(&b[section], ".text", 5);
    // Raw size 0x200 at file offset 0x200 makes the section end at 0x400, the length of b. A file
    // cut anywhere before that no longer holds its whole image.
    put32(section + 16, 0x200);
    put32(section + 20, 0x200);
    return b;
}

// The order matters: read the unstamped file, append, read, replace in place, then meet a trailer
// in the older unpadded layout and rewrite it in the new one. Every step uses the same file.
TEST(KwuStamp, AppendsOnceThenReplacesAndPrints) {
    std::string path = TempPath("stamp.exe");
    std::string exe = MinimalExe();
    WriteAll(path, exe);
    Result none = Kwu({"stamp", path});
    // Reading without a value changes nothing and exits 0, even when no trailer is present.
    EXPECT_EQ(none.Exit, 0);
    EXPECT_EQ(none.Out, path + ": no run-mode trailer\n");

    Result one = Kwu({"stamp", path, "1"});
    EXPECT_EQ(one.Exit, 0) << one.Err;
    EXPECT_EQ(one.Out, path + ": run-mode trailer 1 (appended)\n");
    // Padded so that the trailer ends on a multiple of 8, where a signing
    // tool appends its certificate table without padding of its own.
    EXPECT_EQ(ReadAll(path), exe + std::string("\0\0\0\0\x01\0\0\0", 8));
    EXPECT_EQ(Kwu({"stamp", path}).Out,
              path + ": run-mode trailer 1 (uninstalling needs administrative rights)\n");

    Result zero = Kwu({"stamp", path, "0"});
    EXPECT_EQ(zero.Out, path + ": run-mode trailer 0 (was 1)\n");
    // Stamping 0 rewrites the same eight bytes instead of appending, so the file stays 0x408 bytes
    // long and the report names the old value.
    EXPECT_EQ(ReadAll(path), exe + std::string(8, '\0'));
    // A value the uninstaller refuses is shown as such.
    WriteAll(path, exe + std::string("\x02\0\0\0", 4));
    EXPECT_EQ(Kwu({"stamp", path}).Out,
              path + ": run-mode trailer 2 (the uninstaller refuses it as tampered with)\n");
    // A trailer stamped before padding was written is replaced in the new
    // layout.
    EXPECT_EQ(Kwu({"stamp", path, "1"}).Out, path + ": run-mode trailer 1 (was 2)\n");
    EXPECT_EQ(ReadAll(path), exe + std::string("\0\0\0\0\x01\0\0\0", 8));
}

// Each byte string must make stamping fail with exit 2 and nothing on Out, and must leave the file
// byte for byte as it was.
TEST(KwuStamp, RefusesFilesItCannotReadATrailerFrom) {
    std::string path = TempPath("foreign.exe");
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"other data after the image", MinimalExe() + "12345"},
        {"three bytes after the image", MinimalExe() + "123"},
        {"padding that is not zero", MinimalExe() + "1234" + std::string("\x01\0\0\0", 4)},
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
    // KW_UNINSTALL_EXE is the build's output path. When it is absent or empty, ReadAll gives "",
    // and the test is skipped instead of failing.
    std::string built = KW_UNINSTALL_EXE;
    std::string bytes = ReadAll(built);
    if (bytes.empty()) GTEST_SKIP() << "no built uninstall.exe at " << built;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // A trailer can only be appended cleanly if the built file ends exactly at its image.
    ASSERT_EQ(EndOfImage(data, bytes.size()), static_cast<int64_t>(bytes.size()))
        << "the build leaves nothing after the image";
    std::string path = TempPath("uninstall.exe");
    WriteAll(path, bytes);
    EXPECT_EQ(Kwu({"stamp", path}).Out, path + ": no run-mode trailer\n");
    // Stamping 0 and then 1 must leave a single trailer. The expected bytes are the original file,
    // TrailerPadding's zero bytes for its size, then the value 1.
    EXPECT_EQ(Kwu({"stamp", path, "0"}).Exit, 0);
    EXPECT_EQ(Kwu({"stamp", path, "1"}).Exit, 0);
    std::string padding(TrailerPadding(bytes.size()), '\0');
    EXPECT_EQ(ReadAll(path), bytes + padding + std::string("\x01\0\0\0", 4));
}

// The minimal image as a signing tool leaves it: `beforeTable` after the
// image, then a certificate table of 0x20 bytes named by the security
// directory (PE32: data directories at 0x98 + 96).
std::string Signed(const std::string& beforeTable, uint32_t tableLength = 0x20) {
    std::string b = MinimalExe() + beforeTable;
    // The table starts right after beforeTable. For the 8-byte padded trailer this is 0x400 + 8 =
    // 0x408.
    uint32_t at = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; i++) {
        // Each of the two 32-bit fields is written byte by byte, low byte first, so the header's
        // offsets line up with the bytes appended below.
        b[0x98 + 96 + 32 + i] = static_cast<char>((at >> (8 * i)) & 0xFF);
        b[0x98 + 96 + 36 + i] = static_cast<char>((tableLength >> (8 * i)) & 0xFF);
    }
    return b + std::string(0x20, '\x30');
}

// Each signed file is read first, with its expected exit code, Out and the start of Err. Then
// setting either value is tried, and it must be refused without changing a byte.
TEST(KwuStamp, ReadsTheTrailerOfASignedFileAndNeverChangesIt) {
    std::string path = TempPath("signed.exe");
    const std::string stamped1 = std::string("\0\0\0\0\x01\0\0\0", 8);
    const struct {
        const char* Name;
        std::string Bytes;
        int Exit;
        std::string Out, Err;  // Err: its beginning
    } reports[] = {
        {"stamped, then signed", Signed(stamped1), 0,
         path + ": run-mode trailer 1 (uninstalling needs administrative rights), before the "
                "signature\n",
         ""},
        {"signed unstamped", Signed(""), 0,
         path + ": no run-mode trailer before the signature: stamp, then sign again\n", ""},
        // Stamped without padding, then signed: the signing tool's padding
        // comes after the trailer, where the uninstaller does not look.
        {"stamped unaligned, then signed", Signed(std::string("\x01\0\0\0\0\0\0\0", 8)), 2, "",
         "kwu: " + path + " carries other data after its image"},
        {"a table past the end", Signed(stamped1, 0x21), 2, "",
         "kwu: " + path + " claims a certificate table that does not decode"},
        // Stamped after signing: read as the last four bytes, as before.
        {"stamped after signing", Signed(stamped1) + std::string("\x01\0\0\0", 4), 0,
         path + ": run-mode trailer 1 (uninstalling needs administrative rights)\n", ""},
    };
    for (const auto& c : reports) {
        WriteAll(path, c.Bytes);
        Result r = Kwu({"stamp", path});
        EXPECT_EQ(r.Exit, c.Exit) << c.Name;
        EXPECT_EQ(r.Out, c.Out) << c.Name;
        EXPECT_EQ(r.Err.rfind(c.Err, 0), 0u) << c.Name << ": " << r.Err;
        // Setting the trailer of any signed file is refused, and the file
        // is left as it was.
        for (const char* value : {"0", "1"}) {
            // The same signed bytes get both values. The file is re-read after each attempt to
            // show it was not touched.
            r = Kwu({"stamp", path, value});
            EXPECT_EQ(r.Exit, 2) << c.Name;
            EXPECT_EQ(r.Out, "") << c.Name;
            EXPECT_EQ(ReadAll(path), c.Bytes) << c.Name;
        }
    }
    WriteAll(path, Signed(stamped1));
    // Refusing a signed file gives this exact message, which names the order to follow: stamp
    // first, then sign.
    EXPECT_EQ(Kwu({"stamp", path, "0"}).Err,
              "kwu: " + path +
                  " is signed: stamp the run-mode trailer before signing, then sign the stamped "
                  "file\n");
}

TEST(KwuPlan, MarksWhatAnUnattendedRunSkipsAndAKeptFileThatAFolderTaskDeletedBefore) {
    std::string path = TempPath("plan.dat");
    // Purge deletes C:\P\Data with its subfolders. LeaveFiles names its settings.ini with a
    // different capital letter than CreatedFiles does, and the plan still matches them. keep.ini
    // lies outside the folder and stays plainly kept.
    WriteAll(path, CleanProduct("[UninstallerTasks]\nItems=Purge,Page\n"
                                "[Purge]\nType=6\nWin8=1\nAddress=C:\\P\\Data\nRecursive=1\n"
                                "[Page]\nType=7\nWin8=1\nAddress=www.example.com/bye\n"
                                "[CreatedFiles]\n1=C:\\P\\Data\\settings.ini\n2=C:\\P\\keep.ini\n"
                                "[LeaveFiles]\n1=C:\\P\\Data\\Settings.ini\n2=C:\\P\\keep.ini\n"));
    const std::string page =
        "[Page] open www.example.com/bye in the browser (never by an elevated process)";
    const std::string purged =
        "delete C:\\P\\Data\\settings.ini; kept: LeaveFiles, but the folder "
        "task [Purge] has deleted it before";
    const std::string kept = "delete C:\\P\\keep.ini; kept: LeaveFiles";
    Result attended = Kwu({"plan", path});
    EXPECT_EQ(attended.Exit, 0) << attended.Err;
    std::vector<std::string> lines = Lines(attended.Out);
    // The plan must have exactly 11 lines. Only the lines at these indexes are compared, and they
    // carry each item's number and the percentage the bar shows.
    ASSERT_EQ(lines.size(), 11u) << attended.Out;
    EXPECT_EQ(lines[0], path + " on Win8: 4 items move the bar");
    EXPECT_EQ(lines[3], "   2  50%  " + page + "; as the user in a split run");
    EXPECT_EQ(lines[6], "   4  75%  " + purged);
    EXPECT_EQ(lines[7], "   5 100%  " + kept);
    // The same plan, with the page marked; the bar moves as before.
    Result silent = Kwu({"plan", path, "--silent"});
    lines = Lines(silent.Out);
    ASSERT_EQ(lines.size(), 11u) << silent.Out;
    EXPECT_EQ(lines[0], path + " on Win8, unattended: 4 items move the bar");
    EXPECT_EQ(lines[3], "   2  50%  " + page + "; skipped, unattended run");
    EXPECT_EQ(lines[6], "   4  75%  " + purged);
    // On a system whose flag the folder task lacks, the kept file is kept.
    EXPECT_NE(Kwu({"plan", path, "--os", "Win7"}).Out.find("settings.ini; kept: LeaveFiles\n"),
              std::string::npos);
}

// Each case writes different executable bytes and makes a plan with --exe. The second output line
// must say what the uninstaller makes of the trailer. Every case exits 0, because the plan reports
// on the executable rather than refusing it.
TEST(KwuPlan, WithTheExecutableSaysWhatItsTrailerMeansWhereTheUninstallerReadsIt) {
    std::string data = TempPath("plan.dat");
    WriteAll(data, CleanProduct(""));
    std::string exe = TempPath("plan.exe");
    const std::string trailer1 = std::string("\0\0\0\0\x01\0\0\0", 8);
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Line;
    } cases[] = {
        {"stamped 0", MinimalExe() + std::string(8, '\0'),
         ": run-mode trailer 0: uninstalling needs no administrative rights"},
        {"stamped 1, then signed", Signed(trailer1),
         ": run-mode trailer 1: uninstalling needs administrative rights; a user without them is "
         "asked to elevate, and the run is split between the two processes"},
        {"stamped after signing", Signed(trailer1) + std::string("\x02\0\0\0", 4),
         ": run-mode trailer 2: the uninstaller refuses it as tampered with"},
        {"a table past the end", Signed(trailer1, 0x21),
         ": a certificate table that does not decode: the uninstaller cannot read its run-mode "
         "trailer and refuses to run"},
        {"headers cut short", "MZ",
         ": a certificate table that does not decode: the uninstaller cannot read its run-mode "
         "trailer and refuses to run"},
        {"shorter than a trailer", "M",
         ": run-mode trailer -1: the uninstaller refuses it as tampered with"},
    };
    for (const auto& c : cases) {
        WriteAll(exe, c.Bytes);
        Result r = Kwu({"plan", data, "--exe", exe});
        EXPECT_EQ(r.Exit, 0) << c.Name << r.Err;
        std::vector<std::string> lines = Lines(r.Out);
        ASSERT_GE(lines.size(), 2u) << c.Name;
        EXPECT_EQ(lines[1], exe + c.Line) << c.Name;
    }
    // An executable that cannot be read is the one case here that fails, with exit 2 and "cannot
    // read" in Err.
    Result missing = Kwu({"plan", data, "--exe", TempPath("no-such.exe")});
    EXPECT_EQ(missing.Exit, 2);
    EXPECT_NE(missing.Err.find("cannot read"), std::string::npos) << missing.Err;
}

}  // namespace
