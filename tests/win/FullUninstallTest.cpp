// A whole uninstall, end to end, of a product laid out as an installer
// leaves it: files and folders (one file to be left), registry keys and
// values of the user and of the machine, a file association, a registered
// DLL, a machine-wide variable, INI entries, tasks of both passes, a copy,
// a deletion, a web page and the installed-programs entry. Each test checks
// what is left afterwards and what the user saw, the progress window
// included, read from outside.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "E2EHarness.h"
#include "ProductFixture.h"

using namespace e2e;

namespace {

const std::string Product = "C:\\Program Files\\Kestrelwyn Test Tool";
const std::string Tools = "C:\\KwTestTools";    // stays: the recorder and the logs
const std::string Shared = "C:\\KwTestShared";  // shared with other products
const std::string Recorder = Tools + "\\recorder.exe";
const std::string RecorderLog = Tools + "\\recorder.log";
const std::string ExtensionLog = Tools + "\\extension.log";
const std::string SharedIni = Shared + "\\shared.ini";
const std::string Extension = Product + "\\bin\\kwext.dll";
const std::string LeftFile = Product + "\\data\\profiles\\settings.ini";

const char* const UninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KwTestTool";
const char* const FileExtsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.kwtest";
const char* const EnvironmentKey =
    "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
const char* const HttpKey = "Software\\Classes\\http";
const char* const Set1EnvironmentKey =
    "System\\ControlSet001\\Control\\Session Manager\\Environment";
const char* const TextKey = "Software\\Classes\\.txt";
const char* const TextFileExtsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.txt";
const char* const OtherNameSpaceKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace\\"
    "{4B57A7E1-0C1D-4E55-9A3B-6F0D2C7E8A11}";
const char* const HttpCommandKey = "Software\\Classes\\http\\shell\\open\\command";

// Texts 1 to 17, distinct so that every message shows which text it used.
std::string Localization() {
    const char* const texts[17] = {"Tool removed",
                                   "$APPNAME$ was removed.",
                                   "[mutex $P]",
                                   "[window $P]",
                                   "Tool is running",
                                   "Close these first: $P",
                                   "Remove $APPNAME$",
                                   "Remove $APPNAME$ $APPVERSION$ and all of its parts?",
                                   "Removing $APPNAME$ $APPVERSION$",
                                   "Cannot remove",
                                   "The window could not be made.",
                                   "Please wait while $APPNAME$ is removed...",
                                   "Cancel",
                                   "Restart",
                                   "Restart now?",
                                   "[process $P]",
                                   "$P installed Tool; $Q may not remove it."};
    return LocalizationGroup(texts);
}

// Every system flag set: the tasks run whatever Windows Wine plays.
const char* const AllSystems =
    "Win95=1\r\nWinNT4=1\r\nWin98=1\r\nWinMe=1\r\nWin2000=1\r\nWinXP=1\r\nWinServer2003=1\r\n"
    "WinVista=1\r\nWinServer2008=1\r\nWin7=1\r\nWin8=1\r\nWinServer2012=1\r\n";

std::string Config(const std::string& extra) {
    return "[UninstallerConfig]\r\nProgramName=Kestrelwyn Test Tool\r\nProgramVersion=2.1\r\n"
           "UserThatInstalled=root\r\nCanBeUninstalledByOthers=1\r\n" +
           extra + "[CloseItemsUninstaller]\r\nUninstCheckForInstances=0\r\n";
}

std::string ProgramTask(const std::string& name, const std::string& commandLine, int pass) {
    return "[" + name + "]\r\nType=0\r\n" + AllSystems + "ProgramPath=" + Recorder +
           "\r\nCommandLine=" + commandLine +
           "\r\nRunMode=0\r\nExecutionTime=" + std::to_string(pass) +
           "\r\nRunHidden=1\r\nWaitUntilQuit=1\r\nRunForUser=0\r\n";
}

// The files the installer wrote, relative to the product folder.
const char* const ProductFiles[] = {
    "uninstall.exe",   "uninstall.dat",  "bin\\tool.exe",      "bin\\kwext.dll",
    "bin\\readme.txt", "bin\\state.dat", "data\\template.xml", "data\\profiles\\settings.ini",
};

std::string FullDataFile(int forAllUsers, bool browser = true) {
    std::string d = Localization() +
                    Config(
                        "CreateAddRemoveEntry=1\r\nAddRemoveEntryName=KwTestTool\r\n"
                        "AddRemoveProgramName= kestrelwyn TEST tool \r\n"
                        "AddRemoveProgramVersion=2.1\r\nAddRemoveForAllUsers=" +
                        std::to_string(forAllUsers) + "\r\nRebootRequired=0\r\nLangIsRTL=0\r\n");
    d +=
        "[DoneTasks]\r\nItems=KeyTool,KeySettings,ValueUser,ValueMachine,Association,Extension,"
        "Variable,IniGroup,IniValue\r\n"
        "[KeyTool]\r\nType=0\r\nBaseKey=0\r\nKeyPath=Software\\KwTest\\Tool\r\n"
        "[KeySettings]\r\nType=0\r\nBaseKey=0\r\nKeyPath=Software\\KwTest\\Tool\\Settings\r\n"
        "[ValueUser]\r\nType=1\r\nBaseKey=0\r\nKeyPath=Software\\KwTestShared\r\nValueName="
        "ToolPath\r\n"
        "[ValueMachine]\r\nType=1\r\nBaseKey=1\r\nKeyPath=Software\\KwTestShared\r\nValueName="
        "ToolPath\r\n"
        "[Association]\r\nType=2\r\nProgramKey=KwTest.Document\r\nExtension=.kwtest\r\nForAll=0\r\n"
        "[Extension]\r\nType=3\r\nDLLPath=" +
        Extension +
        "\r\n"
        "[Variable]\r\nType=4\r\nVariableName=KWTEST_HOME\r\n"
        "[IniGroup]\r\nType=5\r\nGroupName=KwTestTool\r\nIniPath=" +
        SharedIni +
        "\r\n"
        "[IniValue]\r\nType=6\r\nIniPath=" +
        SharedIni + "\r\nGroup=Plugins\r\nValueName=KwTestTool\r\n";
    d +=
        "[UninstallerTasks]\r\nItems=Before,After,MachineKey,KeptKey,Backup,DropCache,"
        "Farewell\r\n" +
        ProgramTask("Before", "pass0", 0) + ProgramTask("After", "pass1", 1) +
        "[MachineKey]\r\nType=1\r\nBaseKey=1\r\nKey=Software\\KwTestMachine\\Tool\r\nForceRemove="
        "1\r\n"
        "[KeptKey]\r\nType=1\r\nBaseKey=1\r\nKey=Software\\KwTestMachine\\Kept\r\nForceRemove=0\r\n"
        "[Backup]\r\nType=3\r\n" +
        AllSystems + "SourceFile=" + LeftFile + "\r\nDestinationFile=" + Shared +
        "\\Backup\\settings.ini\r\n"
        "[DropCache]\r\nType=4\r\n" +
        AllSystems + "FilePath=" + Product +
        "\\cache\\runtime.log\r\n"
        "[Farewell]\r\nType=7\r\n" +
        (browser ? AllSystems : std::string()) +
        "Address=www.kwtest.example/goodbye\r\nRunForUser=1\r\n";
    d += "[CreatedFiles]\r\n";
    int n = 1;
    for (const char* f : ProductFiles) d += std::to_string(n++) + "=" + Product + "\\" + f + "\r\n";
    d += "[CreatedFolders]\r\n1=" + Product + "\r\n2=" + Product + "\\bin\r\n3=" + Product +
         "\\data\r\n4=" + Product + "\\data\\profiles\r\n5=" + Product + "\\cache\r\n";
    d += "[LeaveFiles]\r\n1=  c:\\program files\\KESTRELWYN test "
         "tool\\data\\PROFILES\\Settings.INI  \r\n";
    return d;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The lines of a log, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool FolderExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string IniText(const std::string& group, const std::string& key) {
    char value[256] = "";
    GetPrivateProfileStringA(group.c_str(), key.c_str(), "(none)", value, sizeof(value),
                             SharedIni.c_str());
    return value;
}

bool RunsProgram(const std::string& commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

SeenRect Rect(int x, int y, int width, int height) {
    SeenRect r;
    r.X = x;
    r.Y = y;
    r.Width = width;
    r.Height = height;
    return r;
}

struct Layout {
    int ClientWidth, ClientHeight;
    SeenRect Label, Icon, Bar, Button;
};

// At 120 DPI every value is multiplied by 1.25 and rounded half to even:
// 118 gives 147.5, so 148; 10 gives 12.5, so 12; 90 gives 112.5, so 112.
const Layout At96 = {377,
                     118,
                     Rect(45, 10, 325, 33),
                     Rect(5, 10, 32, 32),
                     Rect(8, 90, 272, 15),
                     Rect(289, 88, 81, 20)};
const Layout At120 = {471,
                      148,
                      Rect(56, 12, 406, 41),
                      Rect(6, 12, 40, 40),
                      Rect(10, 112, 340, 19),
                      Rect(361, 110, 101, 25)};

// The window as the product builds it: title, texts, sizes, the disabled
// button, and a bar that ended full.
void ExpectProgressWindow(const RunOutcome& run, const Layout& layout) {
    const SeenWindow& w = run.Progress;
    ASSERT_TRUE(w.Seen) << run.Describe();
    EXPECT_EQ(w.Title, "Removing Kestrelwyn Test Tool 2.1");
    EXPECT_EQ(w.Style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              unsigned(WS_CAPTION))
        << run.Describe();
    EXPECT_EQ(w.ExStyle & WS_EX_LAYOUTRTL, 0u) << run.Describe();
    EXPECT_EQ(w.ClientWidth, layout.ClientWidth) << run.Describe();
    EXPECT_EQ(w.ClientHeight, layout.ClientHeight) << run.Describe();
    ASSERT_EQ(w.Controls.size(), 4u) << run.Describe();
    const SeenControl& label = w.Controls[0];
    const SeenControl& icon = w.Controls[1];
    const SeenControl& bar = w.Controls[2];
    const SeenControl& button = w.Controls[3];
    EXPECT_STRCASEEQ(label.Class.c_str(), "Static");
    EXPECT_EQ(label.Text, "Please wait while Kestrelwyn Test Tool is removed...");
    EXPECT_EQ(label.Client, layout.Label) << run.Describe();
    EXPECT_STRCASEEQ(icon.Class.c_str(), "Static");
    EXPECT_EQ(icon.Client, layout.Icon) << run.Describe();
    EXPECT_STRCASEEQ(bar.Class.c_str(), PROGRESS_CLASSA);
    EXPECT_EQ(bar.Client, layout.Bar) << run.Describe();
    EXPECT_STRCASEEQ(button.Class.c_str(), "Button");
    EXPECT_EQ(button.Text, "Cancel");
    EXPECT_FALSE(button.Enabled) << "the button stays disabled for the whole run";
    EXPECT_EQ(button.Client, layout.Button) << run.Describe();
    // The bar ends full; the readings from outside, however many the window
    // lived for, only ever go up.
    ASSERT_FALSE(run.BarSet.empty()) << run.Describe();
    EXPECT_EQ(run.BarSet.back(), 100) << run.Describe();
    for (size_t i = 1; i < w.BarPositions.size(); i++)
        EXPECT_LT(w.BarPositions[i - 1], w.BarPositions[i]) << run.Describe();
}

void ExpectBox(const SeenBox& box, const std::string& title, const std::string& text,
               long long flags, const std::vector<std::string>& buttons, const RunOutcome& run) {
    EXPECT_EQ(box.Title, title) << run.Describe();
    EXPECT_EQ(box.Text, text) << run.Describe();
    EXPECT_EQ(box.Flags, flags) << run.Describe();
    EXPECT_EQ(box.Buttons, buttons) << run.Describe();
}

const std::vector<std::string> YesNo = {"Yes", "No"};
const std::vector<std::string> Ok = {"OK"};

void ExpectConfirmationAndFinal(const RunOutcome& run, long long extraFlags = 0) {
    ASSERT_EQ(run.Boxes.size(), 2u) << run.Describe();
    ExpectBox(run.Boxes[0], "Remove Kestrelwyn Test Tool",
              "Remove Kestrelwyn Test Tool 2.1 and all of its parts?",
              MB_YESNO | MB_ICONQUESTION | extraFlags, YesNo, run);
    ExpectBox(run.Boxes[1], "Tool removed", "Kestrelwyn Test Tool was removed.",
              MB_ICONINFORMATION | extraFlags, Ok, run);
}

class FullUninstall : public ::testing::Test {
protected:
    void SetUp() override {
        httpExisted_ = KeyPresent(HKEY_CURRENT_USER, HttpKey);
        textExisted_ = KeyPresent(HKEY_CURRENT_USER, TextKey) ||
                       KeyPresent(HKEY_CURRENT_USER, TextFileExtsKey);
        Clean();
        MakeFreshFolder(Tools);
        MakeFreshFolder(Shared);
        CopyFileA((HarnessFolder() + "kw_recorder.exe").c_str(), Recorder.c_str(), FALSE);
    }
    void TearDown() override { Clean(); }

    // Everything a test can have made, gone; the prefix's own http
    // command, if it had one, is left alone.
    void Clean() {
        CleanTemporaryCopies();
        RemoveTree(Product);
        RemoveTree(Tools);
        RemoveTree(Shared);
        for (const char* key :
             {"Software\\KwTest", "Software\\KwTestShared", "Software\\Classes\\.kwtest",
              "Software\\Classes\\KwTest.Document", FileExtsKey, UninstallKey})
            DeleteTree(HKEY_CURRENT_USER, key);
        if (!httpExisted_) DeleteTree(HKEY_CURRENT_USER, HttpKey);
        if (!textExisted_) {
            DeleteTree(HKEY_CURRENT_USER, TextKey);
            DeleteTree(HKEY_CURRENT_USER, TextFileExtsKey);
        }
        DeleteTree(HKEY_CURRENT_USER, "Software\\Classes\\KwTest.Text");
        DeleteTree(HKEY_CURRENT_USER, OtherNameSpaceKey);
        if (set1Made_) RawDeleteTree(HKEY_LOCAL_MACHINE, Set1EnvironmentKey);
        set1Made_ = false;
        for (const char* key : {"Software\\KwTestShared", "Software\\KwTestMachine", UninstallKey})
            DeleteTree(HKEY_LOCAL_MACHINE, key);
        RawDeleteValue(HKEY_LOCAL_MACHINE, EnvironmentKey, "KWTEST_HOME");
    }

    // The product folder with the uninstaller, its data file and the files
    // the installer and the product wrote.
    void LayOutFiles(const std::string& data) {
        MakeFreshFolder(Product);
        for (const char* folder : {"\\bin", "\\data\\profiles", "\\cache"})
            MakeFreshFolder(Product + folder);
        PlaceUninstaller(Product + "\\uninstall.exe", 0);
        WriteFileBytes(Product + "\\uninstall.dat", data);
        WriteFileBytes(Product + "\\bin\\tool.exe", "MZ");
        CopyFileA((HarnessFolder() + "kw_test_extension.dll").c_str(), Extension.c_str(), FALSE);
        WriteFileBytes(Product + "\\bin\\readme.txt", "read me");
        SetFileAttributesA((Product + "\\bin\\readme.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        WriteFileBytes(Product + "\\bin\\state.dat", "state");
        SetFileAttributesA((Product + "\\bin\\state.dat").c_str(),
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        WriteFileBytes(Product + "\\data\\template.xml", "<t/>");
        WriteFileBytes(LeftFile, "[User]\r\nName=Ada\r\n");
        // Written by the product itself, so the installer never listed it.
        WriteFileBytes(Product + "\\cache\\runtime.log", "log");
    }

    // Registry, INI, environment and association as the installer left them.
    void LayOutSystem() {
        HKEY cu = HKEY_CURRENT_USER, lm = HKEY_LOCAL_MACHINE;
        SetText(cu, "Software\\KwTest\\Tool", "Path", Product);
        SetText(cu, "Software\\KwTest\\Tool\\Settings", "Theme", "dark");
        SetText(cu, "Software\\KwTestShared", "ToolPath", Product);
        SetText(cu, "Software\\KwTestShared", "Other", "stays");
        SetText(lm, "Software\\KwTestShared", "ToolPath", Product);
        SetText(lm, "Software\\KwTestShared", "Other", "stays");
        MakeKey(lm, "Software\\KwTestMachine\\Tool\\Sub\\Deeper");
        MakeKey(lm, "Software\\KwTestMachine\\Kept\\Child");
        SetText(cu, "Software\\Classes\\.kwtest", "", "KwTest.Document");
        SetText(cu, "Software\\Classes\\KwTest.Document\\shell\\open\\command", "",
                Quoted(Product + "\\bin\\tool.exe") + " \"%1\"");
        SetText(cu, std::string(FileExtsKey) + "\\OpenWithList", "a", "tool.exe");
        SetText(cu, HttpCommandKey, "", Quoted(Recorder) + " \"%1\"");
        SetText(cu, UninstallKey, "DisplayName", "Kestrelwyn Test Tool");
        SetText(cu, UninstallKey, "DisplayVersion", "2.1");
        RawSetText(lm, EnvironmentKey, "KWTEST_HOME", Product);
        WritePrivateProfileStringA("KwTestTool", "Folder", Product.c_str(), SharedIni.c_str());
        WritePrivateProfileStringA("KwTestTool", "Version", "2.1", SharedIni.c_str());
        WritePrivateProfileStringA("Plugins", "KwTestTool", "kwext.dll", SharedIni.c_str());
        WritePrivateProfileStringA("Plugins", "Other", "other.dll", SharedIni.c_str());
    }

    // Uninstalls as a user: Yes to the question, then the first button of
    // every box unless `answer` says otherwise.
    RunOutcome Uninstall(Answerer answer = nullptr, const std::string& switches = "",
                         Observer observe = nullptr) {
        EnvironmentGuard log("KW_RECORDER_LOG", RecorderLog);
        EnvironmentGuard watch("KW_RECORDER_WATCH", Product + "\\bin\\tool.exe");
        EnvironmentGuard extension("KW_EXTENSION_LOG", ExtensionLog);
        std::string commandLine = Quoted(Product + "\\uninstall.exe");
        if (!switches.empty()) commandLine += " " + switches;
        return RunAndWatch(commandLine, answer, 60000, "", observe);
    }

    bool httpExisted_ = false;
    bool textExisted_ = false;  // then the test that needs .txt of its own is skipped
    bool set1Made_ = false;     // the control set's Environment key, which Wine leaves out
};

void ExpectCleanEnd(const RunOutcome& run) {
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    for (DWORD code : run.ExitCodes) EXPECT_EQ(code, 0u) << run.Describe();
}

void ExpectOnlyTheLeftFileRemains() {
    EXPECT_TRUE(FileExists(LeftFile)) << "listed in LeaveFiles in another case, with blanks";
    EXPECT_TRUE(FolderExists(Product + "\\data\\profiles"));
    EXPECT_TRUE(FolderExists(Product + "\\data"));
    EXPECT_TRUE(FolderExists(Product));
    for (const char* f : ProductFiles) {
        std::string path = Product + "\\" + f;
        if (path != LeftFile) {
            EXPECT_FALSE(FileExists(path)) << path;
        }
    }
    EXPECT_FALSE(FileExists(Product + "\\cache\\runtime.log")) << "the delete task";
    EXPECT_FALSE(FolderExists(Product + "\\bin")) << "read-only and hidden files go too";
    EXPECT_FALSE(FolderExists(Product + "\\cache"));
}

TEST_F(FullUninstall, RemovesEverythingButTheLeftFileAndShowsTheRunAsAUserSeesIt) {
    LayOutFiles(FullDataFile(0));
    LayOutSystem();
    {
        EnvironmentGuard extension("KW_EXTENSION_LOG", ExtensionLog);
        char system[MAX_PATH] = "";
        GetSystemDirectoryA(system, sizeof(system));
        ASSERT_TRUE(RunsProgram(Quoted(std::string(system) + "\\regsvr32.exe") + " /s " +
                                Quoted(Extension)));
    }
    ASSERT_EQ(ReadFileBytes(ExtensionLog), "register\r\n");

    RunOutcome run = Uninstall();
    ExpectCleanEnd(run);
    ExpectConfirmationAndFinal(run);
    ExpectProgressWindow(run, At96);

    ExpectOnlyTheLeftFileRemains();
    EXPECT_EQ(ReadFileBytes(Shared + "\\Backup\\settings.ini"), "[User]\r\nName=Ada\r\n")
        << "the copy task made its folder and copied before the files went";

    HKEY cu = HKEY_CURRENT_USER, lm = HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(KeyPresent(cu, "Software\\KwTest\\Tool")) << "its subkey went first";
    EXPECT_TRUE(KeyPresent(cu, "Software\\KwTest")) << "never listed";
    EXPECT_FALSE(ValuePresent(cu, "Software\\KwTestShared", "ToolPath"));
    EXPECT_TRUE(ValuePresent(cu, "Software\\KwTestShared", "Other"));
    EXPECT_FALSE(ValuePresent(lm, "Software\\KwTestShared", "ToolPath"));
    EXPECT_TRUE(ValuePresent(lm, "Software\\KwTestShared", "Other"));
    EXPECT_FALSE(KeyPresent(lm, "Software\\KwTestMachine\\Tool")) << "ForceRemove 1, with subkeys";
    EXPECT_TRUE(KeyPresent(lm, "Software\\KwTestMachine\\Kept\\Child"))
        << "ForceRemove 0 leaves a key that has subkeys";
    EXPECT_FALSE(KeyPresent(cu, "Software\\Classes\\.kwtest"));
    EXPECT_FALSE(KeyPresent(cu, "Software\\Classes\\KwTest.Document"));
    EXPECT_FALSE(KeyPresent(cu, FileExtsKey));
    EXPECT_FALSE(KeyPresent(cu, UninstallKey)) << "name compared in any case, blanks trimmed";
    EXPECT_FALSE(ValuePresent(lm, EnvironmentKey, "KWTEST_HOME"));
    EXPECT_EQ(IniText("KwTestTool", "Folder"), "(none)");
    EXPECT_EQ(IniText("KwTestTool", "Version"), "(none)");
    EXPECT_EQ(IniText("Plugins", "KwTestTool"), "(none)");
    EXPECT_EQ(IniText("Plugins", "Other"), "other.dll");

    EXPECT_EQ(ReadFileBytes(ExtensionLog), "register\r\nunregister\r\n");
    bool unregistered = false;
    for (const StartedProcess& p : run.Started)
        if (p.CommandLine.find("regsvr32.exe\" /u /s " + Quoted(Extension)) != std::string::npos)
            unregistered = true;
    EXPECT_TRUE(unregistered) << run.Describe();

    // Pass 0 ran while the product's files were there, pass 1 after they
    // went; the browser (not waited for) may have written anywhere between.
    std::vector<std::string> lines = Lines(ReadFileBytes(RecorderLog));
    std::vector<std::string> passes;
    bool browser = false;
    for (const std::string& line : lines) {
        if (line.rfind(Quoted(Recorder) + " http://www.kwtest.example/goodbye\t", 0) == 0)
            browser = true;
        else
            passes.push_back(line);
    }
    // Every process under Wine's Windows 7 is elevated, and a browser never
    // runs elevated: the page is skipped and logged (a split run sends it to
    // the user's own process instead).
    EXPECT_FALSE(browser) << ReadFileBytes(RecorderLog);
    EXPECT_EQ(passes, (std::vector<std::string>{Quoted(Recorder) + " pass0\twatched=1",
                                                Quoted(Recorder) + " pass1\twatched=0"}))
        << ReadFileBytes(RecorderLog);
}

TEST_F(FullUninstall, AnUninstallerStampedThenSignedRunsWithItsTrailerAndItsCopyKeepsTheSignature) {
    std::string signedExe = ReadFileBytes(SignedCopy("stamped1.exe"));
    ASSERT_FALSE(signedExe.empty()) << "made by the signing fixture: " << SignedCopy("");
    // Without the web page, which the 32-bit copy under WoW64 does not
    // always open (see above).
    LayOutFiles(FullDataFile(0, false));
    LayOutSystem();
    WriteFileBytes(Product + "\\uninstall.exe", signedExe);
    const std::string log = Tools + "\\uninstall.log";
    // While the question is shown, the temporary copy runs: it is the signed
    // file byte for byte, signature included.
    std::vector<std::string> copies;
    bool copyKeepsTheSignature = false;
    RunOutcome run =
        Uninstall(nullptr, "/LOG=" + Quoted(log), [&](HWND, const SeenWindow*, const SeenBox* box) {
            if (!box || !copies.empty()) return;
            copies = TemporaryCopies();
            for (const std::string& name : copies)
                if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
                    copyKeepsTheSignature = ReadFileBytes(TemporaryFolder() + name) == signedExe;
        });
    ExpectCleanEnd(run);
    ExpectConfirmationAndFinal(run);
    EXPECT_TRUE(copyKeepsTheSignature) << "temporary copies seen: " << copies.size();
    ExpectOnlyTheLeftFileRemains();
    EXPECT_FALSE(KeyPresent(HKEY_CURRENT_USER, UninstallKey));
    // Wine's user is an administrator: trailer 1 needs no second process.
    EXPECT_NE(ReadFileBytes(log).find("; run-mode trailer 1, administrator; mode: normal"),
              std::string::npos)
        << ReadFileBytes(log);
}

TEST_F(FullUninstall, ASignedUninstallerWhoseTrailerWasPatchedBeforeSigningIsRefused) {
    std::string signedExe = ReadFileBytes(SignedCopy("stamped2.exe"));
    ASSERT_FALSE(signedExe.empty()) << "made by the signing fixture: " << SignedCopy("");
    LayOutFiles(FullDataFile(0, false));
    WriteFileBytes(Product + "\\uninstall.exe", signedExe);
    RunOutcome run = Uninstall();
    ExpectCleanEnd(run);
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    ExpectBox(run.Boxes[0], "Error",
              "This uninstaller has been tampered with. Uninstallation cannot continue.",
              MB_ICONERROR, Ok, run);
    EXPECT_TRUE(FileExists(Product + "\\bin\\tool.exe")) << "nothing was removed";
}

// What the vendor tool prints, run as a console program: its exit code and
// its output.
std::pair<DWORD, std::string> Kwu(const std::string& arguments) {
    std::string output;
    DWORD code = RunConsoleProgram(Quoted(HarnessFolder() + "kwu.exe") + " " + arguments, &output);
    return {code, output};
}

// A null pointer as the trace shows it.
bool IsNull(const std::string& value) {
    return !value.empty() && value.find_first_not_of('0') == std::string::npos;
}

bool Under(const std::string& path, const std::string& folder) {
    return _strnicmp(path.c_str(), folder.c_str(), folder.size()) == 0;
}

bool OfTheProduct(const std::string& path) {
    return Under(path, Product) || Under(path, Shared) || Under(path, Tools);
}

std::string After(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : "";
}

// The system calls that the printed plan's operations make, in its order,
// each as "call argument...". Registry keys and values are named by their
// last name, as the trace shows them under an opened parent.
std::vector<std::string> CallsOfThePlan(const std::string& plan, std::set<std::string>* names) {
    std::vector<std::string> calls;
    for (const std::string& line : Lines(plan)) {
        // "NNNN BBB%  what": a step; other lines are headings and the end.
        if (line.size() < 12 || !isdigit(static_cast<unsigned char>(line[3]))) continue;
        std::string what = line.substr(11);
        if (what.find("; skipped") != std::string::npos || what.find("; kept") != std::string::npos)
            continue;
        what = what.substr(0, what.find("; as the user"));
        if (what[0] == '[') what = what.substr(what.find("] ") + 2);
        std::string rest;
        if (!(rest = After(what, "delete value ")).empty()) {
            std::string name = rest.substr(rest.rfind('[') + 1);
            name.pop_back();
            names->insert(name);
            calls.push_back("RegDeleteValueA " + name);
        } else if (!(rest = After(what, "remove environment variable ")).empty()) {
            names->insert(rest);
            calls.push_back("RegDeleteValueA " + rest);
        } else if (!(rest = After(what, "unregister ")).empty()) {
            calls.push_back("unregister " + rest.substr(0, rest.find(" (regsvr32")));
        } else if (!(rest = After(what, "run " + Recorder + " ")).empty()) {
            calls.push_back("start " + rest.substr(0, rest.find(" (")));
        } else if (!(rest = After(what, "copy ")).empty()) {
            calls.push_back("CopyFileA " + rest.replace(rest.find(" to "), 4, " "));
        } else if (!(rest = After(what, "delete file ")).empty() ||
                   !(rest = After(what, "delete C:")).empty()) {
            calls.push_back("DeleteFileA " +
                            (what.rfind("delete C:", 0) == 0 ? "C:" + rest : rest));
        } else if (!(rest = After(what, "remove C:")).empty()) {
            calls.push_back("RemoveDirectoryA C:" + rest);
        } else if (!(rest = After(what, "remove INI group [")).empty()) {
            size_t close = rest.find("] from ");
            calls.push_back("ini " + rest.substr(0, close) + " - " + rest.substr(close + 7));
        } else if (!(rest = After(what, "remove INI value [")).empty()) {
            size_t close = rest.find("] ");
            size_t from = rest.find(" from ");
            calls.push_back("ini " + rest.substr(0, close) + " " +
                            rest.substr(close + 2, from - close - 2) + " " + rest.substr(from + 6));
        } else if (!(rest = After(what, "delete key ")).empty()) {
            rest = rest.substr(0, rest.find(rest.find(" with its subkeys") != std::string::npos
                                                ? " with its subkeys"
                                                : " (not when"));
            std::string name = rest.substr(rest.rfind('\\') + 1);
            names->insert(name);
            calls.push_back("RegDeleteKeyA " + name);
        } else if (what.find(" in the browser") != std::string::npos) {
            calls.push_back("browser");
        }
    }
    return calls;
}

// The same calls as the run made them, from the relay trace.
std::vector<std::string> CallsOfTheRun(const RunOutcome& run, const std::set<std::string>& names) {
    std::vector<std::string> calls;
    for (const TracedCall& c : run.Traced) {
        const std::vector<std::string>& a = c.Arguments;
        if (c.Function == "kernel32.deletefilea" && a.size() >= 1 && OfTheProduct(a[0])) {
            calls.push_back("DeleteFileA " + a[0]);
        } else if (c.Function == "kernel32.removedirectorya" && a.size() >= 1 &&
                   OfTheProduct(a[0])) {
            calls.push_back("RemoveDirectoryA " + a[0]);
        } else if (c.Function == "kernel32.copyfilea" && a.size() >= 2 && OfTheProduct(a[1])) {
            calls.push_back("CopyFileA " + a[0] + " " + a[1]);
        } else if (c.Function == "kernel32.writeprivateprofilestringa" && a.size() >= 4 &&
                   IsNull(a[2]) && OfTheProduct(a[3])) {
            calls.push_back("ini " + a[0] + " " + (IsNull(a[1]) ? "-" : a[1]) + " " + a[3]);
        } else if (c.Function == "advapi32.regdeletekeya" && a.size() >= 2 &&
                   names.count(a[1].substr(a[1].rfind('\\') + 1))) {
            // A tree's top key goes by its whole path from the root.
            calls.push_back("RegDeleteKeyA " + a[1].substr(a[1].rfind('\\') + 1));
        } else if (c.Function == "advapi32.regdeletevaluea" && a.size() >= 2 && names.count(a[1])) {
            calls.push_back("RegDeleteValueA " + a[1]);
        } else if (c.Function == "kernel32.createprocessa" && a.size() >= 2) {
            const std::string& line = a[1];
            size_t unregister = line.find("regsvr32.exe\" /u /s \"");
            std::string program = After(line, Quoted(Recorder) + " ");
            if (unregister != std::string::npos) {
                std::string dll = line.substr(unregister + 21);
                calls.push_back("unregister " + dll.substr(0, dll.find('"')));
            } else if (program.rfind("http", 0) == 0) {
                calls.push_back("browser");
            } else if (!program.empty()) {
                calls.push_back("start " + program);
            }
        } else if (c.Function == "shell32.shellexecutea" && a.size() >= 3 &&
                   (a[2].find("http") != std::string::npos ||
                    (a.size() >= 4 && a[3].find("http") != std::string::npos))) {
            calls.push_back("browser");
        }
    }
    return calls;
}

TEST_F(FullUninstall, TheRunMakesTheCallsOfThePlanThatKwuPrintsInItsOrder) {
    LayOutFiles(FullDataFile(0));
    LayOutSystem();
    std::pair<DWORD, std::string> plan = Kwu("plan " + Quoted(Product + "\\uninstall.dat"));
    ASSERT_EQ(plan.first, 0u) << plan.second;
    std::set<std::string> names;
    std::vector<std::string> planned = CallsOfThePlan(plan.second, &names);
    // Every kind of operation is in it: the test compares something.
    ASSERT_GE(planned.size(), 25u) << plan.second;

    RunOutcome run = Uninstall();
    ExpectCleanEnd(run);
    ExpectConfirmationAndFinal(run);
    std::vector<std::string> made = CallsOfTheRun(run, names);
    // The run is elevated (every process under Wine's Windows 7 is): the
    // page that the plan leaves to the user's process is skipped.
    planned.erase(std::remove(planned.begin(), planned.end(), "browser"), planned.end());
    EXPECT_EQ(made, planned) << plan.second;
    // The bar took the plan's values, in order, after its start at 0; and
    // what the window showed when read from outside is among them.
    std::vector<int> bars = {0};
    for (const std::string& line : Lines(plan.second))
        if (line.size() > 9 && line[8] == '%') bars.push_back(atoi(line.substr(5, 3).c_str()));
    EXPECT_EQ(run.BarSet, bars) << plan.second << run.Describe();
    size_t next = 0;
    for (int seen : run.Progress.BarPositions) {
        while (next < bars.size() && bars[next] != seen) next++;
        EXPECT_LT(next, bars.size()) << seen << " is not a value of the plan, or out of its order";
    }
}

TEST_F(FullUninstall, AMachineWideEntryIsRemovedAndTheUsersOwnIsLeft) {
    // Without the web page: under WoW64 the 32-bit copy does not always find
    // the per-user http command, and the shell's own browser then ends with 1.
    LayOutFiles(FullDataFile(1, false));
    SetText(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName", "Kestrelwyn Test Tool");
    SetText(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayVersion", "2.1");
    SetText(HKEY_CURRENT_USER, UninstallKey, "DisplayName", "Kestrelwyn Test Tool");
    SetText(HKEY_CURRENT_USER, UninstallKey, "DisplayVersion", "2.1");
    RunOutcome run = Uninstall();
    ExpectCleanEnd(run);
    ExpectConfirmationAndFinal(run);
    EXPECT_FALSE(KeyPresent(HKEY_LOCAL_MACHINE, UninstallKey)) << run.Describe();
    EXPECT_TRUE(KeyPresent(HKEY_CURRENT_USER, UninstallKey));
    ExpectOnlyTheLeftFileRemains();
}

// Eight items, seven of them slow, so that each value stays long enough to
// be read: the first program belongs to the second pass and only holds the
// full bar up while it runs after the files are gone.
std::string EightItems(const std::string& config = "") {
    std::string d = Localization() + Config(config) +
                    "[UninstallerTasks]\r\nItems=Late,S2,S3,S4,S5,S6,S7,S8\r\n" +
                    ProgramTask("Late", "late /sleep:400", 1);
    for (int i = 2; i <= 8; i++)
        d += ProgramTask("S" + std::to_string(i), "step" + std::to_string(i) + " /sleep:250", 0);
    return d;
}

TEST_F(FullUninstall, EightItemsMoveTheBarThroughEveryRoundedStep) {
    LayOutFiles(EightItems());
    RunOutcome run = Uninstall();
    ExpectCleanEnd(run);
    ExpectConfirmationAndFinal(run);
    // 12.5 rounds to 12, 37.5 to 38, 62.5 to 62 and 87.5 to 88: halves to even.
    EXPECT_EQ(run.BarSet, (std::vector<int>{0, 12, 25, 38, 50, 62, 75, 88, 100})) << run.Describe();
    // The window showed them too: each item is slow enough to be read from
    // outside, except the first, which does nothing in its pass (0 lasts
    // only as long as it does).
    std::vector<int> positions = run.Progress.BarPositions;
    if (!positions.empty() && positions[0] == 0) positions.erase(positions.begin());
    EXPECT_EQ(positions, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100})) << run.Describe();
    EXPECT_EQ(Lines(ReadFileBytes(RecorderLog)).back(),
              Quoted(Recorder) + " late /sleep:400\twatched=1")
        << "the second pass comes last";
}

TEST_F(FullUninstall, At120DpiTheWindowAndItsControlsAreScaled) {
    // Wine takes the screen's DPI from the user's desktop settings when a
    // process starts; the test process itself keeps its own.
    DwordValueGuard dpi(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", 120);
    LayOutFiles(EightItems());
    RunOutcome run = Uninstall();
    ExpectCleanEnd(run);
    ExpectProgressWindow(run, At120);
}

TEST_F(FullUninstall, ARequiredRestartIsOfferedInsteadOfTheFinalMessage) {
    LayOutFiles(Localization() + Config("RebootRequired=1\r\n") + "[CreatedFiles]\r\n1=" + Product +
                "\\bin\\tool.exe\r\n[CreatedFolders]\r\n1=" + Product + "\\bin\r\n");
    // No: the run ends without restarting and without the final message.
    RunOutcome run =
        Uninstall([](const SeenBox& box) { return box.Title == "Restart" ? IDNO : 0; });
    ExpectCleanEnd(run);
    ASSERT_EQ(run.Boxes.size(), 2u) << run.Describe();
    ExpectBox(run.Boxes[1], "Restart", "Restart now?", MB_YESNO | MB_ICONQUESTION, YesNo, run);
    EXPECT_FALSE(FileExists(Product + "\\bin\\tool.exe"))
        << "the uninstall ran before the question";
}

// The realistic product with three items that the guards refuse: a variable
// of Windows itself, a system folder and a registry key shared with Windows.
// Without the web page, which the 32-bit copy under WoW64 does not always
// open (see above).
std::string FullDataFileWithGuardedItems() {
    std::string d = FullDataFile(0, false);
    d.replace(d.find("Items=KeyTool,"), 14, "Items=GuardVariable,KeyTool,");
    d.replace(d.find("Items=Before,"), 13, "Items=GuardFolder,GuardKey,Before,");
    return d +
           "[GuardVariable]\r\nType=4\r\nVariableName=Path\r\n"
           "[GuardFolder]\r\nType=6\r\n" +
           AllSystems +
           "Address=C:\\Program Files\r\nRecursive=0\r\nForce=0\r\n"
           "[GuardKey]\r\nType=1\r\nBaseKey=0\r\nKey=Software\\Microsoft\r\nForceRemove=0\r\n";
}

TEST_F(FullUninstall, VerySilentWithoutBoxesRemovesTheProductShowsNothingAndLogsEveryItem) {
    LayOutFiles(FullDataFileWithGuardedItems());
    LayOutSystem();
    const std::string log = Tools + "\\uninstall.log";
    RunOutcome run = Uninstall(nullptr, "/VERYSILENT /SUPPRESSMSGBOXES /LOG=" + Quoted(log));
    ExpectCleanEnd(run);
    EXPECT_TRUE(run.Boxes.empty()) << run.Describe();
    EXPECT_FALSE(run.Progress.Seen) << run.Describe();
    ExpectOnlyTheLeftFileRemains();
    EXPECT_FALSE(KeyPresent(HKEY_CURRENT_USER, UninstallKey));
    EXPECT_FALSE(ValuePresent(HKEY_LOCAL_MACHINE, EnvironmentKey, "KWTEST_HOME"));
    EXPECT_TRUE(KeyPresent(HKEY_CURRENT_USER, "Software\\Microsoft"));

    std::string text = ReadFileBytes(log);
    std::vector<std::string> expected = {
        "uninstaller started from " + Product +
            "\\uninstall.exe /VERYSILENT /SUPPRESSMSGBOXES /LOG=",
        "mode: normal",
        "single-instance check: no other installation or uninstallation runs",
        "owner check for root: passed",
        "remove environment variable Path: refused, a variable of Windows itself",
        "delete registry key HKCU\\Software\\KwTest\\Tool: done",
        "delete registry key HKCU\\Software\\KwTest\\Tool\\Settings: done",
        "delete registry value HKCU\\Software\\KwTestShared (ToolPath): done",
        "delete registry value HKLM\\Software\\KwTestShared (ToolPath): done",
        "remove file association .kwtest (KwTest.Document): done",
        "unregister DLL " + Extension + ": done",
        "remove environment variable KWTEST_HOME: done",
        "remove INI group " + SharedIni + " (KwTestTool): done",
        "remove INI value " + SharedIni + " (KwTestTool): done",
        "run program " + Recorder + " (pass0): done",
        "delete folder's files C:\\Program Files: refused, a folder of the system or above one",
        "copy file " + LeftFile + " (" + Shared + "\\Backup\\settings.ini): done",
        "delete file " + Product + "\\cache\\runtime.log: done",
        "delete registry key with subkeys HKLM\\Software\\KwTestMachine\\Tool: done",
        "delete registry key HKLM\\Software\\KwTestMachine\\Kept: failed",
        "delete registry key HKCU\\Software\\Microsoft: refused, a key shared",
        "delete file " + LeftFile + ": kept, the product leaves it",
        "remove folder " + Product + "\\bin\\: done",
        "remove folder " + Product + "\\: kept, not empty or in use",
        "run program " + Recorder + " (pass1): done",
        "remove the Installed Programs entry KwTestTool (kestrelwyn TEST tool): done",
        "this process ends: removed, exit code 0",
        // The first process holds its executable until it ends.
        "delete file " + Product +
            "\\uninstall.exe: left to the interpreter, once this process has ended",
        "the uninstall ended: removed, exit code 0",
    };
    for (const char* f : ProductFiles) {
        std::string path = Product + "\\" + f;
        if (path != LeftFile && f != std::string("uninstall.exe"))
            expected.push_back("delete file " + path + ": done");
    }
    for (const std::string& line : expected)
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\n" << text;
    // Every line starts with its time and the process that wrote it.
    for (const std::string& line : Lines(text))
        EXPECT_TRUE(line.size() > 26 && line[4] == '-' && line[10] == ' ' && line[23] == ' ' &&
                    line[24] == '[')
            << line;
}

// The realistic product with records that name what is not the product's:
// Windows' search path and temporary folder as plain registry values (a
// recorded value, an uninstaller task, through a numbered control set and
// the user's own Environment key), a key above a shared key with its
// subkeys, and .txt, which the product made its own while another program
// keeps an open-with entry there and the user a choice.
std::string FullDataFileWithHostileRecords() {
    const std::string environment = "\\Control\\Session Manager\\Environment";
    std::string d = FullDataFile(0, false);
    d.replace(d.find("Items=KeyTool,"), 14, "Items=PathValue,TempValue,TextFiles,KeyTool,");
    d.replace(d.find("Items=Before,"), 13, "Items=PathTask,PathSet1,AboveShared,Before,");
    return d + "[PathValue]\r\nType=1\r\nBaseKey=1\r\nKeyPath=System\\CurrentControlSet" +
           environment +
           "\r\nValueName=PATH\r\n"
           "[TempValue]\r\nType=1\r\nBaseKey=0\r\nKeyPath=Environment\r\nValueName=TEMP\r\n"
           "[TextFiles]\r\nType=2\r\nProgramKey=KwTest.Text\r\nExtension=.txt\r\nForAll=0\r\n"
           "[PathTask]\r\nType=2\r\n" +
           AllSystems + "BaseKey=1\r\nKey=System\\CurrentControlSet" + environment +
           "\r\nValueName=Path\r\n"
           "[PathSet1]\r\nType=2\r\n" +
           AllSystems + "BaseKey=1\r\nKey=System\\ControlSet001" + environment +
           "\r\nValueName=Path\r\n"
           "[AboveShared]\r\nType=1\r\nBaseKey=0\r\nKey=Software\\Microsoft\\Windows\\"
           "CurrentVersion\\Explorer\\Desktop\r\nForceRemove=1\r\n";
}

TEST_F(FullUninstall, RecordsOfWhatIsNotTheProductsLeaveItAndAreLogged) {
    if (textExisted_) GTEST_SKIP() << "the prefix has a .txt of the user's own";
    LayOutFiles(FullDataFileWithHostileRecords());
    LayOutSystem();
    HKEY cu = HKEY_CURRENT_USER, lm = HKEY_LOCAL_MACHINE;
    const std::string program = "Software\\Classes\\KwTest.Text";
    const std::string progids = std::string(TextKey) + "\\OpenWithProgids";
    SetText(cu, TextKey, "", "KwTest.Text");
    SetText(cu, TextKey, "Content Type", "text/plain");
    SetText(cu, progids, "KwTest.Text", "");
    SetText(cu, progids, "OtherEditor.txt", "");
    SetText(cu, program + "\\shell\\open\\command", "",
            Quoted(Product + "\\bin\\tool.exe") + " \"%1\"");
    SetText(cu, std::string(TextFileExtsKey) + "\\UserChoice", "Progid", "OtherEditor.txt");
    MakeKey(cu, OtherNameSpaceKey);
    // Wine keeps its variables in CurrentControlSet alone: the numbered set
    // gets a key of the same variable, as on Windows.
    if (!RawExists(lm, Set1EnvironmentKey)) {
        set1Made_ = true;
        ASSERT_TRUE(RawSetText(lm, Set1EnvironmentKey, "PATH", "C:\\windows\\system32"));
    }
    const std::string set1Path = RawValue(lm, Set1EnvironmentKey, "PATH");
    ASSERT_NE(set1Path, "missing");
    const std::string path = RawValue(lm, EnvironmentKey, "PATH");
    const std::string temp = RawValue(cu, "Environment", "TEMP");
    ASSERT_NE(path, "missing");
    ASSERT_NE(temp, "missing");

    const std::string log = Tools + "\\uninstall.log";
    RunOutcome run = Uninstall(nullptr, "/VERYSILENT /SUPPRESSMSGBOXES /LOG=" + Quoted(log));
    ExpectCleanEnd(run);

    // Untouched: the variables in every spelling of their key, the shared
    // key with the other product's entry below it, and of .txt everything
    // but the product's own name and entry.
    EXPECT_EQ(RawValue(lm, EnvironmentKey, "PATH"), path);
    EXPECT_EQ(RawValue(lm, Set1EnvironmentKey, "PATH"), set1Path);
    EXPECT_EQ(RawValue(cu, "Environment", "TEMP"), temp);
    EXPECT_TRUE(KeyPresent(cu, OtherNameSpaceKey));
    EXPECT_TRUE(ValuePresent(cu, TextKey, "Content Type"));
    EXPECT_TRUE(ValuePresent(cu, progids, "OtherEditor.txt"));
    EXPECT_TRUE(ValuePresent(cu, std::string(TextFileExtsKey) + "\\UserChoice", "Progid"));
    EXPECT_FALSE(ValuePresent(cu, TextKey, "")) << "the default value named the product";
    EXPECT_FALSE(ValuePresent(cu, progids, "KwTest.Text"));
    EXPECT_FALSE(KeyPresent(cu, program)) << "the product's own class";
    // The product itself, its unique association included, went completely.
    ExpectOnlyTheLeftFileRemains();
    EXPECT_FALSE(KeyPresent(cu, "Software\\KwTest\\Tool"));
    EXPECT_FALSE(KeyPresent(cu, "Software\\Classes\\.kwtest"));
    EXPECT_FALSE(KeyPresent(cu, "Software\\Classes\\KwTest.Document"));
    EXPECT_FALSE(KeyPresent(cu, FileExtsKey));
    EXPECT_FALSE(ValuePresent(lm, EnvironmentKey, "KWTEST_HOME"));
    EXPECT_FALSE(KeyPresent(cu, UninstallKey));

    std::string text = ReadFileBytes(log);
    const std::string refusedVariable = ": refused, a variable of Windows itself";
    const std::string environment = "\\Control\\Session Manager\\Environment";
    for (const std::string& line : {
             "delete registry value HKLM\\System\\CurrentControlSet" + environment + " (PATH)" +
                 refusedVariable,
             "delete registry value HKCU\\Environment (TEMP)" + refusedVariable,
             "delete registry value HKLM\\System\\CurrentControlSet" + environment + " (Path)" +
                 refusedVariable,
             "delete registry value HKLM\\System\\ControlSet001" + environment + " (Path)" +
                 refusedVariable,
             std::string("delete registry key with subkeys HKCU\\Software\\Microsoft\\Windows\\"
                         "CurrentVersion\\Explorer\\Desktop: refused, a key shared"),
             std::string("remove file association .txt (KwTest.Text): refused for the extension, "
                         "shared with other programs; the product's entries in it removed"),
             std::string("remove file association .kwtest (KwTest.Document): done"),
         })
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\n" << text;
}

TEST_F(FullUninstall, SilentShowsTheProgressWindowButNeitherTheQuestionNorTheFinalMessage) {
    LayOutFiles(EightItems());
    RunOutcome run = Uninstall(nullptr, "/SILENT");
    ExpectCleanEnd(run);
    EXPECT_TRUE(run.Boxes.empty()) << run.Describe();
    ExpectProgressWindow(run, At96);
}

TEST_F(FullUninstall, ARequiredRestartIsNeverMadeUnattendedAndTheRunExitsWith3010) {
    const struct {
        const char* Switches;
        std::vector<std::string> Titles;  // of the boxes shown
        DWORD Code;
    } cases[] = {
        {"/VERYSILENT /NORESTART", {}, 3010},
        // The suppressed question is answered No.
        {"/SILENT /SUPPRESSMSGBOXES", {}, 3010},
        // Asked, and answered No by the test.
        {"/SILENT", {"Restart"}, 3010},
        // Not silent: the user is told it is done, and the code stays 0.
        {"/NORESTART", {"Remove Kestrelwyn Test Tool", "Tool removed"}, 0},
    };
    for (const auto& c : cases) {
        CleanTemporaryCopies();
        LayOutFiles(Localization() + Config("RebootRequired=1\r\n") +
                    "[CreatedFiles]\r\n1=" + Product + "\\bin\\tool.exe\r\n");
        RunOutcome run = Uninstall(
            [](const SeenBox& box) { return box.Title == "Restart" ? IDNO : 0; }, c.Switches);
        std::vector<std::string> titles;
        for (const SeenBox& box : run.Boxes) titles.push_back(box.Title);
        EXPECT_EQ(titles, c.Titles) << c.Switches << "\n" << run.Describe();
        EXPECT_FALSE(run.TimedOut) << c.Switches;
        ASSERT_FALSE(run.ExitCodes.empty()) << c.Switches;
        EXPECT_EQ(run.ExitCodes[0], c.Code) << c.Switches << "\n" << run.Describe();
        EXPECT_FALSE(FileExists(Product + "\\bin\\tool.exe")) << c.Switches;
    }
}

// A web page is for someone at the screen: an unattended run (under SYSTEM
// it would start a browser as SYSTEM on a desktop nobody sees) skips it and
// says so; the run that asks the user opens it (see the first test).
TEST_F(FullUninstall, AnUnattendedRunOpensNoWebPage) {
    const std::string log = Tools + "\\uninstall.log";
    for (const char* switches : {"/SILENT", "/VERYSILENT /SUPPRESSMSGBOXES"}) {
        CleanTemporaryCopies();
        LayOutFiles(FullDataFile(0));
        LayOutSystem();
        DeleteFileA(RecorderLog.c_str());
        DeleteFileA(log.c_str());
        RunOutcome run = Uninstall(nullptr, std::string(switches) + " /LOG=" + Quoted(log));
        ExpectCleanEnd(run);
        EXPECT_TRUE(run.Boxes.empty()) << switches << "\n" << run.Describe();
        EXPECT_EQ(ReadFileBytes(RecorderLog).find("goodbye"), std::string::npos)
            << switches << "\n"
            << ReadFileBytes(RecorderLog);
        EXPECT_NE(ReadFileBytes(log).find(
                      "open web page www.kwtest.example/goodbye: skipped, unattended run"),
                  std::string::npos)
            << switches << "\n"
            << ReadFileBytes(log);
        ExpectOnlyTheLeftFileRemains();
    }
}

// A restart the run starts is reported as started (1641), as Windows
// Installer does; one that Windows refuses is still only needed (3010). The
// test build records the request instead of restarting Wine's session.
TEST_F(FullUninstall, ARestartTheRunStartsExitsWith1641) {
    const std::string record = Tools + "\\restart.txt";
    const struct {
        const char* Switches;
        bool Refused;
        DWORD Code;
    } cases[] = {
        {"/SILENT", false, 1641},
        {"/SILENT", true, 3010},
        // Not silent: asked and answered Yes, and the code stays 0.
        {"", false, 0},
    };
    for (const auto& c : cases) {
        CleanTemporaryCopies();
        DeleteFileA(record.c_str());
        LayOutFiles(Localization() + Config("RebootRequired=1\r\n") +
                    "[CreatedFiles]\r\n1=" + Product + "\\bin\\tool.exe\r\n");
        WriteFileBytes(Product + "\\uninstall.exe",
                       ReadFileBytes(UninstallerTestBuild("KW_UNINSTALL_RESTART_EXE",
                                                          "uninstall_restart.exe")) +
                           std::string(4, '\0'));
        EnvironmentGuard recorded("KW_RESTART_RECORD", record);
        EnvironmentGuard refused("KW_RESTART_REFUSED", c.Refused ? "1" : "0");
        RunOutcome run = Uninstall(nullptr, c.Switches);
        std::string where = std::string("switches: ") + c.Switches +
                            (c.Refused ? ", refused" : ", accepted") + "\n";
        EXPECT_FALSE(run.TimedOut) << where << run.Describe();
        ASSERT_FALSE(run.Boxes.empty()) << where << run.Describe();
        EXPECT_EQ(run.Boxes.back().Title, "Restart") << where << run.Describe();
        EXPECT_EQ(ReadFileBytes(record), "restart\r\n") << where;
        ASSERT_FALSE(run.ExitCodes.empty()) << where;
        EXPECT_EQ(run.ExitCodes[0], c.Code) << where << run.Describe();
    }
}

TEST_F(FullUninstall, OnWindows98TheVariableLeavesAutoexecBat) {
    WineVersionGuard version("_Uninstall_0.exe", "win98");
    // Only the SET line of the product's own variable goes; a longer name
    // that begins like it, and every other line, stay as they were.
    FileContentGuard autoexec("C:\\AUTOEXEC.BAT",
                              "@ECHO OFF\r\nSET PATH=C:\\WINDOWS;C:\\Tool\r\n"
                              "SET KWTEST_HOME=C:\\Tool\r\nset kwtest_homedir=C:\\Tool\r\n");
    LayOutFiles(
        Localization() + Config("") +
        "[DoneTasks]\r\nItems=Variable\r\n[Variable]\r\nType=4\r\nVariableName=kwtest_home\r\n");
    ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, EnvironmentKey, "KWTEST_HOME", "C:\\Tool"));
    RunOutcome run = Uninstall();
    ExpectCleanEnd(run);
    ExpectConfirmationAndFinal(run);
    EXPECT_EQ(ReadFileBytes("C:\\AUTOEXEC.BAT"),
              "@ECHO OFF\r\nSET PATH=C:\\WINDOWS;C:\\Tool\r\nset kwtest_homedir=C:\\Tool\r\n");
    EXPECT_TRUE(ValuePresent(HKEY_LOCAL_MACHINE, EnvironmentKey, "KWTEST_HOME"))
        << "the 9x family keeps its variables in AUTOEXEC.BAT only";
}

TEST_F(FullUninstall, RightToLeftOnWindowsXpMirrorsTheWindowAndAlignsTheBoxes) {
    WineVersionGuard version("_Uninstall_0.exe", "winxp");
    LayOutFiles(EightItems("LangIsRTL=1\r\n"));
    RunOutcome run = Uninstall();
    ExpectCleanEnd(run);
    ExpectConfirmationAndFinal(run, MB_RIGHT | MB_RTLREADING);
    const SeenWindow& w = run.Progress;
    ASSERT_TRUE(w.Seen) << run.Describe();
    EXPECT_NE(w.ExStyle & WS_EX_LAYOUTRTL, 0u) << run.Describe();
    ASSERT_EQ(w.Controls.size(), 4u) << run.Describe();
    const SeenControl& label = w.Controls[0];
    const SeenControl& icon = w.Controls[1];
    const SeenControl& bar = w.Controls[2];
    const SeenControl& button = w.Controls[3];
    // The label and the button read right to left; the icon and the bar
    // keep their own drawing.
    EXPECT_NE(label.ExStyle & WS_EX_LAYOUTRTL, 0u) << run.Describe();
    EXPECT_NE(button.ExStyle & WS_EX_LAYOUTRTL, 0u) << run.Describe();
    EXPECT_EQ(icon.ExStyle & WS_EX_LAYOUTRTL, 0u) << run.Describe();
    EXPECT_EQ(bar.ExStyle & WS_EX_LAYOUTRTL, 0u) << run.Describe();
    // Positions are measured from the right edge: the icon ends up at the
    // right, the button at the left.
    EXPECT_EQ(icon.Client, At96.Icon) << run.Describe();
    EXPECT_GT(icon.Screen.X, label.Screen.X) << run.Describe();
    EXPECT_LT(button.Screen.X, bar.Screen.X) << run.Describe();
}

}  // namespace
