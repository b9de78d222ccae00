// The restart of the restart test build: a restart that Windows accepts
// would end Wine's session and the test with it. Each request is appended
// to the file that KW_RESTART_RECORD names; it is accepted (0), or refused
// (4) when KW_RESTART_REFUSED is 1. The shipped exe never has it.
#include <windows.h>

#include "SharedTasks.h"

int RestartComputer(int force) {
    char path[MAX_PATH + 1];
    DWORD length = GetEnvironmentVariableA("KW_RESTART_RECORD", path, sizeof(path));
    if (length > 0 && length < sizeof(path)) {
        HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            const char* line = force == 1 ? "restart, forced\r\n" : "restart\r\n";
            DWORD written = 0;
            WriteFile(file, line, lstrlenA(line), &written, nullptr);
            CloseHandle(file);
        }
    }
    char refused[2] = "";
    GetEnvironmentVariableA("KW_RESTART_REFUSED", refused, sizeof(refused));
    return refused[0] == '1' ? 4 : 0;
}
