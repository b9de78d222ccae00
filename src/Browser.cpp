// Opening a web address in the current user's browser. Only the executable
// is taken from the per-user http open command; its argument template is not
// used (Browser.Address.cpp holds the address and command rules).
#include "Browser.h"

#include <windows.h>

#include <shellapi.h>

#include "Browser.Address.h"
#include "Guards.h"
#include "ProcessStart.h"
#include "Registry.h"
#include "SourceMark.h"

namespace {

const int64_t CurrentUser = -2147483647LL;  // HKEY_CURRENT_USER
const char* const HttpOpenCommand = "Software\\Classes\\http\\shell\\open\\command";

// The folder of `path` with its final "\"; empty when it has none.
String FolderPart(const char* path) {
    const char* last = strrchr(path, '\\');
    return last ? String(path, static_cast<size_t>(last - path) + 1) : String();
}

bool CreateBrowserProcess(const String& browser, const String& address) {
    MARK_SOURCE();
    String line = BrowserCommandLine(browser.c_str(), address.c_str());
    ProcessGuard process(
        StartProcess(browser.c_str(), line.c_str(), nullptr, SW_SHOWNORMAL, StartPlain));
    return process.IsValid();
}

}  // namespace

int LaunchDefaultBrowser(const char* address) {
    MARK_SOURCE();
    String normalised = NormalisedBrowserAddress(address);
    // The user's own choice only: the machine-wide class is what the shell
    // falls back on anyway.
    String command = ReadValue(CurrentUser, HttpOpenCommand, "");
    MARK_SOURCE();
    String browser = BrowserPathFromOpenCommand(command.c_str());
    if (browser.IsEmpty()) {
        MARK_SOURCE();
        HINSTANCE shell =
            ShellExecuteA(nullptr, "open", normalised.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        // Above 32 on success, the shell's error number otherwise.
        return static_cast<int>(reinterpret_cast<INT_PTR>(shell));
    }
    if (CreateBrowserProcess(browser, normalised)) return 1;
    MARK_SOURCE();
    String folder = FolderPart(browser.c_str());
    HINSTANCE shell = ShellExecuteA(nullptr, "open", browser.c_str(), normalised.c_str(),
                                    folder.IsEmpty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(shell) > 32 ? 1 : 0;
}
