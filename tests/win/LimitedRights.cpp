// The administrator test of the split-run test build: Wine gives every
// process administrative rights, so this build lacks them in the copy
// started without channel arguments and has them in the elevated copy,
// as a standard user's run on Windows would. The shipped exe never has it.
#include <windows.h>

#include <string.h>

#include "SecurityFunctions.h"

int HasAdministratorRights() { return strstr(GetCommandLineA(), "/IPCServerCommand=") ? 1 : 0; }
