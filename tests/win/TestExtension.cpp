// A DLL that a product registers at installation: its registration entry
// points only append "register" or "unregister" to a log, so a test sees
// that the uninstaller had it unregistered.
//   KW_EXTENSION_LOG  the log (default: the DLL's path followed by ".log")
#include <windows.h>

#include <string>

namespace {

HMODULE self = nullptr;

void Append(const char* word) {
    char path[MAX_PATH * 2] = "";
    DWORD n = GetEnvironmentVariableA("KW_EXTENSION_LOG", path, sizeof(path));
    std::string log;
    if (n && n < sizeof(path)) {
        log.assign(path, n);
    } else {
        n = GetModuleFileNameA(self, path, sizeof(path));
        log = std::string(path, n) + ".log";
    }
    HANDLE file = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string line = std::string(word) + "\r\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
    Append("register");
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
    Append("unregister");
    return S_OK;
}
