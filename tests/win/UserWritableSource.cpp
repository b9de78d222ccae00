// The source check of the test build whose product lies in a folder that
// every user can change: nothing there may be trusted by an elevated run.
// The shipped exe never has it.
#include "SecurityFunctions.h"

int IsAdminOnlySource(const char*, const char*) { return 0; }
