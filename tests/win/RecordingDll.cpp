// A registrable DLL for the regsvr32 tests: each entry point appends its
// name and a line break to the file that KW_RECORD_FILE names. With
// KW_DLL_FAIL set to 1 both entry points fail after recording.
#include <windows.h>

#include <cstring>

namespace {

HRESULT Record(const char* what) {
    char path[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableA("KW_RECORD_FILE", path, sizeof(path));
    if (n == 0 || n >= sizeof(path)) return E_FAIL;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return E_FAIL;
    DWORD written = 0;
    WriteFile(file, what, static_cast<DWORD>(strlen(what)), &written, nullptr);
    WriteFile(file, "\r\n", 2, &written, nullptr);
    CloseHandle(file);
    char fail[8] = {};
    GetEnvironmentVariableA("KW_DLL_FAIL", fail, sizeof(fail));
    return strcmp(fail, "1") == 0 ? E_FAIL : S_OK;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() { return Record("register"); }

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
    return Record("unregister");
}
