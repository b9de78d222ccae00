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
