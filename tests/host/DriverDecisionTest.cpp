#include <gtest/gtest.h>

#include <set>
#include <string>

#include "SecurityFunctions.h"
#include "Uninstaller.Driver.Decision.h"
#include "Uninstaller.Rules.h"

namespace {

int uacAsked = 0;
int UacOn() {
    uacAsked++;
    return 1;
}
int UacOff() {
    uacAsked++;
    return 0;
}

struct ModeCase {
    const char* Row;
    TrailerReadResult Result;
    int32_t Trailer;
    int OS;
    int Admin;
    const char* Argument1;
    const char* Argument2;
    int (*Uac)();
    RunMode Expected;
    bool UacAsked;
};

const char* const Command = "/IPCServerCommand=Local\\{A}";
const char* const Result = "/IPCServerResult=Local\\{B}";

TEST(DecideRunMode, EveryRowOfTheDecision) {
    const ModeCase cases[] = {
        {"unreadable executable", TrailerUnreadable, 0, 55, 1, "", "", UacOn, RunModeUnreadable, false},
        {"trailer 2", TrailerRead, 2, 55, 1, "", "", UacOn, RunModeTampered, false},
        {"trailer -1 (file too short)", TrailerRead, -1, 55, 0, "", "", UacOn, RunModeTampered, false},
        {"trailer 0, standard user, XP", TrailerRead, 0, 35, 0, "", "", UacOn, RunModeNormal, false},
        {"trailer 0, standard user, NT 4.0", TrailerRead, 0, 15, 0, "", "", UacOn, RunModeNormal, false},
        {"trailer 1 on Windows 98", TrailerRead, 1, 20, 0, "", "", UacOn, RunModeNormal, false},
        {"trailer 1 on Windows Me", TrailerRead, 1, 25, 0, "", "", UacOn, RunModeNormal, false},
        {"trailer 1, administrator, Windows 7", TrailerRead, 1, 55, 1, "", "", UacOn, RunModeNormal, false},
        {"trailer 1, standard user, NT 4.0", TrailerRead, 1, 15, 0, "", "", UacOn, RunModeRefusedOnAccount, false},
        {"trailer 1, Vista without UAC", TrailerRead, 1, 45, 0, "", "", UacOff, RunModeRefusedOnAccount, true},
        {"trailer 1, Vista with UAC", TrailerRead, 1, 45, 0, "", "", UacOn, RunModeServer, true},
        {"trailer 1, standard user, 2000", TrailerRead, 1, 30, 0, "", "", UacOff, RunModeServer, false},
        {"trailer 1, standard user, XP", TrailerRead, 1, 35, 0, "", "", UacOff, RunModeServer, false},
        {"trailer 1, standard user, 7", TrailerRead, 1, 55, 0, "", "", UacOff, RunModeServer, false},
        {"trailer 1, standard user, Server 2008", TrailerRead, 1, 50, 0, "", "", UacOff, RunModeServer, false},
        {"elevated copy still lacking rights", TrailerRead, 1, 55, 0, Command, Result, UacOn, RunModeRefusedFromAccount, false},
        {"only the command argument", TrailerRead, 1, 55, 0, Command, "", UacOn, RunModeRefusedFromAccount, false},
        {"only the result argument", TrailerRead, 1, 55, 0, "", Result, UacOn, RunModeRefusedFromAccount, false},
        {"channel names in other letter case are no channel arguments", TrailerRead, 1, 55, 0,
         "/ipcservercommand=x", "/IPCSERVERRESULT=y", UacOn, RunModeServer, false},
        {"client with rights", TrailerRead, 1, 55, 1, Command, Result, UacOn, RunModeNormal, false},
        {"trailer 1, Windows 95 counts as administrator", TrailerRead, 1, 10, 1, "", "", UacOn, RunModeNormal, false},
    };
    for (const ModeCase& c : cases) {
        uacAsked = 0;
        RunModeInputs in = {c.Result, c.Trailer, c.OS, c.Admin, c.Argument1, c.Argument2, c.Uac};
        EXPECT_EQ(DecideRunMode(in), c.Expected) << c.Row;
        EXPECT_EQ(uacAsked > 0, c.UacAsked) << c.Row << ": UAC is asked only on Vista";
    }
}

TEST(DecideRunMode, RefusalsCarryTheirMessages) {
    EXPECT_EQ(MessageForRunMode(RunModeNormal), nullptr);
    EXPECT_EQ(MessageForRunMode(RunModeServer), nullptr);
    const DriverMessage* tampered = MessageForRunMode(RunModeTampered);
    ASSERT_NE(tampered, nullptr);
    EXPECT_STREQ(tampered->Title, "Error");
    EXPECT_STREQ(tampered->Text,
                 "This uninstaller has been tampered with. Uninstallation cannot continue.");
    EXPECT_EQ(tampered->Icon, 0x10u);
    const DriverMessage* on = MessageForRunMode(RunModeRefusedOnAccount);
    const DriverMessage* from = MessageForRunMode(RunModeRefusedFromAccount);
    EXPECT_EQ(on->Icon, 0x40u);
    EXPECT_STREQ(on->Title, "Information");
    EXPECT_NE(std::string(on->Text).find("uninstalled on your account"), std::string::npos);
    EXPECT_NE(std::string(from->Text).find("uninstalled from your account"), std::string::npos);
    // The fixed spellings users and vendors already know, kept as they are.
    EXPECT_STREQ(GetDriverMessage(MessageChannelMutexes).Text,
                 "Error accesing the inter-process synchronization mutexes. Insufficient permissions?");
    EXPECT_STREQ(GetDriverMessage(MessageNoChannelBlocks).Text,
                 "Error opening inter-process comunication servers.");
    EXPECT_EQ(GetDriverMessage(MessageNoChannelBlocks).Icon, 0x10u);
}

TEST(IsIpcClientArguments, BothNamePartsExactly) {
    EXPECT_TRUE(IsIpcClientArguments(Command, Result));
    EXPECT_TRUE(IsIpcClientArguments("/IPCServerCommand", "/IPCServerResult=a=b"));
    EXPECT_FALSE(IsIpcClientArguments(Result, Command));
    EXPECT_FALSE(IsIpcClientArguments("/IPCServerCommand=x", ""));
    EXPECT_FALSE(IsIpcClientArguments("/ipcservercommand=x", "/ipcserverresult=y"));
}

TEST(SingleInstanceMutexName, LocalNamespaceFromWindows2000) {
    EXPECT_STREQ(SingleInstanceMutexName(10), "KestrelwynInstaller");
    EXPECT_STREQ(SingleInstanceMutexName(25), "KestrelwynInstaller");
    EXPECT_STREQ(SingleInstanceMutexName(30), "Local\\KestrelwynInstaller");
    EXPECT_STREQ(SingleInstanceMutexName(65), "Local\\KestrelwynInstaller");
}

TEST(OwnerRefusalText, InstallerFirstThenCurrentUserExactly) {
    EXPECT_STREQ(OwnerRefusalText("Installed by $P, not $Q.", "Alice", "alice").c_str(),
                 "Installed by Alice, not alice.");
    // "$Q" brought in by the installer's name is replaced too; "$p" is not.
    EXPECT_STREQ(OwnerRefusalText("$P/$p", "x$Q", "Bob").c_str(), "xBob/$p");
}

// A stand-in for the system's conversions: code page 1252 to 437 for the two
// letters the tests use, and short names for one folder.
bool FakeToOem(const char* ansi, String* oem) {
    oem->Clear();
    bool complete = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(ansi); *p; p++) {
        if (*p < 0x80) oem->AppendChar(static_cast<char>(*p));
        else if (*p == 0xFC) oem->AppendChar('\x81');  // u with diaeresis
        else {
            oem->AppendChar('?');
            complete = false;
        }
    }
    return complete;
}
String FakeShortPath(const char* ansi) {
    std::string path(ansi);
    std::string folder = "C:\\Users\\\xC5\x81ukasz";  // no OEM 437 form for the first letter
    if (path.compare(0, folder.size(), folder) != 0) return String();
    return String(("C:\\Users\\UKASZ~1" + path.substr(folder.size())).c_str());
}
const InterpreterPathConversions Fake = {FakeToOem, FakeShortPath};

