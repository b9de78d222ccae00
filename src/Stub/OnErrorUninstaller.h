// The trap for unexpected faults, the source location it reports, and the
// check of the private heaps at the end of a run.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../SourceMark.h"

// Copies the name that the reports give for `file`, its base name without
// the extension ("Uninstaller.Run" for "src/Stub/Uninstaller.Run.cpp"), into
// `out`, truncated to `capacity` - 1 bytes; `out` is always terminated.
void SourceNameFromFile(const char* file, char* out, size_t capacity);

// Copies the name of the last source mark's file into `out`, like
// SourceNameFromFile, and returns the mark's line. The name begins with the
// file's module.
int CurrentSourceName(char* out, size_t capacity);

// Local time of a fault, as the report shows it.
struct ReportTime {
    int Year, Month, Day, Hour, Minute, Second;
};

// The description of a system exception code; "Unknown error code" for codes
// outside the table. Never null.
const char* DescribeExceptionCode(uint32_t code);

// Writes the fault report into `out` (at most `capacity` - 1 bytes, always
// terminated). Uses no heap, so it works when a heap is the fault.
void FormatErrorReport(char* out, size_t capacity, const ReportTime& time, uint32_t code,
                       const char* module, int line);

// Writes the heap check's message for a damaged heap (its label, the
// module, " : " and the line) into `out`, like FormatErrorReport. `heap` is
// a HeapKind.
void FormatHeapReport(char* out, size_t capacity, int heap, const char* module, int line);

// Makes the fault report the handler of every unhandled fault of the process.
void InstallErrorTrap();

// Validates the three heaps; shows one message box, titled with the file name
// of the executable, for every heap that is damaged. Returns nothing.
void CheckHeaps(const char* module, int line);
