// Functions that older Windows lacks are looked up by name at run time, so
// that the executable still loads there.
#pragma once

#include <windows.h>

#include <string.h>

// GetProcAddress with the result cast to the function type; null when the
// library or the function is missing.
template <class Fn>
Fn LookUpFunction(HMODULE library, const char* name) {
    if (!library) return nullptr;
    FARPROC address = GetProcAddress(library, name);
    Fn function = nullptr;
    static_assert(sizeof(function) == sizeof(address), "function pointer size");
    memcpy(&function, &address, sizeof(function));
    return function;
}

// Loads a system library by its full path in the system folder, so that no
// file of the same name in the executable's or the current folder (the
// temporary folder, where anyone may write) is taken instead. Null when it
// does not load, and when the system folder cannot be named: the bare name
// would be searched for in those folders again.
inline HMODULE LoadSystemLibrary(const char* name) {
    char path[MAX_PATH + 1];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    size_t nameLength = strlen(name);
    if (length == 0 || length + 1 + nameLength > MAX_PATH) return nullptr;
    path[length] = '\\';
    memcpy(path + length + 1, name, nameLength + 1);
    return LoadLibraryA(path);
}

// The late-bound system functions and libraries of the program that links
// these modules, filled once by its start-up; any of them may be null on
// systems that lack it, and every user falls back.
typedef BOOL(WINAPI* InitializeSecurityDescriptorFn)(PSECURITY_DESCRIPTOR, DWORD);
typedef BOOL(WINAPI* SetSecurityDescriptorDaclFn)(PSECURITY_DESCRIPTOR, BOOL, PACL, BOOL);
typedef BOOL(WINAPI* ConvertStringSecurityDescriptorFn)(const char*, DWORD, PSECURITY_DESCRIPTOR*,
                                                        ULONG*);
typedef BOOL(WINAPI* ConvertSidToStringSidFn)(PSID, char**);
typedef HRESULT(WINAPI* CoCreateGuidFn)(GUID*);
typedef int(WINAPI* StringFromGUID2Fn)(REFGUID, wchar_t*, int);
struct LateBoundTable {
    InitializeSecurityDescriptorFn InitializeSecurityDescriptor;
    SetSecurityDescriptorDaclFn SetSecurityDescriptorDacl;
    // Windows 2000 and later: the channels' access list in SDDL.
    ConvertStringSecurityDescriptorFn ConvertStringSecurityDescriptorToSecurityDescriptorA;
    ConvertSidToStringSidFn ConvertSidToStringSidA;
    CoCreateGuidFn CoCreateGuid;
    StringFromGUID2Fn StringFromGUID2;
    HMODULE Kernel32;
    HMODULE Ntdll;
    int ChannelIsNTFamily;  // the NT-family flag the shared-memory channel uses
};
extern LateBoundTable LateBound;
