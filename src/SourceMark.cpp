#include "SourceMark.h"

// The mark before any other, of this line.
uint16_t CurrentSourceMark = SourceFileIndex(KW_SOURCE_FILE) << SourceMarkLineBits | __LINE__;
const char* CurrentSourceFile = "";

namespace {

// The names of SourceFiles as the exe holds them: for each, a byte with the
// number of leading characters it shares with the name before (at most 31:
// a byte below the blank, which no name contains, so it also ends the name
// before), then the characters that follow. The names are in order, so that
// "Uninstaller." is stored once for its twenty files: about half the bytes
// of the names in full, and no table of pointers.
constexpr size_t SharedLength(const char* before, const char* name) {
    size_t n = 0;
    while (n < 31 && before[n] && before[n] == name[n]) n++;
    return n;
}

constexpr size_t PackedSize() {
    size_t size = 0;
    for (unsigned f = 0; f < SourceFileCount; f++) {
        const char* name = SourceFiles[f];
        size_t n = SharedLength(f ? SourceFiles[f - 1] : "", name);
        size++;
        while (name[n++]) size++;
    }
    return size;
}

struct PackedNames {
    char Bytes[PackedSize()];
};

constexpr PackedNames PackSourceFileNames() {
    PackedNames packed = {};
    size_t at = 0;
    for (unsigned f = 0; f < SourceFileCount; f++) {
        const char* name = SourceFiles[f];
        size_t n = SharedLength(f ? SourceFiles[f - 1] : "", name);
        packed.Bytes[at++] = static_cast<char>(n);
        while (name[n]) packed.Bytes[at++] = name[n++];
    }
    return packed;
}

constexpr PackedNames SourceFileNames = PackSourceFileNames();

}  // namespace

void SourceFileName(unsigned index, char* out, size_t capacity) {
    if (capacity == 0) return;
    size_t length = 0;
    if (index < SourceFileCount) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(SourceFileNames.Bytes);
        const unsigned char* end = p + sizeof(SourceFileNames.Bytes);
        // Each name is rebuilt over the one before, up to the one asked for;
        // what exceeds `capacity` is counted but not written.
        for (unsigned f = 0; f <= index; f++) {
            length = *p++;
            for (; p < end && *p >= ' '; p++, length++) {
                if (length + 1 < capacity) out[length] = static_cast<char>(*p);
            }
        }
    }
    out[length < capacity ? length : capacity - 1] = '\0';
}
