#include "Uninstaller.Driver.h"

#include <windows.h>

#include "../Guards.h"
#include "../Localization.h"
#include "../SourceMark.h"
#include "IPCCommunication.h"
#include "MiscShared.h"
#include "SecurityFunctions.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.CleanRoom.h"
#include "Uninstaller.CloseItems.h"
#include "Uninstaller.DataFile.h"
#include "Uninstaller.Driver.Decision.h"
#include "Uninstaller.Exit.h"
#include "Uninstaller.Idle.h"
#include "Uninstaller.IpcClient.h"
#include "Uninstaller.IpcServer.h"
#include "Uninstaller.Relaunch.h"
#include "Uninstaller.Rules.h"
#include "Uninstaller.Run.h"
#include "Uninstaller.State.h"
#include "Uninstaller.Texts.h"
#include "Uninstaller.Unattended.h"
#include "Uninstaller.h"

namespace {

// The single-instance mutex, held until the process exits.
ChannelHandle SingleInstanceMutex;

String DataFilePath;

// Discards the temporary data file and ends the run.
[[noreturn]] void End() { EndRun(DataFilePath.c_str()); }

// A refusal: logged, and shown unless boxes are suppressed. The outcome
// stays a failure unless the caller has set a more precise one.
void ShowRefusal(const DriverMessage& message) {
    LogFormat("refused: %s", message.Text);
    UnattendedMessageBox(message.Text, message.Title, MB_OK | message.Icon, IDOK);
}

[[noreturn]] void ShowAndEnd(DriverMessageId id) {
    ShowRefusal(GetDriverMessage(id));
    End();
}

const char* RunModeText(RunMode mode) {
    switch (mode) {
        case RunModeNormal:
            return IpcClientMode ? "client of a split run" : "normal";
        case RunModeServer:
            return "server of a split run";
        default:
            return "refused";
    }
}

String NewChannelName() {
    String name("Local\\");
    name.Append(NewGuidString());
    return name;
}

// The mutex of a channel, made or opened by `get`.
ChannelHandle ChannelMutex(const String& channel, ChannelHandle (*get)(const char*)) {
    String name(channel);
    name.Append("_M");
    return get(name.c_str());
}

// The elevated client: the channel names come from the command line.
void SetUpClient(const String& argument1, const String& argument2) {
    MARK_SOURCE();
    IpcChannels.CommandName = ArgumentValuePart(argument1.c_str());
    IpcChannels.ResultName = ArgumentValuePart(argument2.c_str());
    IpcChannels.CommandMutex = ChannelMutex(IpcChannels.CommandName, OpenSharedMutex);
    IpcChannels.ResultMutex = ChannelMutex(IpcChannels.ResultName, OpenSharedMutex);
    if (!IpcChannels.CommandMutex || !IpcChannels.ResultMutex) ShowAndEnd(MessageChannelMutexes);
    IpcClientMode = 1;
    UseMillisecondTimer();
    IpcInitSession(WaitIdle);
}

// A user without the rights the product needs: this process creates the two
// channels and starts an elevated copy of itself, which does the uninstall.
[[noreturn]] void RunAsServer() {
    MARK_SOURCE();
    IpcChannels.CommandName = NewChannelName();
    IpcChannels.ResultName = NewChannelName();
    ChannelHandle commandBlock =
        CreateSharedMemory(IpcChannels.CommandName.c_str(), ChannelBlockSize);
    ChannelHandle resultBlock =
        CreateSharedMemory(IpcChannels.ResultName.c_str(), ChannelBlockSize);
    ChannelHandle commandMutex = nullptr;
    ChannelHandle resultMutex = nullptr;
    DriverMessageId failure = MessageNoChannelBlocks;
    bool ready = commandBlock && resultBlock;
    if (ready) {
        MARK_SOURCE();
        commandMutex = ChannelMutex(IpcChannels.CommandName, CreateSharedMutex);
        resultMutex = ChannelMutex(IpcChannels.ResultName, CreateSharedMutex);
        ready = commandMutex && resultMutex;
        failure = MessageNoChannelMutexes;
    }
    if (ready) {
        MARK_SOURCE();
        IpcChannels.CommandMutex = commandMutex;
        IpcChannels.ResultMutex = resultMutex;
        String parameters("/StartUninstall /IPCServerCommand=");
        parameters.Append(IpcChannels.CommandName);
        parameters.Append(" /IPCServerResult=");
        parameters.Append(IpcChannels.ResultName);
        parameters.Append(UnattendedSwitchesText(Unattended));
        // A declined elevation prompt ends the run without a message. The
        // client's process is watched, so that a client that ends without
        // saying so does not leave this process serving for ever.
        // The prompt starts the product's own uninstaller, never this copy,
        // which the user can replace before consenting.
        void* client = nullptr;
        // The elevated side checks its source itself; the same check here
        // asks no administrator to consent to a program that will refuse.
        String origin = OriginArgument(GetCommandLineA());
        bool named = !origin.IsEmpty();
        bool trusted = named && IsAdminOnlySource(origin.c_str(),
                                                  ExeSiblingPath(origin.c_str(), "dat").c_str());
        if (named && !trusted) ReportUntrustedSource(origin.c_str());
        if (trusted && RunElevated(origin.c_str(), parameters.c_str(), &client)) {
            LogText("the elevated client started; serving its per-user requests");
            ProcessGuard process(static_cast<HANDLE>(client));
            UseMillisecondTimer();
            RunIpcServerLoop(process.Get());
            // The client tells the server to quit just before it exits: its
            // exit code, the run's outcome, follows within moments. A client
            // without a silent switch exits with 0 and tells nothing.
            RunOutcome = WaitForOutcome(process.Get(), 30000, "the elevated client");
        } else if (!named || trusted) {
            // The prompt declined is the user's choice; anything else a failure.
            bool declined = named && GetLastError() == ERROR_CANCELLED;
            RunOutcome = declined ? OutcomeDeclined : OutcomeFailed;
            LogText(declined ? "the elevation prompt was declined"
                             : "the elevated client could not be started");
        }
    }
    MARK_SOURCE();
    if (commandBlock) CloseSharedMemory(commandBlock);
    if (resultBlock) CloseSharedMemory(resultBlock);
    if (commandMutex) CloseSharedMutex(commandMutex);
    if (resultMutex) CloseSharedMutex(resultMutex);
    IpcChannels.CommandMutex = IpcChannels.ResultMutex = nullptr;
    if (!ready) ShowAndEnd(failure);
    End();
}

// An elevated run works from a clean room only. A split run's client was
// started by the user's side, which chose the program: it acts only on a
// program and data file that only administrators can change, the copy in the
// clean room included.
void EnterCleanRoom(const String& executable, const String& argument1, const String& argument2,
                    bool client) {
    MARK_SOURCE();
    if (client && !IsAdminOnlySource(executable.c_str(), DataFilePath.c_str())) {
        ReportUntrustedSource(executable.c_str());
        // Nothing of this place is deleted: its files are not the run's own.
        LogOutcome("this process ends: ");
        ShutDownProcess();
    }
    if (IsInCleanRoom(executable.c_str())) {
        CleanRoomRun = 1;
        return;
    }
    String arguments("/StartUninstall");
    if (client) {
        arguments.AppendChar(' ');
        arguments.Append(argument1);
        arguments.AppendChar(' ');
        arguments.Append(argument2);
    }
    arguments.Append(UnattendedSwitchesText(Unattended));
    RunFromCleanRoom(arguments);
}

void TakeSingleInstanceMutex() {
    MARK_SOURCE();
    const char* name = SingleInstanceMutexName(OSCode);
    // The installer or another uninstaller holds it, possibly under another
    // account: a mutex that refuses to open still exists.
    if (MutexExists(name)) {
        RunOutcome = OutcomeAnotherInProgress;
        ShowAndEnd(MessageAnotherInstance);
    }
    LogText("single-instance check: no other installation or uninstallation runs");
    MARK_SOURCE();
    SingleInstanceMutex = CreateSharedMutex(name);
}

}  // namespace

