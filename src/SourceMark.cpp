#include "SourceMark.h"

// The mark before any other, of this line.
uint32_t CurrentSourceMark = SourceFileIndex(KW_SOURCE_FILE) << SourceMarkLineBits | __LINE__;
const char* CurrentSourceFile = "";

namespace {

// The names of SourceFiles one after the other, each ended by "\0", made at
// compile time: the report reads them without a pointer per name.
constexpr size_t PackedNamesSize() {
    size_t size = 0;
    for (unsigned f = 0; f < SourceFileCount; f++) {
        for (const char* name = SourceFiles[f]; *name; name++) size++;
        size++;
    }
    return size;
}

struct PackedNames {
    char Bytes[PackedNamesSize()];
};

constexpr PackedNames PackNames() {
    PackedNames packed = {};
    size_t at = 0;
    for (unsigned f = 0; f < SourceFileCount; f++) {
        for (const char* name = SourceFiles[f]; *name; name++) packed.Bytes[at++] = *name;
        packed.Bytes[at++] = '\0';
    }
    return packed;
}

constexpr PackedNames Names = PackNames();

}  // namespace

void SourceFileName(unsigned index, char* out, size_t capacity) {
    if (capacity == 0) return;
    const char* name = "";
    if (index < SourceFileCount) {
        name = Names.Bytes;
        for (unsigned f = 0; f < index; f++) {
            while (*name) name++;
            name++;
        }
    }
    size_t n = 0;
    while (name[n] && n + 1 < capacity) {
        out[n] = name[n];
        n++;
    }
    out[n] = '\0';
}
