// A stand-in for the programs a product asks its uninstaller to start and
// for its browser: appends its command line to a log, with whether the
// watched path still exists, so a test sees what ran, when and with what.
//   KW_RECORDER_LOG    the log (default: recorder.log beside the program)
//   KW_RECORDER_WATCH  a path whose presence each line records
// An argument /sleep:N makes it stay N milliseconds, like a slow task.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Variable(const char* name) {
    char value[MAX_PATH * 2] = "";
    DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    return n && n < sizeof(value) ? std::string(value, n) : std::string();
}

}  // namespace

int main() {
    const char* commandLine = GetCommandLineA();
    std::string log = Variable("KW_RECORDER_LOG");
    if (log.empty()) {
        char self[MAX_PATH * 2] = "";
        DWORD n = GetModuleFileNameA(nullptr, self, sizeof(self));
        std::string path(self, n);
        log = path.substr(0, path.find_last_of('\\') + 1) + "recorder.log";
    }
    std::string watch = Variable("KW_RECORDER_WATCH");
    std::string line = commandLine;
    if (!watch.empty())
        line += std::string("\twatched=") +
                (GetFileAttributesA(watch.c_str()) != INVALID_FILE_ATTRIBUTES ? "1" : "0");
    line += "\r\n";
    // One append per line: the browser's start is not waited for and may
    // write while another recorder does. That one holds the file only for
    // its one write, so it is waited for however busy the machine is.
    for (;;) {
        HANDLE file = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                  OPEN_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            CloseHandle(file);
            break;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION) break;
        Sleep(20);
    }
    const char* sleep = strstr(commandLine, "/sleep:");
    if (sleep) Sleep(static_cast<DWORD>(atoi(sleep + 7)));
    return 0;
}