void RunUninstallDriver() {
    MARK_SOURCE();
    String executable = GetExecutablePath();
    DataFilePath = ExeSiblingPath(executable.c_str(), "dat");
    String argument1 = GetArgument(1);
    String argument2 = GetArgument(2);
    bool client = IsIpcClientArguments(argument1.c_str(), argument2.c_str());
    if (client || NeedsCleanRoom()) EnterCleanRoom(executable, argument1, argument2, client);
    if (client) SetUpClient(argument1, argument2);

    MARK_SOURCE();
    RunModeInputs inputs = {};
    int32_t trailer = 0;
    inputs.TrailerResult = static_cast<TrailerReadResult>(ReadRunModeTrailer(&trailer));
    inputs.Trailer = trailer;
    inputs.OSCode = OSCode;
    inputs.UserIsAdmin = UserIsAdmin;
    inputs.Argument1 = argument1.c_str();
    inputs.Argument2 = argument2.c_str();
    inputs.UacEnabled = IsUacEnabled;
    RunMode mode = DecideRunMode(inputs);
    MARK_SOURCE();
    if (inputs.TrailerResult == TrailerRead) UninstallConfig.RunModeTrailer = trailer;
    if (!Unattended.LogPath.IsEmpty()) {
        String trailerText("unreadable");
        if (inputs.TrailerResult == TrailerRead) {
            trailerText.Clear();
            trailerText.AppendDecimal(trailer);
        }
        LogFormat("uninstall copy started%s; run-mode trailer %s, %s; mode: %s",
                  UnattendedSwitchesText(Unattended).c_str(), trailerText.c_str(),
                  UserIsAdmin ? "administrator" : "no administrative rights", RunModeText(mode));
    }
    if (const DriverMessage* refusal = MessageForRunMode(mode)) {
        ShowRefusal(*refusal);
        End();
    }
    if (mode == RunModeServer) RunAsServer();

    TakeSingleInstanceMutex();
    MARK_SOURCE();
    // An executable without an "exe" extension has no data file to read.
    if (DataFilePath.IsEmpty() || !LoadUninstallData(DataFilePath.c_str()))
        ShowAndEnd(MessageNoDataFile);
    LogOperation("read the uninstall data", DataFilePath.c_str(), nullptr, "done");

    MARK_SOURCE();
    // The owner is the user who started the uninstaller, not the elevated
    // account. A server that does not answer has named nobody, "" in the
    // log after the line that says so: refused.
    String user;
    bool named = true;
    if (IpcClientMode)
        named = IpcGetUserName(WaitIdle, &user);
    else
        user = GetCurrentUserName();
    // The server's reply is the user's side's text: quoted and bounded.
    String shown = IpcClientMode ? QuotedForLog(user.c_str()) : user;
    if (!named || (UninstallConfig.CanBeUninstalledByOthers == 0 &&
                   !user.Equals(UninstallConfig.UserThatInstalled))) {
        String text = OwnerRefusalText(LocalizedText(Text::OtherUserRefusal),
                                       UninstallConfig.UserThatInstalled.c_str(), user.c_str());
        LogOperation("owner check: installed by", UninstallConfig.UserThatInstalled.c_str(),
                     shown.c_str(), "refused, another user");
        if (!BoxesSuppressed(Unattended))
            LocalizedMessageBox(LocalizedText(Text::FinalTitle), text.c_str(),
                                MB_OK | MB_ICONINFORMATION);
        End();
    }
    LogOperation("owner check for", shown.c_str(), nullptr, "passed");
    MARK_SOURCE();
    if (UninstallConfig.UninstCheckForInstances == 1) {
        if (CheckCloseItems()) {
            LogText("refused: a program of the product is running");
            End();
        }
        LogText("running-programs check: none of the product's programs runs");
    }
    MARK_SOURCE();
    // A silent run was asked for by whoever started it: no question.
    int answer = IDYES;
    if (!Unattended.Silent) {
        answer = LocalizedTextsBox(Text::ConfirmTitle, Text::ConfirmQuestion,
                                   MB_YESNO | MB_ICONQUESTION);
        LogText(answer == IDYES ? "confirmation: Yes" : "confirmation: No");
    }
    if (answer == IDYES) {
        RunUninstall(DataFilePath.c_str());
    } else {
        RunOutcome = OutcomeDeclined;
    }
    End();
}
