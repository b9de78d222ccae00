// The elevated start of the declined-prompt test build: the user answers the
// elevation prompt with No, which the shell reports as ERROR_CANCELLED. The
// shipped exe never has it.
#include <windows.h>

#include "SecurityFunctions.h"

int RunElevated(const char*, const char*, void** process) {
    if (process) *process = nullptr;
    SetLastError(ERROR_CANCELLED);
    return 0;
}
