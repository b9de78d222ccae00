/*
 * Decides how an uninstaller run proceeds, and which fixed refusal it shows, without any system
 * call. DecideRunMode tests its inputs in a set order: whether the trailer was read, its value,
 * whether rights apply, then the channel arguments and the system. MessageForRunMode turns the
 * refusing modes into entries of Messages, which is indexed by DriverMessageId. The remaining
 * helpers give the single-instance mutex name and the owner-refusal text.
 */
#include "Uninstaller.Driver.Decision.h"

#include "../Localization.h"
#include "../OSCodes.h"
#include "../SourceMark.h"
#include "Uninstaller.Rules.h"

namespace {

// The MB_ICON* values, spelt out: this file includes no system header.
const unsigned IconError = 0x10;
const unsigned IconInformation = 0x40;

const DriverMessage Messages[] = {
    {"Information",
     "Error accesing the inter-process synchronization mutexes. Insufficient permissions?",
     IconError},
    {"Error",
     "Error reading internal uninstallation configuration. This executable may not have the "
     "necessary permissions. Uninstallation cannot continue.",
     IconError},
    {"Error", "This uninstaller has been tampered with. Uninstallation cannot continue.",
     IconError},
    {"Information",
     "This program cannot be uninstalled on your account because it lacks administrative powers. "
     "Please try again under an administrator account.",
     IconInformation},
    {"Information", "Error opening inter-process comunication servers.", IconError},
    {"Information", "Error opening inter-process synchronization mutexes.", IconError},
    {"Information",
     "This program cannot be uninstalled from your account because it lacks administrative "
     "powers. Please run it under an administrator account.",
     IconInformation},
    {"Information",
     "Another installation / uninstallation is already in progress. Please finish the active "
     "installation / uninstallation and run this program again.",
     IconInformation},
    {"Error", "The uninstaller could not read the uninstall .dat file.", IconError},
};
// The table is read by DriverMessageId: a message added to one and not the
// other would show another refusal's words.
static_assert(sizeof(Messages) / sizeof(Messages[0]) == MessageCount,
              "one message for each DriverMessageId, in its order");

}  // namespace

// Only the names before "=" are compared, so any channel value passes. Each name must be in its
// own position: the two arguments swapped are not a client.
bool IsIpcClientArguments(const char* argument1, const char* argument2) {
    return ArgumentNamePart(argument1).Equals("/IPCServerCommand") &&
           ArgumentNamePart(argument2).Equals("/IPCServerResult");
}

RunMode DecideRunMode(const RunModeInputs& in) {
    MARK_SOURCE();
    // A failed read comes first: the trailer value means nothing until it has been read.
    if (in.TrailerResult != TrailerRead) return RunModeUnreadable;
    // Any value other than 0 or 1 is refused, for example 2 or -1.
    if (in.Trailer != 0 && in.Trailer != 1) return RunModeTampered;
    // Rights matter only where the system has them to give (NT 4.0 and
    // Windows 2000 on) and only for a product that asks for them.
    bool rightsSystem = in.OSCode == WinNT4 || in.OSCode >= Win2000;
    // Normal whenever rights do not apply: a system below Win2000 other than WinNT4, a trailer of
    // 0, or a user who is already an administrator.
    if (!rightsSystem || in.Trailer != 1 || in.UserIsAdmin != 0) return RunModeNormal;
    // Either channel argument alone already marks an elevated copy: it must
    // not start yet another one.
    bool serverArguments = !ArgumentNamePart(in.Argument1).Equals("/IPCServerCommand") &&
                           !ArgumentNamePart(in.Argument2).Equals("/IPCServerResult");
    if (!serverArguments) return RunModeRefusedFromAccount;
    // UacEnabled is called only here, on Vista, and a null pointer counts as UAC being off.
    if (in.OSCode == WinVista && !(in.UacEnabled && in.UacEnabled()))
        return RunModeRefusedOnAccount;
    // From here on, a run on WinNT4 is always refused. Every other rights system that reaches the
    // last line, Vista with UAC on or any Win2000-or-later code other than Vista, becomes a
    // server.
    if (in.OSCode == WinNT4) return RunModeRefusedOnAccount;
    return RunModeServer;
}

// `id` must be one of the messages, below MessageCount.
const DriverMessage& GetDriverMessage(DriverMessageId id) { return Messages[id]; }

// The channel, instance and data-file messages are never returned here; the driver fetches them
// through GetDriverMessage.
const DriverMessage* MessageForRunMode(RunMode mode) {
    switch (mode) {
        case RunModeUnreadable:
            return &Messages[MessageUnreadable];
        case RunModeTampered:
            return &Messages[MessageTampered];
        case RunModeRefusedOnAccount:
            return &Messages[MessageRefusedOnAccount];
        case RunModeRefusedFromAccount:
            return &Messages[MessageRefusedFromAccount];
        default:
            return nullptr;
    }
}

// Win2000 and later use the session-local name; earlier systems share one global name.
const char* SingleInstanceMutexName(int osCode) {
    return osCode >= Win2000 ? "Local\\KestrelwynInstaller" : "KestrelwynInstaller";
}

// "$P" is replaced before "$Q", so the second replacement runs on text that already holds the
// installing user's name.
String OwnerRefusalText(const char* text17, const char* installedBy, const char* currentUser) {
    String withInstaller = ReplaceExact(text17, "$P", installedBy);
    return ReplaceExact(withInstaller.c_str(), "$Q", currentUser);
}
