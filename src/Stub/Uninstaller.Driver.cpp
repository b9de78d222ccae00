#include "Uninstaller.Driver.h"

#include <windows.h>

#include "../Localization.h"
#include "../SourceMark.h"
#include "IPCCommunication.h"
#include "MiscShared.h"
#include "SecurityFunctions.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.CloseItems.h"
#include "Uninstaller.DataFile.h"
#include "Uninstaller.Driver.Decision.h"
#include "Uninstaller.Exit.h"
#include "Uninstaller.Relaunch.h"
#include "Uninstaller.Rules.h"
#include "Uninstaller.Run.h"
#include "Uninstaller.State.h"
#include "Uninstaller.h"

namespace {

// The channel state of a split run: names from the command line (client) or
// made here (server), and the handles this process holds.
struct ChannelState {
    String CommandName;
    String ResultName;
    ChannelHandle CommandMutex;
    ChannelHandle ResultMutex;
};
ChannelState Channels;

// The single-instance mutex, held until the process exits.
ChannelHandle SingleInstanceMutex;

String DataFilePath;

// Discards the temporary data file and ends the run. Never returns.
void End() {
    MARK_SOURCE();
    // An empty data file stays: only a file with content is the copy's.
    if (!DataFilePath.IsEmpty() && QueryFileSize(DataFilePath.c_str()) > 0)
        DeleteFileA(DataFilePath.c_str());
    EndUninstaller();
}

void Show(DriverMessageId id) {
    const DriverMessage& message = GetDriverMessage(id);
    MessageBoxA(nullptr, message.Text, message.Title, MB_OK | message.Icon);
}

void ShowAndEnd(DriverMessageId id) {
    Show(id);
    End();
}

String MutexNameOf(const String& channel) {
    String name(channel);
    name.Append("_M");
    return name;
}

// The elevated client: the channel names come from the command line.
void SetUpClient(const String& argument1, const String& argument2) {
    MARK_SOURCE();
    Channels.CommandName = ArgumentValuePart(argument1.c_str());
    Channels.ResultName = ArgumentValuePart(argument2.c_str());
    Channels.CommandMutex = OpenSharedMutex(MutexNameOf(Channels.CommandName).c_str());
    Channels.ResultMutex = OpenSharedMutex(MutexNameOf(Channels.ResultName).c_str());
    if (!Channels.CommandMutex || !Channels.ResultMutex) ShowAndEnd(MessageChannelMutexes);
    IpcClientMode = 1;
    // Every step from here on needs the server's answers.
    End();
}

// A user without the rights the product needs: this process creates the two
// channels and starts an elevated copy of itself, which does the uninstall.
void RunAsServer() {
    MARK_SOURCE();
    Channels.CommandName = String("Local\\");
    Channels.CommandName.Append(NewGuidString());
    Channels.ResultName = String("Local\\");
    Channels.ResultName.Append(NewGuidString());
    ChannelHandle commandBlock = CreateSharedMemory(Channels.CommandName.c_str(), 32768);
    ChannelHandle resultBlock = CreateSharedMemory(Channels.ResultName.c_str(), 32768);
    ChannelHandle commandMutex = nullptr;
    ChannelHandle resultMutex = nullptr;
    DriverMessageId failure = MessageNoChannelBlocks;
    bool ready = commandBlock && resultBlock;
    if (ready) {
        MARK_SOURCE();
        commandMutex = CreateSharedMutex(MutexNameOf(Channels.CommandName).c_str());
        resultMutex = CreateSharedMutex(MutexNameOf(Channels.ResultName).c_str());
        ready = commandMutex && resultMutex;
        failure = MessageNoChannelMutexes;
    }
    if (ready) {
        MARK_SOURCE();
        Channels.CommandMutex = commandMutex;
        Channels.ResultMutex = resultMutex;
        String parameters("/StartUninstall /IPCServerCommand=");
        parameters.Append(Channels.CommandName);
        parameters.Append(" /IPCServerResult=");
        parameters.Append(Channels.ResultName);
        // A declined elevation prompt ends the run without a message.
        RunElevated("", parameters.c_str());
    }
    MARK_SOURCE();
    if (commandBlock) CloseSharedMemory(commandBlock);
    if (resultBlock) CloseSharedMemory(resultBlock);
    if (commandMutex) CloseSharedMutex(commandMutex);
    if (resultMutex) CloseSharedMutex(resultMutex);
    Channels.CommandMutex = Channels.ResultMutex = nullptr;
    if (!ready) ShowAndEnd(failure);
    End();
}

void TakeSingleInstanceMutex() {
    MARK_SOURCE();
    const char* name = SingleInstanceMutexName(OSCode);
    // The installer or another uninstaller holds it, possibly under another
    // account: a mutex that refuses to open still exists.
    if (MutexExists(name)) ShowAndEnd(MessageAnotherInstance);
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
    if (IsIpcClientArguments(argument1.c_str(), argument2.c_str())) SetUpClient(argument1, argument2);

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
    if (const DriverMessage* refusal = MessageForRunMode(mode)) {
        MessageBoxA(nullptr, refusal->Text, refusal->Title, MB_OK | refusal->Icon);
        End();
    }
    if (mode == RunModeServer) RunAsServer();

    TakeSingleInstanceMutex();
    MARK_SOURCE();
    // An executable without an "exe" extension has no data file to read.
    if (DataFilePath.IsEmpty() || !LoadUninstallData(DataFilePath.c_str()))
        ShowAndEnd(MessageNoDataFile);

    MARK_SOURCE();
    String user = GetCurrentUserName();
    if (UninstallConfig.CanBeUninstalledByOthers == 0 &&
        !user.Equals(UninstallConfig.UserThatInstalled)) {
        String text = OwnerRefusalText(GetLocalizedText(17).c_str(),
                                       UninstallConfig.UserThatInstalled.c_str(), user.c_str());
        LocalizedMessageBox(GetLocalizedText(1).c_str(), text.c_str(), MB_OK | MB_ICONINFORMATION);
        End();
    }
    MARK_SOURCE();
    if (UninstallConfig.UninstCheckForInstances == 1 && CheckCloseItems()) End();
    MARK_SOURCE();
    int answer = LocalizedMessageBox(GetLocalizedText(7).c_str(), GetLocalizedText(8).c_str(),
                                     MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) RunUninstall(DataFilePath.c_str());
    End();
}
