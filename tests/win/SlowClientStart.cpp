// The elevated start of the slow-client test build: the client's process is
// made at once, so the server holds its handle from the start, but it runs
// only 12 seconds later, as when a scanner holds up a new executable. The
// shipped exe never has it.
#include <windows.h>

#include "MiscShared.h"
#include "SecurityFunctions.h"

namespace {

DWORD WINAPI ResumeLater(void* thread) {
    Sleep(12000);
    ResumeThread(thread);
    CloseHandle(thread);
    return 0;
}

}  // namespace

int RunElevated(const char* programPath, const char* parameters, void** process) {
    if (process) *process = nullptr;
    String program(programPath);
    if (program.IsEmpty()) program = GetExecutablePath();
    String line("\"");
    line.Append(program);
    line.Append("\" ");
    line.Append(parameters);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION created = {};
    if (!CreateProcessA(program.c_str(), line.Reserve(line.Length()), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &created))
        return 0;
    HANDLE waiter = CreateThread(nullptr, 0, ResumeLater, created.hThread, 0, nullptr);
    if (!waiter) ResumeThread(created.hThread);
    if (waiter) CloseHandle(waiter);
    if (process)
        *process = created.hProcess;
    else
        CloseHandle(created.hProcess);
    return 1;
}
