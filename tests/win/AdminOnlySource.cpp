// The source check of the split-run test builds: Wine keeps no access list
// that a vendor's installer would have set, so these builds take every
// product folder for one that only administrators can change. The shipped
// exe never has it.
#include "SecurityFunctions.h"

int IsAdminOnlySource(const char*, const char*) { return 1; }
