// The fault report's wording; no system calls and no heap.
#include "OnErrorUninstaller.h"

#include <string.h>

#include "../TextRun.h"

namespace {

// The codes that the report describes, and below their texts in the same
// order.
const uint32_t DescribedCodes[] = {
    0xC0000005u,  // Invalid memory access
    0xC000008Cu,  // Array bounds exceeded
    0x80000003u,  // Debugger breakpoint reached
    0x80000002u,  // Misaligned data access
    0xC000008Du,  // Denormal floating-point operand
    0xC000008Eu,  // Division by zero (floating-point)
    0xC000008Fu,  // Inexact floating-point result
    0xC0000090u,  // Invalid floating-point operation
    0xC0000091u,  // Floating-point overflow (exponent to great)
    0xC0000092u,  // Floating-point stack overflow or underflow
    0xC0000093u,  // Floating-point underflow (exponent too small)
    0xC000001Du,  // Illegal instruction
    0xC0000006u,  // Memory page error
    0xC0000094u,  // Division by zero
    0xC0000095u,  // Integer overflow
    0xC0000026u,  // Exception handler returned unknown value
    0xC0000025u,  // Exception handler tried to continue after non-continuable exception
    0xC0000096u,  // Privileged instruction
    0x80000004u,  // Single step trap
    0xC00000FDu,  // Stack overflow
};

// The text of each of DescribedCodes, in the same order: one text fewer
// would shift every later code onto its neighbour's text.
constexpr char Descriptions[] =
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
static_assert(TextRunCount(Descriptions) == sizeof(DescribedCodes) / sizeof(DescribedCodes[0]),
              "one text per code: a \"\\0\" missing or doubled in Descriptions");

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
    for (uint32_t described : DescribedCodes) {
        if (described == code) return text;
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
    // In the order of HeapKind.
    static const char* const Labels[3] = {
        "StringHeap corrupted: ", "MemoryBase heap corrupted: ", "AllocateMemory heap corrupted: "};
    if (capacity == 0) return;
    Writer w = {out, capacity, 0};
    out[0] = '\0';
    w.Put(heap >= 0 && heap < 3 ? Labels[heap] : "");
    w.Put(module ? module : "");
    w.Put(" : ");
    w.PutNumber(line, 1);
}
