#include "SourceMark.h"

// The mark before any other, of this line.
uint32_t CurrentSourceMark = SourceFileIndex(KW_SOURCE_FILE) << SourceMarkLineBits | __LINE__;
const char* CurrentSourceFile = "";

void SourceFileName(unsigned index, char* out, size_t capacity) {
    if (capacity == 0) return;
    const char* name = index < SourceFileCount ? SourceFiles[index] : "";
    size_t n = 0;
    while (name[n] && n + 1 < capacity) {
        out[n] = name[n];
        n++;
    }
    out[n] = '\0';
}
