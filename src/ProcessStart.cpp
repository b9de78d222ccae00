#include "ProcessStart.h"

#include "SourceMark.h"
#include "Text.h"

HANDLE StartProcess(const char* application, const char* commandLine, const char* folder, int show,
                    unsigned options) {
    MARK_SOURCE();
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    if (options & StartAsThisProcess) {
        GetStartupInfoA(&startup);
        // The flags stay as this process was given them: a visible show state
        // then counts exactly where it counted for the uninstaller itself.
        startup.wShowWindow = static_cast<WORD>(show);
        // A hidden start must hide whatever this process was given: without
        // the flag the program's first window would show.
        if (show == SW_HIDE) startup.dwFlags |= STARTF_USESHOWWINDOW;
    } else if (show != StartShowUnset) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(show);
    }
    // CreateProcessA may write into the command line, so it gets its own
    // buffer; an empty one gives the program an empty command line, where a
    // null one would give it the application name.
    String line(commandLine);
    PROCESS_INFORMATION created = {};
    MARK_SOURCE();
    if (!CreateProcessA(application, line.Reserve(line.Length()), nullptr, nullptr,
                        (options & StartAsThisProcess) ? TRUE : FALSE,
                        (options & StartDetached) ? DETACHED_PROCESS : 0, nullptr, folder, &startup,
                        &created)) {
        return nullptr;
    }
    CloseHandle(created.hThread);
    return created.hProcess;
}