TEST(PathForInterpreter, OemWhenEveryCharacterMapsElseTheShortPath) {
    EXPECT_STREQ(PathForInterpreter("C:\\Temp\\_Uninstall_0.exe", Fake).c_str(),
                 "C:\\Temp\\_Uninstall_0.exe");
    EXPECT_STREQ(PathForInterpreter("C:\\Users\\J\xFCrgen\\_Uninstall_0.exe", Fake).c_str(),
                 "C:\\Users\\J\x81rgen\\_Uninstall_0.exe");
    EXPECT_STREQ(PathForInterpreter("C:\\Users\\\xC5\x81ukasz\\_Uninstall_0.bat", Fake).c_str(),
                 "C:\\Users\\UKASZ~1\\_Uninstall_0.bat");
    // Neither form: the OEM text as far as it goes.
    EXPECT_STREQ(PathForInterpreter("D:\\\xC5x.exe", Fake).c_str(), "D:\\?x.exe");
}

TEST(SelfDeletionBatchText, OemPathsInTheDeleteLines) {
    String exe = PathForInterpreter("C:\\J\xFC\\_Uninstall_0.exe", Fake);
    String bat = PathForInterpreter("C:\\J\xFC\\_Uninstall_0.bat", Fake);
    EXPECT_STREQ(SelfDeletionBatchText(exe.c_str(), bat.c_str()).c_str(),
                 "cd \\\r\nping -n 5 -w 1000 127.0.0.1 >NUL\r\ndel \"C:\\J\x81\\_Uninstall_0.exe\"\r\n"
                 "del \"C:\\J\x81\\_Uninstall_0.bat\"\r\ncls\r\n@exit\r\n");
}

uint32_t Counter(void* state) {
    uint32_t* n = static_cast<uint32_t*>(state);
    return (*n)++ % 129;
}
uint32_t Extremes(void* state) {
    uint32_t* n = static_cast<uint32_t*>(state);
    return ((*n)++ & 1) ? 128 : 0;
}

TEST(PseudoRandomGuidString, ShapeAndDigitRange) {
    for (auto next : {Counter, Extremes}) {
        uint32_t state = 0;
        std::set<std::string> pairs;
        for (int round = 0; round < 20; round++) {
            std::string text = PseudoRandomGuidString(next, &state).c_str();
            ASSERT_EQ(text.size(), 38u) << text;
            EXPECT_EQ(text[0], '{');
            EXPECT_EQ(text[37], '}');
            for (int dash : {9, 14, 19, 24}) EXPECT_EQ(text[dash], '-') << text;
            for (size_t i = 1; i < 37; i++) {
                if (text[i] == '-') continue;
                std::string pair = text.substr(i, 2);
                i++;
                int value = std::stoi(pair, nullptr, 16);
                EXPECT_GE(value, 0x10) << text;
                EXPECT_LE(value, 0x90) << text;
                for (char c : pair) EXPECT_TRUE(isdigit(c) || (c >= 'A' && c <= 'F')) << text;
                pairs.insert(pair);
            }
        }
        EXPECT_TRUE(pairs.count("10") && pairs.count("90")) << "both ends of the range occur";
    }
}

}  // namespace
