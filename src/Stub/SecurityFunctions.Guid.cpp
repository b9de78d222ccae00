// The fallback GUID text, for systems without Ole32's GUID functions.
#include "../SourceMark.h"
#include "SecurityFunctions.h"

String PseudoRandomGuidString(uint32_t (*next)(void* state), void* state) {
    MARK_SOURCE();
    // Pairs per group: 4, 2, 2, 2 and 6 (8-4-4-4-12 digits). Every drawn
    // number plus 16 lies between 0x10 and 0x90, so each gives two digits.
    static const int Groups[] = {4, 2, 2, 2, 6};
    static const char Digits[] = "0123456789ABCDEF";
    String text("{");
    for (int g = 0; g < 5; g++) {
        if (g > 0) text.AppendChar('-');
        for (int i = 0; i < Groups[g]; i++) {
            uint32_t value = next(state) % 129 + 16;
            text.AppendChar(Digits[(value >> 4) & 0xF]);
            text.AppendChar(Digits[value & 0xF]);
        }
    }
    text.AppendChar('}');
    return text;
}
