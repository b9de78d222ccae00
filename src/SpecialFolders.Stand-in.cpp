// A stand-in for the special-folder query until the module itself is merged:
// only what the environment-variable removal calls.
#include "SpecialFolders.h"

#include <windows.h>

#include <shlobj.h>

String GetSpecialFolderPath(int csidl) {
    char path[MAX_PATH + 1] = "";
    if (!SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE)) return String();
    String folder = TrimmedSpaces(path);
    if (!folder.IsEmpty() && folder[folder.Length() - 1] != '\\') folder.AppendChar('\\');
    return folder;
}
