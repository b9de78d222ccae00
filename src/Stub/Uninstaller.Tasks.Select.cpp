#include "Uninstaller.Tasks.Select.h"

#include "../OSCodes.h"
#include "../SourceMark.h"

namespace {

// The OS code of each flag, in the order of TaskOSFlagNames: the data file
// lists Win8 before WinServer2012, the reverse of their codes.
const uint8_t FlagCodes[TaskOSFlagCount] = {
    Win95,         WinNT4,   Win98,         WinMe, Win2000, WinXP,
    WinServer2003, WinVista, WinServer2008, Win7,  Win8,    WinServer2012,
};

}  // namespace

int OSFlagIndex(int osCode) {
    for (int i = 0; i < TaskOSFlagCount; i++) {
        if (FlagCodes[i] == osCode) return i;
    }
    return -1;
}

int32_t ApplicableOSFlag(const int32_t (&flags)[TaskOSFlagCount], int osCode) {
    MARK_SOURCE();
    int index = OSFlagIndex(osCode);
    return index < 0 ? 0 : flags[index];
}

bool TaskRunsInPass(int32_t type, int32_t executionTime, int pass) {
    if (type == TaskType::RunProgram) return executionTime == pass;
    return pass == PassBeforeRemoval;
}
