// The fault report's wording; no system calls and no heap.
#include "OnErrorUninstaller.h"

#include <string.h>

namespace {

// The codes that the report describes, by their low byte, and below their
// texts in the same order. The low bytes differ, and the full code follows
// from each: the three warnings (0x80000002 to 0x80000004) are the bytes
// below 0x05, every other code is an error, 0xC00000xx.
const unsigned char DescribedCodes[] = {
    0x05,  // 0xC0000005: Invalid memory access
    0x8C,  // 0xC000008C: Array bounds exceeded
    0x03,  // 0x80000003: Debugger breakpoint reached
    0x02,  // 0x80000002: Misaligned data access
    0x8D,  // 0xC000008D: Denormal floating-point operand
    0x8E,  // 0xC000008E: Division by zero (floating-point)
    0x8F,  // 0xC000008F: Inexact floating-point result
    0x90,  // 0xC0000090: Invalid floating-point operation
    0x91,  // 0xC0000091: Floating-point overflow (exponent to great)
    0x92,  // 0xC0000092: Floating-point stack overflow or underflow
    0x93,  // 0xC0000093: Floating-point underflow (exponent too small)
    0x1D,  // 0xC000001D: Illegal instruction
    0x06,  // 0xC0000006: Memory page error
    0x94,  // 0xC0000094: Division by zero
    0x95,  // 0xC0000095: Integer overflow
    0x26,  // 0xC0000026: Exception handler returned unknown value
    0x25,  // 0xC0000025: Exception handler tried to continue after non-continuable exception
    0x96,  // 0xC0000096: Privileged instruction
    0x04,  // 0x80000004: Single step trap
    0xFD,  // 0xC00000FD: Stack overflow
};

// The text of each of DescribedCodes, each ended by a NUL.
const char Descriptions[] =
    "Invalid memory access\0"
    "Array bounds exceeded\0"
    "Debugger breakpoint reached\0"
    "Misaligned data access\0"
    "Denormal floating-point operand\0"
    "Division by zero (floating-point)\0"
    "Inexact floating-point result\0"
    "Invalid floating-point operation\0"
    "Floating-point overflow (exponent to great)\0"
    "Floating-point stack overflow or underflow\0"
    "Floating-point underflow (exponent too small)\0"
    "Illegal instruction\0"
    "Memory page error\0"
    "Division by zero \0"
    "Integer overflow\0"
    "Exception handler returned unknown value\0"
    "Exception handler tried to continue after non-continuable exception\0"
    "Privileged instruction\0"
    "Single step trap\0"
    "Stack overflow\0";

// A bounded writer: appends while room is left, always terminated.
struct Writer {
    char* Out;
    size_t Capacity;
    size_t Length;
    void Put(const char* text) {
        while (*text && Length + 1 < Capacity) Out[Length++] = *text++;
        Out[Length] = '\0';
    }
    // Every number of the reports is an int: 32-bit arithmetic, so that the
    // 32-bit exe needs no 64-bit division routine.
    void PutNumber(int value, int minDigits) {
        // Written from the last digit backwards: no second pass to reverse.
        // Room for a sign and ten digits; the reports ask for four at most.
        char text[16];
        char* p = text + sizeof(text) - 1;
        *p = '\0';
        unsigned magnitude =
            value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (--minDigits > 0 || magnitude);
        if (value < 0) *--p = '-';
        Put(p);
    }
    // Three numbers joined by `separator`, the first with `firstDigits`
    // digits at least, the others with two.
    void PutTriple(int a, int b, int c, int firstDigits, const char* separator) {
        PutNumber(a, firstDigits);
        Put(separator);
        PutNumber(b, 2);
        Put(separator);
        PutNumber(c, 2);
    }
};

}  // namespace

void SourceNameFromFile(const char* file, char* out, size_t capacity) {
    if (capacity == 0) return;
    const char* base = file ? file : "";
    const char* end = nullptr;
    for (const char* p = base; *p; p++) {
        if (*p == '/' || *p == '\\') {
            base = p + 1;
            end = nullptr;
        }
        if (*p == '.') end = p;
    }
    size_t n = 0;
    while (base + n != end && base[n] && n + 1 < capacity) {
        out[n] = base[n];
        n++;
    }
    out[n] = '\0';
}

int CurrentSourceName(char* out, size_t capacity) {
    unsigned file = CurrentSourceMark >> SourceMarkLineBits;
    if (file)
        SourceFileName(file, out, capacity);
    else
        SourceNameFromFile(CurrentSourceFile, out, capacity);
    return static_cast<int>(CurrentSourceMark & ((1u << SourceMarkLineBits) - 1));
}

const char* DescribeExceptionCode(uint32_t code) {
    const char* text = Descriptions;
    for (unsigned char low : DescribedCodes) {
        if (code == ((low < 0x05 ? 0x80000000u : 0xC0000000u) | low)) return text;
        text += strlen(text) + 1;
    }
    return "Unknown error code";
}

void FormatErrorReport(char* out, size_t capacity, const ReportTime& time, uint32_t code,
                       const char* module, int line) {
    if (capacity == 0) return;
    Writer w = {out, capacity, 0};
    out[0] = '\0';
    w.Put("We are sorry, but the uninstaller has stopped working due to an error:\r\n\r\n");
    w.Put("Error detected on: ");
    w.PutTriple(time.Year, time.Month, time.Day, 4, "/");  // %yyyy/%mm/%dd
    w.Put(" at ");
    w.PutTriple(time.Hour, time.Minute, time.Second, 2, ":");  // %hh:%ii:%ss
    w.Put("\r\nError description: ");
    w.Put(DescribeExceptionCode(code));
    w.Put("\r\nModule name: ");
    w.Put(module ? module : "");
    w.Put("\r\nError line: ");
    w.PutNumber(line, 1);
    w.Put("\r\n\r\n");
    w.Put(
        "Please report the circumstances of this error to the vendor of the program you are "
        "trying to uninstall.");
}

void FormatHeapReport(char* out, size_t capacity, int heap, const char* module, int line) {
    // The heaps' names in the order of HeapKind, each ended by a NUL, and
    // where each begins: three bytes instead of three pointers.
    static const char Heaps[] = "StringHeap\0MemoryBase heap\0AllocateMemory heap";
    static const unsigned char At[3] = {0, 11, 27};
    if (capacity == 0) return;
    Writer w = {out, capacity, 0};
    out[0] = '\0';
    if (heap >= 0 && heap < 3) {
        w.Put(Heaps + At[heap]);
        w.Put(" corrupted: ");
    }
    w.Put(module ? module : "");
    w.Put(" : ");
    w.PutNumber(line, 1);
}
