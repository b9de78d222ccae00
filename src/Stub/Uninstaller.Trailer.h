// Where the run-mode trailer lies in an executable: the last four bytes, or,
// in a signed executable, the four bytes just before the certificate table
// that the signing tool appended. Pure: the uninstaller and the vendor tool
// pass the bytes they read.
#pragma once

#include <stddef.h>
#include <stdint.h>

// How many bytes from the start of the file a reader passes as the headers:
// the DOS header and the PE headers of any executable that a linker of ours
// makes lie well within them.
const size_t TrailerHeadBytes = 1024;

// Results of FindCertificateTable.
const int CertificateTableNone = 0;   // no table: the headers claim none
const int CertificateTableFound = 1;  // `at` and `length` set
const int CertificateTableUndecodable = -1;

// The certificate table (security directory) of an executable of `fileSize`
// bytes whose first `headLength` bytes are `head`. A file that does not
// start with "MZ" claims none. Undecodable, so that nobody reads a trailer
// from a place the file does not truly give: headers up to the section table
// cut short or beyond `head`, no PE signature, an unknown optional header, a table shorter than
// its own 8-byte header, running past the end of the file, or starting
// within the headers. `at` and `length` are set only when found.
int FindCertificateTable(const unsigned char* head, size_t headLength, uint64_t fileSize,
                         uint32_t* at, uint32_t* length);

// How many bytes of the file follow the trailer: the length of a
// certificate table that ends the file, otherwise 0 (also when a table lies
// elsewhere: whatever follows it is read as it always was); -1 when the
// file claims a certificate table that does not decode.
int32_t RunModeTrailerBytesAfter(const unsigned char* head, size_t headLength, uint64_t fileSize);

// Results of RunModeTrailerOffset other than an offset.
const int64_t TrailerTooShort = -1;     // fewer than 4 bytes: no trailer
const int64_t TrailerUndecodable = -2;  // a certificate table that does not decode

// The file offset of the trailer's first byte: 4 before a certificate table
// that ends the file, otherwise 4 before the end.
int64_t RunModeTrailerOffset(const unsigned char* head, size_t headLength, uint64_t fileSize);
