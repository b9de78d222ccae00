// Runs the close-items check of a data file as the uninstaller does, so that
// its warning can be read from outside. Exits with the check's result, or 9
// when the list was not emptied.
//   close_items_probe.exe DATAFILE
#include <windows.h>

#include "OSVersionEx.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.CloseItems.h"
#include "Uninstaller.DataFile.h"
#include "Uninstaller.State.h"
#include "Uninstaller.h"

int main(int argc, char** argv) {
    if (argc < 2) return 8;
    LowerCaseBytes = LowerWithSystem;
    LateBound.Kernel32 = LoadLibraryA("kernel32.dll");
    LateBound.Ntdll = LoadLibraryA("Ntdll.dll");
    OSCode = GetOSVersionCode();
    if (!LoadUninstallData(argv[1])) return 7;
    int result = CheckCloseItems();
    return CloseItemsList.Count() ? 9 : result;
}
