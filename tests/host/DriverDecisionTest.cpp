/*
 * Checks the pure decision that picks how the uninstaller driver runs, and the texts and names
 * that go with it. DecideRunMode takes all its inputs as one RunModeInputs value, including a
 * function it may call to ask whether UAC is on. The table test counts those calls through a
 * shared counter, so each row can also state whether the question was asked. The other tests pin
 * the refusal and channel messages, the case-sensitive matching of the two channel arguments, the
 * mutex name for each Windows version, and the placeholder substitution in the owner refusal text.
 */
#include <gtest/gtest.h>

#include <string>

#include "OSCodes.h"
#include "Uninstaller.Driver.Decision.h"

namespace {

// Both UAC probes add to this one counter, which the table test resets before each row.
int uacAsked = 0;
int UacOn() {
    uacAsked++;
    return 1;
}
int UacOff() {
    uacAsked++;
    return 0;
}

// One row: the trailer's read result and value, the Windows version, the administrator flag, two
// command-line arguments, the UAC probe to pass, and both the expected mode and whether the probe
// must have been called.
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

// Either of these alone, or both, turns a standard user's trailer-1 row on Windows 7 from
// RunModeServer into RunModeRefusedFromAccount.
const char* const Command = "/IPCServerCommand=Local\\{A}";
const char* const Result = "/IPCServerResult=Local\\{B}";

// In these rows, an unreadable file, or a trailer other than 0 or 1, decides the mode whatever the
// account. Trailer 0 always runs normally. Trailer 1 runs normally for an administrator or on 98
// and Me, is refused on NT 4.0 for a standard user, asks UAC only on Vista, and otherwise serves.
TEST(DecideRunMode, EveryRowOfTheDecision) {
    const ModeCase cases[] = {
        {"unreadable executable", TrailerUnreadable, 0, Win7, 1, "", "", UacOn, RunModeUnreadable,
         false},
        {"trailer 2", TrailerRead, 2, Win7, 1, "", "", UacOn, RunModeTampered, false},
        {"trailer -1 (file too short)", TrailerRead, -1, Win7, 0, "", "", UacOn, RunModeTampered,
         false},
        {"trailer 0, standard user, XP", TrailerRead, 0, WinXP, 0, "", "", UacOn, RunModeNormal,
         false},
        {"trailer 0, standard user, NT 4.0", TrailerRead, 0, WinNT4, 0, "", "", UacOn,
         RunModeNormal, false},
        {"trailer 1 on Windows 98", TrailerRead, 1, Win98, 0, "", "", UacOn, RunModeNormal, false},
        {"trailer 1 on Windows Me", TrailerRead, 1, WinMe, 0, "", "", UacOn, RunModeNormal, false},
        {"trailer 1, administrator, Windows 7", TrailerRead, 1, Win7, 1, "", "", UacOn,
         RunModeNormal, false},
        {"trailer 1, standard user, NT 4.0", TrailerRead, 1, WinNT4, 0, "", "", UacOn,
         RunModeRefusedOnAccount, false},
        {"trailer 1, Vista without UAC", TrailerRead, 1, WinVista, 0, "", "", UacOff,
         RunModeRefusedOnAccount, true},
        {"trailer 1, Vista with UAC", TrailerRead, 1, WinVista, 0, "", "", UacOn, RunModeServer,
         true},
        {"trailer 1, standard user, 2000", TrailerRead, 1, Win2000, 0, "", "", UacOff,
         RunModeServer, false},
        {"trailer 1, standard user, XP", TrailerRead, 1, WinXP, 0, "", "", UacOff, RunModeServer,
         false},
        {"trailer 1, standard user, 7", TrailerRead, 1, Win7, 0, "", "", UacOff, RunModeServer,
         false},
        {"trailer 1, standard user, Server 2008", TrailerRead, 1, WinServer2008, 0, "", "", UacOff,
         RunModeServer, false},
        {"elevated copy still lacking rights", TrailerRead, 1, Win7, 0, Command, Result, UacOn,
         RunModeRefusedFromAccount, false},
        {"only the command argument", TrailerRead, 1, Win7, 0, Command, "", UacOn,
         RunModeRefusedFromAccount, false},
        {"only the result argument", TrailerRead, 1, Win7, 0, "", Result, UacOn,
         RunModeRefusedFromAccount, false},
        {"channel names in other letter case are no channel arguments", TrailerRead, 1, Win7, 0,
         "/ipcservercommand=x", "/IPCSERVERRESULT=y", UacOn, RunModeServer, false},
        {"client with rights", TrailerRead, 1, Win7, 1, Command, Result, UacOn, RunModeNormal,
         false},
        {"trailer 1, Windows 95 counts as administrator", TrailerRead, 1, Win95, 1, "", "", UacOn,
         RunModeNormal, false},
    };
    for (const ModeCase& c : cases) {
        // Without this reset, a probe call from an earlier row would satisfy a later row that
        // expects none.
        uacAsked = 0;
        // These braces fill RunModeInputs by position, so this order has to follow that struct's
        // member order.
        RunModeInputs in = {c.Result, c.Trailer, c.OS, c.Admin, c.Argument1, c.Argument2, c.Uac};
        EXPECT_EQ(DecideRunMode(in), c.Expected) << c.Row;
        EXPECT_EQ(uacAsked > 0, c.UacAsked) << c.Row << ": UAC is asked only on Vista";
    }
}

// Normal and Server carry no message. Tampered is an Error box with icon 0x10. The two account
// refusals are Information boxes with icon 0x40, told apart only by "on" and "from" in their text.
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
    EXPECT_STREQ(
        GetDriverMessage(MessageChannelMutexes).Text,
        "Error accesing the inter-process synchronization mutexes. Insufficient permissions?");
    // The channel failures are looked up by message id through GetDriverMessage, not by run mode.
    EXPECT_STREQ(GetDriverMessage(MessageNoChannelBlocks).Text,
                 "Error opening inter-process comunication servers.");
    EXPECT_EQ(GetDriverMessage(MessageNoChannelBlocks).Icon, 0x10u);
}

