#include "Uninstaller.Tasks.Select.h"

#include "../OSCodes.h"
#include "../SourceMark.h"

namespace {

// Codes map to flags by name, not by position: the data file lists Win8
// before WinServer2012, the reverse of their codes.
struct CodeFlag {
    int Code;
    const char* Name;
};
const CodeFlag CodeFlags[] = {
    {Win95, "Win95"},
    {WinNT4, "WinNT4"},
    {Win98, "Win98"},
    {WinMe, "WinMe"},
    {Win2000, "Win2000"},
    {WinXP, "WinXP"},
    {WinServer2003, "WinServer2003"},
    {WinVista, "WinVista"},
    {WinServer2008, "WinServer2008"},
    {Win7, "Win7"},
    {WinServer2012, "WinServer2012"},
    {Win8, "Win8"},
};

}  // namespace

int OSFlagIndex(int osCode) {
    for (const CodeFlag& entry : CodeFlags) {
        if (entry.Code != osCode) continue;
        for (int i = 0; i < TaskOSFlagCount; i++) {
            if (strcmp(TaskOSFlagNames[i], entry.Name) == 0) return i;
        }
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
