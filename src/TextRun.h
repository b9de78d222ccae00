// Tables of texts written as one string literal: the entries one after the
// other, each ended by "\0", the literal's own NUL after the last
// ("Path\0" "TEMP\0"). Such a table costs no pointer per entry, but a
// forgotten "\0" silently joins two entries into one that matches neither,
// so every table checks its count beside it at compile time:
//     static_assert(TextRunCount(Names) == 35, "a \"\\0\" is missing or doubled");
// No system calls and no heap.
#pragma once

#include <stddef.h>
#include <string.h>

// A run of texts with its extent, so that a walk never depends on an empty
// entry to find the end.
struct TextRun {
    const char* Texts;
    size_t Size;  // sizeof the literal: the entries and the literal's own NUL
};

template <size_t Size>
constexpr TextRun TextRunOf(const char (&texts)[Size]) {
    return TextRun{texts, Size};
}

// The number of entries of the literal; 0 when it is no well-formed run: an
// empty entry (a doubled "\0") or a last entry without a "\0" of its own.
// Made for static_assert.
template <size_t Size>
constexpr size_t TextRunCount(const char (&texts)[Size]) {
    size_t count = 0;
    size_t i = 0;
    while (i + 1 < Size) {
        if (texts[i] == '\0') return 0;
        while (i + 1 < Size && texts[i] != '\0') i++;
        if (i + 1 == Size) return 0;
        i++;
        count++;
    }
    return count;
}

// Calls visit(entry) for each non-empty entry in order and returns true at
// the first call that does; false when none does. The walk ends at the
// literal's end, not at an empty entry, so a stray "\0" in a table skips
// nothing and a last entry without its "\0" is still read (up to the
// literal's own NUL) and never overrun.
template <typename Visit>
bool AnyText(TextRun run, Visit visit) {
    if (run.Size == 0) return false;
    const char* end = run.Texts + run.Size - 1;
    for (const char* entry = run.Texts; entry < end; entry += strlen(entry) + 1) {
        if (*entry && visit(entry)) return true;
    }
    return false;
}