// The command argument must come first and the result argument second, each starting with its
// exact name. Nothing after the name is checked, so a bare name still counts, and so does a value
// holding another "=".
TEST(IsIpcClientArguments, BothNamePartsExactly) {
    EXPECT_TRUE(IsIpcClientArguments(Command, Result));
    EXPECT_TRUE(IsIpcClientArguments("/IPCServerCommand", "/IPCServerResult=a=b"));
    EXPECT_FALSE(IsIpcClientArguments(Result, Command));
    EXPECT_FALSE(IsIpcClientArguments("/IPCServerCommand=x", ""));
    EXPECT_FALSE(IsIpcClientArguments("/ipcservercommand=x", "/ipcserverresult=y"));
}

TEST(SingleInstanceMutexName, LocalNamespaceFromWindows2000) {
    EXPECT_STREQ(SingleInstanceMutexName(Win95), "KestrelwynInstaller");
    EXPECT_STREQ(SingleInstanceMutexName(WinMe), "KestrelwynInstaller");
    EXPECT_STREQ(SingleInstanceMutexName(Win2000), "Local\\KestrelwynInstaller");
    EXPECT_STREQ(SingleInstanceMutexName(Win8), "Local\\KestrelwynInstaller");
}

TEST(OwnerRefusalText, InstallerFirstThenCurrentUserExactly) {
    // The two names differ only in letter case, so swapping $P and $Q, or substituting without
    // regard to case, would change the result.
    EXPECT_STREQ(OwnerRefusalText("Installed by $P, not $Q.", "Alice", "alice").c_str(),
                 "Installed by Alice, not alice.");
    // "$Q" brought in by the installer's name is replaced too; "$p" is not.
    EXPECT_STREQ(OwnerRefusalText("$P/$p", "x$Q", "Bob").c_str(), "xBob/$p");
}

}  // namespace
