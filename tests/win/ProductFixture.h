// What an installed product leaves in the registry and on disk, made and
// checked by the full-uninstall tests, in the registry view the uninstaller
// under test sees (a 32-bit one sees HKLM\Software through Wow6432Node).
#pragma once

#include <windows.h>

#include <string>

#include "E2EHarness.h"
#include "RegistryHelpers.h"

namespace e2e {

// KEY_WOW64_32KEY when the uninstaller under test is 32-bit, else 0.
inline REGSAM UninstallerView() { return UninstallerMachine() == 0x14C ? KEY_WOW64_32KEY : 0; }

// The registry helpers in that view; an empty name is the default value.
inline void SetText(HKEY root, const std::string& path, const std::string& name,
                    const std::string& value) {
    RawSetText(root, path, name.empty() ? nullptr : name.c_str(), value, UninstallerView());
}

inline void MakeKey(HKEY root, const std::string& path) {
    RawCreate(root, path, UninstallerView());
}

inline bool KeyPresent(HKEY root, const std::string& path) {
    return RawExists(root, path, UninstallerView());
}

inline bool ValuePresent(HKEY root, const std::string& path, const std::string& name) {
    return RawValueExists(root, path, name.empty() ? nullptr : name.c_str(), UninstallerView());
}

// Deletes a key and everything below it; a missing key is no error.
inline void DeleteTree(HKEY root, const std::string& path) {
    RawDeleteTree(root, path, UninstallerView());
}

// Sets a DWORD value for the guard's lifetime and puts back what was there.
class DwordValueGuard {
public:
    DwordValueGuard(HKEY root, const std::string& path, const std::string& name, DWORD value)
        : root_(root), path_(path), name_(name) {
        HKEY key;
        if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_SET_VALUE, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return;
        DWORD size = sizeof(saved_);
        had_ = RegQueryValueExA(key, name.c_str(), nullptr, &type_, saved_, &size) == ERROR_SUCCESS;
        savedSize_ = size;
        RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof(value));
        RegCloseKey(key);
    }
    ~DwordValueGuard() {
        HKEY key;
        if (RegOpenKeyExA(root_, path_.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        if (had_)
            RegSetValueExA(key, name_.c_str(), 0, type_, saved_, savedSize_);
        else
            RegDeleteValueA(key, name_.c_str());
        RegCloseKey(key);
    }
    DwordValueGuard(const DwordValueGuard&) = delete;
    DwordValueGuard& operator=(const DwordValueGuard&) = delete;

private:
    HKEY root_;
    std::string path_;
    std::string name_;
    bool had_ = false;
    DWORD type_ = REG_DWORD;
    BYTE saved_[256] = {};
    DWORD savedSize_ = 0;
};

// Replaces a file for the guard's lifetime and puts back what was there.
class FileContentGuard {
public:
    FileContentGuard(const std::string& path, const std::string& content)
        : path_(path), had_(FileExists(path)), saved_(ReadFileBytes(path)) {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteFileBytes(path, content);
    }
    ~FileContentGuard() {
        if (had_)
            WriteFileBytes(path_, saved_);
        else
            DeleteFileA(path_.c_str());
    }
    FileContentGuard(const FileContentGuard&) = delete;
    FileContentGuard& operator=(const FileContentGuard&) = delete;

private:
    std::string path_;
    bool had_;
    std::string saved_;
};

// Sets a variable of this process, which the runs it starts inherit, and
// puts back what was there.
class EnvironmentGuard {
public:
    EnvironmentGuard(const std::string& name, const std::string& value) : name_(name) {
        char saved[MAX_PATH * 2] = "";
        DWORD n = GetEnvironmentVariableA(name.c_str(), saved, sizeof(saved));
        had_ = n > 0 && n < sizeof(saved);
        if (had_) saved_.assign(saved, n);
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    }
    ~EnvironmentGuard() { SetEnvironmentVariableA(name_.c_str(), had_ ? saved_.c_str() : nullptr); }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string saved_;
};

}  // namespace e2e
