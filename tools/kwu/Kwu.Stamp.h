// The run-mode trailer of an executable as the vendor tool sees it: where
// the Windows image ends, and whether the bytes after it are a trailer.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Where the file's image ends: past the headers, every section's raw data
// and a COFF symbol table with its strings (not the certificate table,
// which InspectTrailer places). -1 when the bytes are not a PE file or a
// structure points past them.
int64_t EndOfImage(const unsigned char* bytes, size_t size);

// The zero bytes written between an image ending at `imageEnd` and its
// trailer, so that the trailer ends on a multiple of 8: a signing tool then
// appends its certificate table right after it, with no padding of its own.
uint64_t TrailerPadding(uint64_t imageEnd);

enum TrailerState {
    TrailerNone,             // the image (or its signed part) ends where the file ends
    TrailerPresent,          // a trailer follows the image, with its padding
    TrailerForeign,          // other data follows the image: not a trailer this tool wrote
    TrailerNotAnExe,         // not a PE file
    TrailerBadCertificates,  // claims a certificate table that does not decode
};

struct TrailerInspection {
    TrailerState State = TrailerNotAnExe;
    int32_t Value = 0;             // a present trailer's value, as the uninstaller reads it
    bool Signed = false;           // the file carries a certificate table
    bool BeforeSignature = false;  // ... that ends the file: the trailer lies before it
    uint64_t ImageEnd = 0;         // where a trailer is written: the end of the image
};

// The state of the file's trailer. A signed file's trailer is the one just
// before a certificate table that ends the file; a table elsewhere counts as
// part of the image, and what follows it is looked at as in an unsigned file.
TrailerInspection InspectTrailer(const unsigned char* bytes, size_t size);
