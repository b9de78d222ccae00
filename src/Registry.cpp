// The registry operations. Each opens the key it needs, does its one thing and
// closes the key again; the rules about paths and value texts are in
// Registry.Path.cpp.
#include "Registry.h"

#include <windows.h>

#include <shlobj.h>

#include "Guards.h"
#include "Registry.SharedKeys.h"
#include "SourceMark.h"

namespace {

// No registry view flag is ever added: a 32-bit process on 64-bit Windows
// works in its default view, as the installer did when it wrote the keys.
const REGSAM TreeDeleteAccess = DELETE | KEY_ENUMERATE_SUB_KEYS;

// ReadValue accepts data up to half its text buffer, so the NUL that ends a
// stored text always has room, even when the stored text lacks one.
const DWORD TextBufferSize = 8192;
const DWORD DataLimit = 4096;
const DWORD BinaryBufferSize = 8192;
const DWORD NameBufferSize = 4096;
const DWORD ExpansionBufferSize = 520;

HKEY RootKey(int64_t root) { return reinterpret_cast<HKEY>(RootKeyValue(root)); }

// False when the system refuses; `key` then stays as it was.
bool OpenKey(HKEY parent, const char* path, REGSAM access, KeyGuard* key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(parent, path, 0, access, &handle) != ERROR_SUCCESS) return false;
    key->Reset(handle);
    return true;
}

// Opens the key of `keyPath` under the root; false for a path that
// normalises to nothing or a key the system refuses.
bool OpenKeyOfPath(int64_t root, const char* keyPath, REGSAM access, KeyGuard* key) {
    String path = NormalizeKeyPath(keyPath);
    return !path.IsEmpty() && OpenKey(RootKey(root), path.c_str(), access, key);
}

// `count` UTF-16 units in the ANSI code page; empty when nothing converts.
String AnsiFromUtf16(const WCHAR* units, int count) {
    MARK_SOURCE();
    String text;
    if (count <= 0) return text;
    int needed = WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return text;
    MARK_SOURCE();
    char* out = text.Reserve(static_cast<size_t>(needed));
    int written = WideCharToMultiByte(CP_ACP, 0, units, count, out, needed, nullptr, nullptr);
    text.SetLength(written > 0 ? static_cast<size_t>(written) : 0);
    return text;
}

// The keys open along the branch being deleted, the deepest last, each with
// its name under the one above it. The walk keeps them here instead of on
// the call stack: the registry allows 512 levels. Whatever is still open when
// the branch goes is closed, so a failure deep down leaves no handle behind.
class OpenBranch {
public:
    OpenBranch() = default;
    OpenBranch(const OpenBranch&) = delete;
    OpenBranch& operator=(const OpenBranch&) = delete;
    ~OpenBranch() {
        while (depth_ > 0) CloseDeepest();
    }

    size_t Depth() const { return depth_; }
    HKEY Deepest() const { return levels_[depth_ - 1].Key; }
    const char* DeepestName() const { return levels_[depth_ - 1].Name.c_str(); }
    // What the deepest key is deleted through: the key above it, or the root.
    HKEY AboveDeepest(HKEY root) const { return depth_ > 1 ? levels_[depth_ - 2].Key : root; }

    void Push(HKEY key, String&& name) {
        if (depth_ < levels_.Count()) {
            levels_[depth_].Key = key;
            levels_[depth_].Name = static_cast<String&&>(name);
        } else {
            levels_.Add(Level{key, static_cast<String&&>(name)});
        }
        depth_++;
    }
    void CloseDeepest() {
        depth_--;
        RegCloseKey(levels_[depth_].Key);
        levels_[depth_].Key = nullptr;
    }

private:
    struct Level {
        HKEY Key;
        String Name;
    };
    List<Level> levels_;  // slots past depth_ are kept for the next sibling
    size_t depth_ = 0;
};

// The depth-first delete of `path` (normalised, not empty) under `root`, which
// is a predefined root or, below the top, an open key handle. Each key's
// subkeys go one by one, each completely before the next, then the key
// itself; the first failure stops everything with 0.
int DeleteTree(HKEY root, String&& path) {
    MARK_SOURCE();
    KeyGuard top;
    if (!OpenKey(root, path.c_str(), TreeDeleteAccess, &top)) return 0;
    OpenBranch branch;
    branch.Push(top.Release(), static_cast<String&&>(path));
    // One name buffer for the whole walk: 512 levels of it on the stack
    // would be 2 MB.
    String nameBuffer;
    char* name = nameBuffer.Reserve(NameBufferSize);
    while (branch.Depth() > 0) {
        MARK_SOURCE();
        DWORD nameLength = NameBufferSize;
        // Always index 0: each subkey deleted moves the next one into its place.
        LONG status = RegEnumKeyExA(branch.Deepest(), 0, name, &nameLength, nullptr, nullptr,
                                    nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) {
            MARK_SOURCE();
            // Deleted through the key above while its own handle is still
            // open; the handle goes afterwards.
            if (RegDeleteKeyA(branch.AboveDeepest(root), branch.DeepestName()) != ERROR_SUCCESS) {
                return 0;
            }
            branch.CloseDeepest();
            continue;
        }
        if (status != ERROR_SUCCESS) return 0;
        // A subkey is addressed like any path, so an empty name cannot reopen
        // the key itself.
        String child = NormalizeKeyPath(name);
        if (child.IsEmpty()) return 0;
        MARK_SOURCE();
        KeyGuard subkey;
        if (!OpenKey(branch.Deepest(), child.c_str(), TreeDeleteAccess, &subkey)) return 0;
        branch.Push(subkey.Release(), static_cast<String&&>(child));
    }
    return 1;
}

}  // namespace

