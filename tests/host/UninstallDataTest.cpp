/*
 * Tests ParseUninstallData, which reads an INI-style file into global state: UninstallConfig, the
 * localized texts, and the lists of close items, tasks, registry keys, created files and folders
 * and files to leave. Keys match without regard to ASCII case, and the first of a repeated key or
 * group wins. An Items key lists group names, each becoming one item whose Type picks which
 * details are kept. A file starting with a UTF-8 byte order mark is decoded to single-byte text,
 * while other files are used unchanged.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Localization.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.Data.h"

// The native heaps' count of bytes in use (src/HostMemory.cpp).
size_t HostMemoryPeak();
// Resetting the peak lets a later HostMemoryPeak reading cover only what the following parse
// allocates, which is how the million-names test measures.
void HostMemoryResetPeak();

namespace {

// Passes both data and size, so embedded NUL bytes and files without a final line end reach the
// parser as they are.
void Parse(const std::string& bytes) { ParseUninstallData(bytes.data(), bytes.size()); }

// Reads a file from KW_FIXTURE_DIR as raw bytes; if it cannot be opened the result is empty, which
// the caller checks before parsing.
std::string Fixture(const char* name) {
    std::ifstream in(std::string(KW_FIXTURE_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Casts Details to the type the test expects for that item's Type; use it only on items whose
// Details is not null.
template <class T>
const T& DetailsOf(const TaskItem& item) {
    return *static_cast<const T*>(item.Details);
}

TEST(UninstallData, RealisticUtf8ProductLoadsIntoEveryRecord) {
    std::string file = Fixture("product_utf8.dat");
    ASSERT_FALSE(file.empty());
    Parse(file);

    const UninstallConfigRecord& c = UninstallConfig;
    EXPECT_STREQ(c.ProgramName.c_str(), "Caf\xE9 Tool");
    // 9 bytes, because é is held as the single byte E9.
    EXPECT_EQ(c.ProgramName.Length(), 9u);
    EXPECT_STREQ(c.ProgramVersion.c_str(), "2.5");
    EXPECT_EQ(c.CreateAddRemoveEntry, 1);
    EXPECT_STREQ(c.AddRemoveEntryName.c_str(), "CafeTool_is1");
    EXPECT_STREQ(c.AddRemoveProgramName.c_str(), "Caf\xE9 Tool 2.5");
    EXPECT_STREQ(c.AddRemoveProgramVersion.c_str(), "2.5");
    EXPECT_EQ(c.AddRemoveForAllUsers, 1);
    EXPECT_EQ(c.RebootRequired, 0);
    EXPECT_STREQ(c.UserThatInstalled.c_str(), "Alice");
    EXPECT_EQ(c.CanBeUninstalledByOthers, 0);
    EXPECT_EQ(c.UninstCheckForInstances, 1);
    EXPECT_EQ(LangIsRTL, 0);

    EXPECT_EQ(LocalizedTextCount(), 17);
    EXPECT_STREQ(GetLocalizedText(2).c_str(), "Caf\xE9 Tool was removed.\r\nThank you.");
    EXPECT_STREQ(GetLocalizedText(7).c_str(), "Uninstall Caf\xE9 Tool 2.5");
    EXPECT_STREQ(GetLocalizedText(8).c_str(),
                 "Remove Caf\xE9 Tool ? now?");  // U+2603 is past U+00FF
    EXPECT_STREQ(GetLocalizedText(17).c_str(), "Installed by $P, not $Q.");

    ASSERT_EQ(CloseItemsList.Count(), 4u);
    EXPECT_EQ(CloseItemsList[0].Kind, MutexDetailsKind);
    EXPECT_STREQ(static_cast<CloseItemMutexDetails*>(CloseItemsList[0].Details)->MutexName.c_str(),
                 "CafeToolMutex");
    auto* window = static_cast<CloseItemWindowDetails*>(CloseItemsList[1].Details);
    ASSERT_EQ(CloseItemsList[1].Kind, WindowDetailsKind);  // [close2] matches Close2
    EXPECT_STREQ(window->WindowName.c_str(), "Caf\xE9 Tool");
    EXPECT_STREQ(window->WindowClass.c_str(), "CafeToolWnd");
    EXPECT_EQ(window->MatchExactly, 1);
    EXPECT_EQ(CloseItemsList[2].ID, 16);
    EXPECT_STREQ(
        static_cast<CloseItemProcessDetails*>(CloseItemsList[2].Details)->ProcessName.c_str(),
        "cafetool.exe");
    // Type 9 leaves this close item without details, just as Type 42 does for a done task below.
    EXPECT_EQ(CloseItemsList[3].Type, 9);
    EXPECT_EQ(CloseItemsList[3].Details, nullptr);

    ASSERT_EQ(DoneTasksList.Count(), 8u);
    EXPECT_EQ(DoneTasksList[0].Details, nullptr);
    const auto& value = DetailsOf<RegistryValueDetails>(DoneTasksList[1]);
    EXPECT_EQ(value.BaseKey, 0x100000000LL);  // all 64 bits kept
    EXPECT_STREQ(value.KeyPath.c_str(), "Software\\Cafe");
    EXPECT_STREQ(value.ValueName.c_str(), "Path");
    const auto& association = DetailsOf<FileAssociationDetails>(DoneTasksList[2]);
    EXPECT_STREQ(association.ProgramKey.c_str(), "CafeTool.Document");
    EXPECT_STREQ(association.Extension.c_str(), ".cafe");
    EXPECT_EQ(association.ForAll, 1);
    EXPECT_STREQ(DetailsOf<DllRegistrationDetails>(DoneTasksList[3]).DLLPath.c_str(),
                 "C:\\Program Files\\Caf\xE9 Tool\\shell.dll");
    EXPECT_STREQ(DetailsOf<EnvironmentVariableDetails>(DoneTasksList[4]).VariableName.c_str(),
                 "CAFE_HOME");
    EXPECT_STREQ(DetailsOf<IniGroupDetails>(DoneTasksList[5]).GroupName.c_str(), "Cafe");
    EXPECT_STREQ(DetailsOf<IniGroupDetails>(DoneTasksList[5]).IniPath.c_str(),
                 "C:\\Windows\\win.ini");
    const auto& iniValue = DetailsOf<IniValueDetails>(DoneTasksList[6]);
    EXPECT_STREQ(iniValue.IniPath.c_str(), "C:\\Windows\\system.ini");
    EXPECT_STREQ(iniValue.Group.c_str(), "Drivers");
    EXPECT_STREQ(iniValue.ValueName.c_str(), "cafe");
    EXPECT_EQ(DoneTasksList[7].Type, 42);
    EXPECT_EQ(DoneTasksList[7].Details, nullptr);
    for (size_t i = 0; i < DoneTasksList.Count(); i++) {
        for (int f = 0; f < TaskOSFlagCount; f++) EXPECT_EQ(DoneTasksList[i].OSFlags[f], 0);
    }

    ASSERT_EQ(UninstallerTasksList.Count(), 9u);
    // The first uninstaller task's flags read 1, 2, 3 and so on, one value per index, which shows
    // that each flag lands in its own slot.
    for (int f = 0; f < TaskOSFlagCount; f++) EXPECT_EQ(UninstallerTasksList[0].OSFlags[f], f + 1);
    const auto& run = DetailsOf<RunProgramDetails>(UninstallerTasksList[0]);
    EXPECT_STREQ(run.ProgramPath.c_str(), "C:\\Program Files\\Caf\xE9 Tool\\cleanup.exe");
    EXPECT_STREQ(run.CommandLine.c_str(), "/silent /all");
    EXPECT_EQ(run.RunMode, 1);
    EXPECT_EQ(run.RunHidden, 1);
    EXPECT_EQ(run.WaitUntilQuit, 1);
    EXPECT_EQ(run.RunForUser, 0);
    EXPECT_EQ(UninstallerTasksList[1].Details, nullptr);
    const auto& deleteValue = DetailsOf<RegistryValueDetails>(UninstallerTasksList[2]);
    EXPECT_EQ(deleteValue.BaseKey, 0);
    EXPECT_STREQ(deleteValue.KeyPath.c_str(), "Software\\Cafe");
    EXPECT_STREQ(deleteValue.ValueName.c_str(), "LastRun");
    EXPECT_STREQ(DetailsOf<FileCopyDetails>(UninstallerTasksList[3]).SourceFile.c_str(),
                 "C:\\a.txt");
    EXPECT_STREQ(DetailsOf<FileCopyDetails>(UninstallerTasksList[3]).DestinationFile.c_str(),
                 "C:\\b.txt");
    EXPECT_STREQ(DetailsOf<FilePathDetails>(UninstallerTasksList[4]).FilePath.c_str(),
                 "C:\\Program Files\\Caf\xE9 Tool\\cache.bin");
    for (int f = 0; f < TaskOSFlagCount; f++) EXPECT_EQ(UninstallerTasksList[4].OSFlags[f], 0);
    EXPECT_STREQ(DetailsOf<FolderCreateDetails>(UninstallerTasksList[5]).Address.c_str(),
                 "C:\\Cafe\\Kept");
    const auto& removeFolder = DetailsOf<FolderRemoveDetails>(UninstallerTasksList[6]);
    EXPECT_STREQ(removeFolder.Address.c_str(), "C:\\Cafe\\Temp");
    EXPECT_EQ(removeFolder.Recursive, 1);
    EXPECT_EQ(removeFolder.Force, 1);
    const auto& browser = DetailsOf<BrowserDetails>(UninstallerTasksList[7]);
    EXPECT_STREQ(browser.Address.c_str(), "www.example.com/goodbye");
    EXPECT_EQ(browser.RunForUser, 1);
    EXPECT_EQ(UninstallerTasksList[8].Details, nullptr);

    // Registry keys from both lists, in reading order.
    ASSERT_EQ(RegistryKeysList.Count(), 2u);
    EXPECT_EQ(RegistryKeysList[0].Root, RootLocalMachine);
    EXPECT_STREQ(RegistryKeysList[0].KeyPath.c_str(), "Software\\Cafe\\Tool");
    // Depth counts the backslashes in the path: Software\Cafe\Tool has 2 and B\C further on has 1.
    // The created folders follow the same count, 3 and 4, including their final backslash.
    EXPECT_EQ(RegistryKeysList[0].Depth, 2);
    EXPECT_EQ(RegistryKeysList[0].ForceRemove, 0);
    EXPECT_EQ(RegistryKeysList[1].Root, RootCurrentUser);
    EXPECT_EQ(RegistryKeysList[1].Depth, 3);
    EXPECT_EQ(RegistryKeysList[1].ForceRemove, 1);

    ASSERT_EQ(CreatedFilesList.Count(), 2u);
    EXPECT_STREQ(CreatedFilesList[1].c_str(), "C:\\Program Files\\Caf\xE9 Tool\\readme.txt");
    ASSERT_EQ(CreatedFoldersList.Count(), 2u);
    EXPECT_STREQ(CreatedFoldersList[0].Path.c_str(), "C:\\Program Files\\Caf\xE9 Tool\\");
    EXPECT_EQ(CreatedFoldersList[0].Depth, 3);
    EXPECT_STREQ(CreatedFoldersList[1].Path.c_str(), "C:\\Program Files\\Caf\xE9 Tool\\Data\\");
    EXPECT_EQ(CreatedFoldersList[1].Depth, 4);

    ASSERT_EQ(LeaveFilesList.Count(), 2u);
    EXPECT_STREQ(LeaveFilesList[0].c_str(), "C:\\Program Files\\Caf\xE9 Tool\\user.cfg");
    EXPECT_STREQ(LeaveFilesList[1].c_str(), "C:\\Program Files\\Caf\xE9 Tool\\other.cfg");
    // Leave files match after blanks are trimmed and ASCII case is ignored; the E9 byte is the
    // same on both sides.
    EXPECT_EQ(IsLeaveFile(" C:\\PROGRAM FILES\\Caf\xE9 TOOL\\User.Cfg "), 1);
    EXPECT_EQ(IsLeaveFile("C:\\Program Files\\Caf\xE9 Tool\\tool.exe"), 0);
}

// Trace: the first ProgramName line comes before any header, so it is not part of
// UninstallerConfig, and the ';' line is a comment. Text after ']' is dropped. Keys and values are
// trimmed of blanks and tabs, which gives Tool, and the lower-case programname line after it loses
// to that first key.
TEST(UninstallData, LinesCommentsGroupsAndKeys) {
    Parse(
        "ProgramName=before any header\r"
        "  ; comment=1\n"
        "\t[UninstallerConfig] trailing text\r\n"
        "  ProgramName \t=  \t Tool  \t \n"
        "programname=second wins not\n"
        "ProgramVersion\n"          // no "=": ignored
        "ProgramVersion=1=2\r\r\n"  // value keeps later "=", CR CR LF is two line ends
        "[uninstallerconfig]\n"     // a second group of the same name is never read
        "LangIsRTL=1\n"
        "[LocalizationUninstall\n"  // no "]": the rest of the line names the group
        "a=one\n");
    EXPECT_STREQ(UninstallConfig.ProgramName.c_str(), "Tool");
    EXPECT_STREQ(UninstallConfig.ProgramVersion.c_str(), "1=2");
    // LangIsRTL=1 sits only in the second, unread UninstallerConfig group, so it stays 0.
    EXPECT_EQ(LangIsRTL, 0);
    EXPECT_EQ(LocalizedTextCount(), 1);
    EXPECT_STREQ(GetLocalizedText(1).c_str(), "one");
}

TEST(UninstallData, KeysOfLargeGroupsAreFoundByNameAndTheFirstWins) {
    // Past a handful of keys a group is looked up through the index.
    std::string file = "[UninstallerConfig]\n";
    for (int i = 0; i < 40; i++) file += "Filler" + std::to_string(i) + "=x\n";
    // Keys are found without regard to case and the first one wins even among filler keys, so the
    // result is first, not second.
    file += "PROGRAMNAME=first\nRebootRequired=1\nprogramname=second\n";
    for (int i = 0; i < 40; i++) file += "More" + std::to_string(i) + "=y\n";
    file += "[LocalizationUninstall]\n";
    // Forty keys all named ProgramName each count as a separate text, numbered 1 to 40 in file
    // order, so text 40 is "text 39".
    for (int i = 0; i < 40; i++) file += "ProgramName=text " + std::to_string(i) + "\n";
    Parse(file);
    EXPECT_STREQ(UninstallConfig.ProgramName.c_str(), "first");
    EXPECT_EQ(UninstallConfig.RebootRequired, 1);
    EXPECT_TRUE(UninstallConfig.ProgramVersion.IsEmpty());
    EXPECT_EQ(LocalizedTextCount(), 40);  // keys of another group do not mix in
    EXPECT_STREQ(GetLocalizedText(40).c_str(), "text 39");
}

TEST(UninstallData, TextNumbersFollowFileOrderNotKeyNames) {
    // Texts are numbered by position, so the four lines become 1 to 4 whatever their key names,
    // and the repeated key 2 becomes text 4 without replacing text 1.
    Parse("[LocalizationUninstall]\n2=second key\n1=first key\n3=third\n2=again\n");
    EXPECT_EQ(LocalizedTextCount(), 4);
    EXPECT_STREQ(GetLocalizedText(1).c_str(), "second key");
    EXPECT_STREQ(GetLocalizedText(4).c_str(), "again");
}

// Items A,B, B,, splits into A, B, " B" and two empty fields. A matches [a] without regard to
// case, Type $2 reads as 2 and ForAll "2x" reads as 2. The leading blank of " B" is kept, so it
// matches no group.
TEST(UninstallData, ItemFieldsAreTakenExactly) {
    Parse(
        "Type=3\nDLLPath=from before the first header\n"
        "[DoneTasks]\nItems=A,B, B,,\n"
        "[a]\nType=4\nVariableName=X\n"
        "[B]\nType=$2\nForAll=2x\n");
    // The second empty field names the same part again: no second item.
    ASSERT_EQ(DoneTasksList.Count(), 4u);
    EXPECT_EQ(DoneTasksList[0].Type, 4);
    EXPECT_EQ(DoneTasksList[1].Type, 2);
    EXPECT_EQ(static_cast<FileAssociationDetails*>(DoneTasksList[1].Details)->ForAll, 2);
    // " B" names no group: defaults, Type 0, a key entry with an empty path.
    EXPECT_EQ(DoneTasksList[2].Type, 0);
    // An empty field selects the part before the first header.
    EXPECT_EQ(DoneTasksList[3].Type, 3);
    EXPECT_STREQ(static_cast<DllRegistrationDetails*>(DoneTasksList[3].Details)->DLLPath.c_str(),
                 "from before the first header");
    // The Type 0 item from " B" gives the one registry key entry; its BaseKey defaults to 0, which
    // is the current-user root.
    ASSERT_EQ(RegistryKeysList.Count(), 1u);
    EXPECT_EQ(RegistryKeysList[0].Root, RootCurrentUser);
    EXPECT_STREQ(RegistryKeysList[0].KeyPath.c_str(), "");
}

TEST(UninstallData, TrailingCommaWithoutPreHeaderKeysGivesDefaults) {
    // Items=A, gives A and an empty field; with no keys before the first header, the empty field's
    // part holds only defaults.
    Parse("[UninstallerTasks]\nItems=A,\n[A]\nType=4\nFilePath=x\n");
    ASSERT_EQ(UninstallerTasksList.Count(), 2u);
    EXPECT_EQ(UninstallerTasksList[0].Type, 4);
    // Type 0 of the uninstaller tasks runs a program: details with defaults.
    EXPECT_EQ(UninstallerTasksList[1].Type, 0);
    ASSERT_EQ(UninstallerTasksList[1].Kind, RunProgramDetailsKind);
    EXPECT_TRUE(DetailsOf<RunProgramDetails>(UninstallerTasksList[1]).ProgramPath.IsEmpty());
}

TEST(UninstallData, RegistryRootsByBaseKey) {
    Parse(
        "[UninstallerTasks]\nItems=K0,K1,K2,K3\n"
        "[K0]\nType=1\nBaseKey=0\nKey=A\n"
        "[K1]\nType=1\nBaseKey=1\nKey=B\\C\n"
        "[K2]\nType=1\nBaseKey=2\nKey=D\n"
        "[K3]\nType=1\nBaseKey=$100000001\nKey=E\n");
    // Each Type 1 uninstaller task adds one registry key: BaseKey 0 is the current user and 1 is
    // the local machine.
    ASSERT_EQ(RegistryKeysList.Count(), 4u);
    EXPECT_EQ(RegistryKeysList[0].Root, RootCurrentUser);
    EXPECT_EQ(RegistryKeysList[1].Root, RootLocalMachine);
    EXPECT_EQ(RegistryKeysList[1].Depth, 1);
    EXPECT_EQ(RegistryKeysList[2].Root, 0) << "an unknown BaseKey names no root";
    EXPECT_EQ(RegistryKeysList[3].Root, 0) << "BaseKey keeps 64 bits: $100000001 is not 1";
}

TEST(UninstallData, AbsentGroupsGiveDefaults) {
    for (const std::string& file :
         {std::string(), std::string("\xEF\xBB\xBF"), std::string("no groups here")}) {
        Parse(file);
        EXPECT_TRUE(UninstallConfig.ProgramName.IsEmpty());
        EXPECT_EQ(UninstallConfig.CanBeUninstalledByOthers, 0);
        EXPECT_EQ(LocalizedTextCount(), 0);
        EXPECT_EQ(CloseItemsList.Count() + DoneTasksList.Count() + UninstallerTasksList.Count() +
                      CreatedFilesList.Count() + CreatedFoldersList.Count() +
                      LeaveFilesList.Count() + RegistryKeysList.Count(),
                  0u);
    }
}

TEST(UninstallData, LoadingKeepsTheRunModeTrailerReadBefore) {
    // The driver stores the trailer first, then loads the file; a file may
    // even carry a key of that name, which is not read.
    UninstallConfig.RunModeTrailer = 1;
    Parse("[UninstallerConfig]\nProgramName=Tool\nRunModeTrailer=0\n");
    EXPECT_EQ(UninstallConfig.RunModeTrailer, 1);
    EXPECT_STREQ(UninstallConfig.ProgramName.c_str(), "Tool");
    // Put back, because UninstallConfig is global and outlives this test.
    UninstallConfig.RunModeTrailer = 0;
}

TEST(UninstallData, AnsiFilesAreUsedUnchanged) {
    // Without a byte order mark nothing is decoded, so C3 A9 stays two bytes and does not become
    // E9.
    Parse("[UninstallerConfig]\nProgramName=Caf\xE9 \xC3\xA9\n");
    EXPECT_STREQ(UninstallConfig.ProgramName.c_str(), "Caf\xE9 \xC3\xA9");
}

TEST(UninstallData, Utf8GroupNamesAreFoundFromSingleByteNames) {
    // Items is decoded to single-byte text; the lookup encodes it back.
    Parse("\xEF\xBB\xBF[DoneTasks]\nItems=Caf\xC3\xA9\n[CAF\xC3\xA9]\nType=4\nVariableName=V\n");
    ASSERT_EQ(DoneTasksList.Count(), 1u);
    EXPECT_EQ(DoneTasksList[0].Type, 4);
}

// Lower-cases like a double-byte code page (932): a lead byte takes the
// next byte as its trail, and the pair is left as it is.
void LowerLikeCodePage932(char* bytes, size_t length) {
    // Bytes 0x81 to 0x9F and 0xE0 to 0xFC count as lead bytes; the byte after a lead byte is
    // skipped, so neither of the two is lowered.
    for (size_t i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            i++;
        } else {
            bytes[i] = AsciiLower(bytes[i]);
        }
    }
}

// Installs a lowering function in the global LowerCaseBytes for its scope and puts
// AsciiLowerCaseBytes back on destruction. Later tests therefore see ASCII lowering even when a
// failed assertion ends this test early.
struct LowerCaseGuard {
    explicit LowerCaseGuard(void (*lower)(char*, size_t)) { LowerCaseBytes = lower; }
    ~LowerCaseGuard() { LowerCaseBytes = AsciiLowerCaseBytes; }
};

TEST(UninstallData, NamesEndingInALeadByteLeaveTheNextNameFoldable) {
    LowerCaseGuard guard(LowerLikeCodePage932);
    // "\x91" and "\x81" are lead bytes in code page 932; the names after
    // them must still be found without regard to case. In UTF-8, U+00C1 is
    // C3 81.
    Parse("[DoneTasks]\nItems=Y\x91,Z\x91\n[Y\x91]\nType=4\nVariableName=V\n[Z\x91]\nTYPE=5\n");
    ASSERT_EQ(DoneTasksList.Count(), 2u);
    EXPECT_EQ(DoneTasksList[0].Type, 4);
    EXPECT_EQ(DoneTasksList[1].Type, 5);
    // Decoded, Y C3 81 becomes Y C1; the lookup encodes it back so that it ends in 0x81, which
    // this hook also treats as a lead byte.
    Parse("\xEF\xBB\xBF[DoneTasks]\nItems=Y\xC3\x81\n[Y\xC3\x81]\nType=4\n");
    ASSERT_EQ(DoneTasksList.Count(), 1u);
    EXPECT_EQ(DoneTasksList[0].Type, 4);
}

struct DecodeCase {
    std::string In;
    std::string Out;
};

// Each bad sequence becomes question marks: a truncated three-byte sequence gives one '?' per byte
// present, and overlong and surrogate forms give one per byte. A valid four-byte character past
// U+00FF gives a single '?'.
TEST(DecodeUtf8ToLatin1, ValidInvalidAndTruncated) {
    const DecodeCase cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9", "\xE9"},
        {"\xC2\xA0", "\xA0"},
        {"\xC3\xBF", "\xFF"},
        {"\xC4\x80", "?"},          // U+0100
        {"\xE2\x98\x83", "?"},      // U+2603
        {"\xF0\x9F\x98\x80", "?"},  // U+1F600, one character
        {"\xC3", "?"},              // truncated
        {"\xE2\x98", "??"},         // truncated: each byte
        {"\x80", "?"},              // lone continuation
        {"\xC0\xAF", "??"},         // overlong
        {"\xED\xA0\x80", "???"},    // surrogate
        {"\xFF\xFE", "??"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xC3\xA9\xC3", "\xE9?"},
    };
    for (const DecodeCase& c : cases) {
        String out = DecodeUtf8ToLatin1(c.In.data(), c.In.size());
        EXPECT_EQ(std::string(out.c_str(), out.Length()), c.Out)
            << "input of " << c.In.size() << " bytes";
    }
    // The reverse direction turns E9 into the UTF-8 pair C3 A9.
    String back = EncodeLatin1ToUtf8("Caf\xE9", 4);
    EXPECT_STREQ(back.c_str(), "Caf\xC3\xA9");
}

TEST(UninstallData, BadInputNeverFailsOrOverruns) {
    // Each of these runs under the sanitizers too.
    std::string junk;
    // 7919 is odd, so each run of 256 values of i produces every byte value once, brackets, equals
    // signs and line ends included.
    for (int i = 0; i < 70000; i++) junk += static_cast<char>((i * 7919) & 0xFF);
    Parse(junk);
    const char withNul[] = "[UninstallerConfig]\nProgramName=a\0b\n";
    Parse(std::string(withNul, sizeof(withNul) - 1));
    // The NUL inside the value is kept, so a, NUL, b is 3 bytes.
    EXPECT_EQ(UninstallConfig.ProgramName.Length(), 3u);
    Parse("\xEF\xBB\xBF[UninstallerConfig]\nProgramName=\xE2\x98");
    // A truncated character at the very end of the file, with no line end after it, still gives
    // one '?' per byte.
    EXPECT_STREQ(UninstallConfig.ProgramName.c_str(), "??");
    Parse("[UninstallerConfig]\nProgramName=" + std::string(1 << 20, 'x') + "\n");
    EXPECT_EQ(UninstallConfig.ProgramName.Length(), 1u << 20);
    Parse("[UninstallerConfig]\nRebootRequired=9999999999999999999999999999999999999999\n");
    // A number that is too long is taken the way TextToInteger32 takes it, wrapped rather than
    // rejected.
    EXPECT_EQ(UninstallConfig.RebootRequired,
              static_cast<int32_t>(TextToInteger32("9999999999999999999999999999999999999999")));
    std::string groups;
    for (int i = 0; i < 100000; i++) groups += "[G" + std::to_string(i) + "]\nType=1\n";
    // G99999 is found among 100000 groups, while G100000 names none and gets the defaults, Type 0.
    Parse("[DoneTasks]\nItems=G99999,G0,G100000\n" + groups);
    ASSERT_EQ(DoneTasksList.Count(), 3u);
    EXPECT_EQ(DoneTasksList[0].Type, 1);
    EXPECT_EQ(DoneTasksList[2].Type, 0);
    // 100000 commas make 100001 empty fields, all naming the part before the first header, whose
    // Type=4 fills the one item.
    Parse("Type=4\n[CloseItemsUninstaller]\nItems=" + std::string(100000, ',') + "\n");
    EXPECT_EQ(CloseItemsList.Count(), 1u) << "every empty field names the same part";
    // Unclosed headers and lines with no key must parse without fault.
    Parse("[");
    Parse("=");
    Parse("[]\n=\n[");
}

// A group named again gives no second item, and neither does a name of no
// group after another: each would be the same record again.
TEST(UninstallData, RepeatedNamesGiveOneItemEach) {
    // a repeats A without regard to case, the second A and B are repeats, and Lost is a second
    // name without a group that merges with Gone, which leaves three items.
    Parse(
        "[DoneTasks]\nItems=A,B,a,Gone,A,Lost,B\n"
        "[A]\nType=4\nVariableName=X\n"
        "[B]\nType=5\nGroupName=G\nIniPath=C:\\x.ini\n");
    ASSERT_EQ(DoneTasksList.Count(), 3u);
    EXPECT_EQ(DoneTasksList[0].Type, 4);
    EXPECT_EQ(DoneTasksList[1].Type, 5);
    EXPECT_EQ(DoneTasksList[2].Type, 0) << "Gone: defaults, once for Gone and Lost";
}

// Whatever the list repeats, parsing stays within a few times the file's
// size (a 2 MB file of a million names once took 367 times).
TEST(UninstallData, AMillionNamesStayWithinEightTimesTheFileSize) {
    const struct {
        const char* List;
        std::string Names;  // a million fields
    } cases[] = {
        {"UninstallerTasks",
         [] {
             std::string names;
             for (int i = 0; i < 1000000; i++) names += "A,";
             return names + "A";
         }()},
        {"DoneTasks",
         [] {
             std::string names;
             for (int i = 0; i < 1000000; i++) names += i % 2 ? "A," : "G,";
             return names + "A";
         }()},
        {"CloseItemsUninstaller", std::string(1000000, ',')},
    };
    // Each case starts from reset data and a reset peak, so the ratio counts only this parse's
    // allocations against the file size.
    for (const auto& c : cases) {
        std::string file = "[" + std::string(c.List) + "]\nItems=" + c.Names +
                           "\n[A]\nType=4\nVariableName=X\nFilePath=C:\\x\nProcessName=x.exe\n";
        ResetUninstallData();
        HostMemoryResetPeak();
        size_t before = HostMemoryPeak();
        ParseUninstallData(file.data(), file.size());
        double ratio =
            static_cast<double>(HostMemoryPeak() - before) / static_cast<double>(file.size());
        EXPECT_LT(ratio, 8.0) << c.List << ", " << file.size() << " bytes";
        size_t items =
            CloseItemsList.Count() + DoneTasksList.Count() + UninstallerTasksList.Count();
        // Repeats collapse: the first case names only A, the second names the missing G and A, and
        // the third has only empty fields, so no case gives more than two items.
        EXPECT_LE(items, 2u) << c.List;
    }
}

// Bytes are read low byte first, so 00 00 00 01 is 0x01000000, and FF FF FF FF is read as signed,
// giving -1.
TEST(RunModeTrailer, IsLittleEndian) {
    const unsigned char one[4] = {1, 0, 0, 0};
    const unsigned char two[4] = {2, 0, 0, 0};
    const unsigned char big[4] = {0, 0, 0, 1};
    const unsigned char all[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(RunModeTrailerFromBytes(one), 1);
    EXPECT_EQ(RunModeTrailerFromBytes(two), 2);
    EXPECT_EQ(RunModeTrailerFromBytes(big), 0x01000000);
    EXPECT_EQ(RunModeTrailerFromBytes(all), -1);
}

}  // namespace
