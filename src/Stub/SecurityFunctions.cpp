#include "SecurityFunctions.h"

#include <windows.h>

#include <shellapi.h>

#include "../Guards.h"
#include "../Registry.h"
#include "../SourceMark.h"
#include "Uninstaller.State.h"

namespace {

// A linear congruential generator seeded from the clock and the process:
// only the shape and range of the fallback text matter.
uint32_t NextPseudoRandom(void* state) {
    uint32_t* seed = static_cast<uint32_t*>(state);
    *seed = *seed * 1103515245u + 12345u;
    return (*seed >> 8) % 129;
}

}  // namespace

int IsUacEnabled() {
    MARK_SOURCE();
    const int64_t machine = static_cast<int32_t>(0x80000002u);
    // A missing value reads as the empty text, which counts as 0.
    String value = ReadValue(
        machine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", "EnableLUA");
    return TextToInteger(value.c_str()) != 0 ? 1 : 0;
}

bool ReadOwnToken(int informationClass, void* buffer, uint32_t size) {
    MARK_SOURCE();
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TokenGuard owned(token);
    // Looked up: Windows 95's advapi32 need not have it.
    typedef BOOL(WINAPI * TokenInformationFn)(HANDLE, TOKEN_INFORMATION_CLASS, void*, DWORD,
                                              DWORD*);
    TokenInformationFn query =
        LookUpFunction<TokenInformationFn>(GetModuleHandleA("advapi32.dll"), "GetTokenInformation");
    DWORD written = 0;
    return query && query(token, static_cast<TOKEN_INFORMATION_CLASS>(informationClass), buffer,
                          size, &written);
}

int IsProcessElevated() {
    MARK_SOURCE();
    if (OSCode < WinVista) return 0;
    // TOKEN_ELEVATION, information class 20: one DWORD, known from Vista on.
    DWORD elevated = 0;
    if (!ReadOwnToken(20, &elevated, sizeof(elevated))) return 0;
    return elevated ? 1 : 0;
}

String NewGuidString() {
    MARK_SOURCE();
    String text;
    GUID guid;
    if (LateBound.CoCreateGuid && LateBound.StringFromGUID2 &&
        LateBound.CoCreateGuid(&guid) == S_OK) {
        MARK_SOURCE();
        wchar_t wide[40] = {};
        if (LateBound.StringFromGUID2(guid, wide, 40) > 0) {
            char ansi[80] = {};
            int length =
                WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof(ansi), nullptr, nullptr);
            if (length > 1) text = String(ansi);
        }
    }
    if (text.IsEmpty()) {
        MARK_SOURCE();
        // One generator for the process, so that two names made in the same
        // millisecond still differ.
        static uint32_t seed = 0;
        if (!seed) seed = (GetTickCount() ^ (GetCurrentProcessId() << 16)) | 1;
        text = PseudoRandomGuidString(NextPseudoRandom, &seed);
    }
    return text;
}
