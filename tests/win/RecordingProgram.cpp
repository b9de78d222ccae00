// A program that reports how it was started: its command line, its current
// folder and the show state of its start-up information, one a line, into
// the file that KW_RECORD_FILE names. The file appears complete, when the
// program is about to end, so a waiting caller can tell that it has ended.
//   /sleep=MS   sleeps first, so that it is still running for a while
//   /exit=N     ends with exit code N (0 otherwise)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

unsigned long Option(const char* commandLine, const char* name) {
    const char* found = strstr(commandLine, name);
    return found ? strtoul(found + strlen(name), nullptr, 10) : 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const char* commandLine = GetCommandLineA();
    Sleep(Option(commandLine, "/sleep="));
    char recordPath[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableA("KW_RECORD_FILE", recordPath, sizeof(recordPath));
    if (n == 0 || n >= sizeof(recordPath)) return 100;
    char folder[MAX_PATH * 2] = {};
    GetCurrentDirectoryA(sizeof(folder), folder);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    GetStartupInfoA(&startup);
    char show[64];
    snprintf(show, sizeof(show), "%u %u", static_cast<unsigned>(startup.wShowWindow),
             (startup.dwFlags & STARTF_USESHOWWINDOW) ? 1u : 0u);
    std::string record = std::string(commandLine) + "\r\n" + folder + "\r\n" + show + "\r\n";
    // Written beside and renamed, so that nobody reads half a record.
    std::string part = std::string(recordPath) + ".part";
    HANDLE file = CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 101;
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    if (!MoveFileExA(part.c_str(), recordPath, MOVEFILE_REPLACE_EXISTING)) return 102;
    return static_cast<int>(Option(commandLine, "/exit="));
}