int KeyExists(int64_t root, const char* keyPath) {
    MARK_SOURCE();
    KeyGuard key;
    return OpenKeyOfPath(root, keyPath, KEY_READ, &key) ? 1 : 0;
}

int ValueExists(int64_t root, const char* keyPath, const char* valueName) {
    MARK_SOURCE();
    KeyGuard key;
    if (!OpenKeyOfPath(root, keyPath, KEY_READ, &key)) return 0;
    MARK_SOURCE();
    DWORD type = 0;
    LONG status = RegQueryValueExA(key.Get(), valueName, nullptr, &type, nullptr, nullptr);
    return status == ERROR_SUCCESS ? 1 : 0;
}

int CountKeyContents(int64_t root, const char* keyPath, uint32_t* subkeys, uint32_t* values) {
    MARK_SOURCE();
    KeyGuard key;
    if (!OpenKeyOfPath(root, keyPath, KEY_READ, &key)) return 0;
    MARK_SOURCE();
    DWORD keyCount = 0;
    DWORD valueCount = 0;
    if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &keyCount, nullptr, nullptr,
                         &valueCount, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    *subkeys = keyCount;
    *values = valueCount;
    return 1;
}

String ReadValue(int64_t root, const char* keyPath, const char* valueName) {
    MARK_SOURCE();
    KeyGuard key;
    if (!OpenKeyOfPath(root, keyPath, KEY_READ, &key)) return String();
    String text;
    BYTE* buffer = reinterpret_cast<BYTE*>(text.Reserve(TextBufferSize));
    MARK_SOURCE();
    DWORD type = 0;
    DWORD size = DataLimit;
    // Longer data fail here with ERROR_MORE_DATA and read as empty.
    if (RegQueryValueExA(key.Get(), valueName, nullptr, &type, buffer, &size) != ERROR_SUCCESS) {
        return String();
    }
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            MARK_SOURCE();
            if (RegQueryValueExA(key.Get(), valueName, nullptr, nullptr, buffer, &size) !=
                ERROR_SUCCESS) {
                return String();
            }
            buffer[size] = '\0';
            text.SetLength(strlen(text.c_str()));
            if (type == REG_EXPAND_SZ) return ExpandEnvironmentText(text.c_str());
            return text;
        }
        case REG_DWORD: {
            MARK_SOURCE();
            DWORD data = 0;
            DWORD dataSize = sizeof(data);
            if (RegQueryValueExA(key.Get(), valueName, nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(&data), &dataSize) != ERROR_SUCCESS) {
                return String("0");
            }
            return DwordValueText(data);
        }
        case REG_BINARY: {
            MARK_SOURCE();
            // Zero-filled, so text that fills the data exactly still ends.
            BYTE* block = static_cast<BYTE*>(MemAlloc(BaseHeap, BinaryBufferSize));
            DWORD blockSize = BinaryBufferSize;
            String converted;
            if (RegQueryValueExA(key.Get(), valueName, nullptr, nullptr, block, &blockSize) ==
                ERROR_SUCCESS) {
                size_t units = Utf16TextUnits(block, blockSize);
                converted =
                    AnsiFromUtf16(reinterpret_cast<const WCHAR*>(block), static_cast<int>(units));
            }
            MemFree(BaseHeap, block);
            return converted;
        }
        default:
            return String();
    }
}

int DeleteValue(int64_t root, const char* keyPath, const char* valueName) {
    MARK_SOURCE();
    KeyGuard key;
    if (!OpenKeyOfPath(root, keyPath, KEY_ALL_ACCESS, &key)) return 0;
    MARK_SOURCE();
    return RegDeleteValueA(key.Get(), valueName) == ERROR_SUCCESS ? 1 : 0;
}

int DeleteKey(int64_t root, const char* keyPath) {
    MARK_SOURCE();
    // Every delete by path passes here or below, whoever asks (the engine,
    // an association's program key, an entry name of "\", the IPC server),
    // so no caller can take the system's or other products' keys.
    if (IsSharedRegistryKey(keyPath)) return 0;
    MARK_SOURCE();
    String parent;
    String child;
    if (!SplitKeyPath(keyPath, &parent, &child)) return 0;
    KeyGuard key;
    if (!OpenKey(RootKey(root), parent.c_str(), DELETE, &key)) return 0;
    MARK_SOURCE();
    // On the NT family this refuses a key that still has subkeys.
    return RegDeleteKeyA(key.Get(), child.c_str()) == ERROR_SUCCESS ? 1 : 0;
}

int DeleteKeyWithSubkeys(int64_t root, const char* keyPath) {
    MARK_SOURCE();
    // Shared keys are refused as in DeleteKey. Only the key asked for is
    // checked: the names met in the walk below it are the product's own
    // subkeys, whatever they are called.
    if (IsSharedRegistryKey(keyPath)) return 0;
    MARK_SOURCE();
    String path = NormalizeKeyPath(keyPath);
    if (path.IsEmpty()) return 0;
    return DeleteTree(RootKey(root), static_cast<String&&>(path));
}

void NotifyAssociationsChanged() {
    MARK_SOURCE();
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

String ExpandEnvironmentText(const char* text) {
    MARK_SOURCE();
    if (!text) return String();
    char buffer[ExpansionBufferSize];
    DWORD length = ExpandEnvironmentStringsA(text, buffer, sizeof(buffer));
    // A longer expansion only reports the size it needs and leaves the buffer
    // incomplete: the text then stays as it was.
    if (length == 0 || length > sizeof(buffer)) return String(text);
    buffer[sizeof(buffer) - 1] = '\0';
    return String(buffer);
}
