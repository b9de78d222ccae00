// The tests' own registry access: keys and values made, read and removed
// with the plain system calls, so that what the layer under test did is
// checked by code that does not share its mistakes. `view` is a registry
// view flag (KEY_WOW64_32KEY to see what a 32-bit program sees), 0 for the
// test program's own.
#pragma once

#include <windows.h>

#include <string>

// Creates the key and any missing parents; true when it is there afterwards.
inline bool RawCreate(HKEY root, const std::string& path, REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

inline bool RawExists(HKEY root, const std::string& path, REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The number of subkeys; 0 when the key does not open.
inline DWORD RawSubkeyCount(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD count = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return count;
}

// `name` null for the key's default value.
inline bool RawValueExists(HKEY root, const std::string& path, const char* name, REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
    LONG status = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Stores `data` as it is under `type`, creating the key when it is missing.
inline bool RawSet(HKEY root, const std::string& path, const char* name, DWORD type,
                   const std::string& data, REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    LONG status = RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// A REG_SZ value with its terminating NUL, as programs write text.
inline bool RawSetText(HKEY root, const std::string& path, const char* name,
                       const std::string& text, REGSAM view = 0) {
    return RawSet(root, path, name, REG_SZ, text + std::string(1, '\0'), view);
}

// The value's type and bytes as "type:bytes", or "missing".
inline std::string RawValue(HKEY root, const std::string& path, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "missing";
    DWORD type = 0;
    DWORD size = 0;
    std::string value = "missing";
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::string data(size, '\0');
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size) ==
            ERROR_SUCCESS) {
            value = std::to_string(type) + ":" + data.substr(0, size);
        }
    }
    RegCloseKey(key);
    return value;
}

// A missing key or value is no error.
inline void RawDeleteValue(HKEY root, const std::string& path, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// Deletes a key and everything below it; a missing key is no error.
inline void RawDeleteTree(HKEY root, const std::string& path, REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | DELETE | view, &key) != ERROR_SUCCESS)
        return;
    char name[512];
    for (;;) {
        DWORD size = sizeof(name);
        if (RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        RawDeleteTree(root, path + "\\" + name, view);
    }
    RegCloseKey(key);
    RegDeleteKeyExA(root, path.c_str(), view, 0);
}
