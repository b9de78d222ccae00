// The run-mode trailer of an executable as the vendor tool sees it: where
// the Windows image ends, and whether the bytes after it are a trailer.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Where the file's image ends: past the headers, every section's raw data,
// the certificate table and a COFF symbol table with its strings. -1 when
// the bytes are not a PE file or a structure points past them.
int64_t EndOfImage(const unsigned char* bytes, size_t size);

enum TrailerState {
    TrailerNone,      // the file ends where its image ends
    TrailerPresent,   // exactly four bytes follow the image
    TrailerForeign,   // other data follows the image: not a trailer this tool wrote
    TrailerNotAnExe,  // not a PE file
};

// The state of the file's trailer; `value` gets a present trailer's value
// (little-endian).
TrailerState InspectTrailer(const unsigned char* bytes, size_t size, int32_t* value);
