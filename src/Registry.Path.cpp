// The registry layer's rules that need no system: path normalisation, the
// parent/child split, the root handle value and the text forms of values.
#include "Registry.h"

#include "SourceMark.h"

String NormalizeKeyPath(const char* keyPath) {
    MARK_SOURCE();
    if (!keyPath) return String();
    size_t length = strlen(keyPath);
    // Only one: of two trailing backslashes, the first stays and reaches the system.
    if (length > 0 && keyPath[length - 1] == '\\') length--;
    return String(keyPath, length);
}

bool SplitKeyPath(const char* keyPath, String* parent, String* child) {
    MARK_SOURCE();
    String path = NormalizeKeyPath(keyPath);
    const char* text = path.c_str();
    const char* last = strrchr(text, '\\');
    if (!last) {
        *parent = String();
        *child = path;
        return false;
    }
    *parent = String(text, static_cast<size_t>(last - text));
    *child = String(last + 1);
    return !parent->IsEmpty() && !child->IsEmpty();
}

uintptr_t RootKeyValue(int64_t root) {
    int32_t low = static_cast<int32_t>(static_cast<uint32_t>(root));
    return static_cast<uintptr_t>(static_cast<intptr_t>(low));
}

String DwordValueText(uint32_t data) {
    String text;
    text.AppendDecimal(static_cast<int32_t>(data));
    return text;
}

size_t Utf16TextUnits(const unsigned char* data, size_t size) {
    size_t units = 0;
    for (size_t i = 0; i < size; i += 2) {
        unsigned low = data[i];
        unsigned high = i + 1 < size ? data[i + 1] : 0;
        if (low == 0 && high == 0) break;
        units++;
    }
    return units;
}
