#include "Uninstaller.Run.h"

#include "../SourceMark.h"

int RunUninstall(const char*) {
    MARK_SOURCE();
    return 1;
}
