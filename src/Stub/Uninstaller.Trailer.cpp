#include "Uninstaller.Trailer.h"

namespace {

uint32_t Read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const unsigned char* p) { return Read16(p) | (Read16(p + 2) << 16); }

}  // namespace

// In 32 bits, which every field is: the 32-bit exe has no 64-bit arithmetic
// to spare. No file above 2 GB is an image, so the sums below cannot wrap.
int FindCertificateTable(const unsigned char* head, size_t headLength, uint64_t fileSize,
                         uint32_t* at, uint32_t* length) {
    if (headLength < 2 || head[0] != 'M' || head[1] != 'Z') return CertificateTableNone;
    const uint32_t largest = 0x7FFFFFFFu;
    uint32_t room = headLength > largest ? largest : static_cast<uint32_t>(headLength);
    uint32_t size = fileSize > largest ? largest : static_cast<uint32_t>(fileSize);
    if (room < 0x40) return CertificateTableUndecodable;
    uint32_t pe = Read32(head + 0x3C);
    if (pe > room - 24 || Read32(head + pe) != 0x00004550u) return CertificateTableUndecodable;
    const unsigned char* coff = head + pe + 4;
    uint32_t sections = Read16(coff + 2);
    uint32_t optionalSize = Read16(coff + 16);
    // The section table itself may lie beyond `head`: only its end counts.
    uint32_t sectionTable = pe + 24 + optionalSize;
    if (sectionTable > room || optionalSize < 64) return CertificateTableUndecodable;
    uint32_t headersEnd = sectionTable + 40 * sections;
    const unsigned char* optional = coff + 20;
    uint32_t magic = Read16(optional);
    // The data directories follow the PE32 (0x10B) or PE32+ (0x20B) fields,
    // the count of them just before.
    uint32_t directories = magic == 0x10B ? 96 : 112;
    if (magic != 0x10B && magic != 0x20B) return CertificateTableUndecodable;
    const uint32_t security = 4;
    if (optionalSize < directories + (security + 1) * 8 ||
        Read32(optional + directories - 4) <= security)
        return CertificateTableNone;
    const unsigned char* entry = optional + directories + security * 8;
    // Unlike every other directory, this one holds a file offset.
    uint32_t tableAt = Read32(entry), tableLength = Read32(entry + 4);
    if (tableLength == 0) return CertificateTableNone;
    if (tableLength < 8 || tableLength > size || tableAt > size - tableLength)
        return CertificateTableUndecodable;
    // After the headers, SizeOfHeaders included: a table that overlaps them
    // was not appended by a signing tool.
    if (tableAt < headersEnd || tableAt < Read32(optional + 60)) return CertificateTableUndecodable;
    *at = tableAt;
    *length = tableLength;
    return CertificateTableFound;
}

int32_t RunModeTrailerBytesAfter(const unsigned char* head, size_t headLength, uint64_t fileSize) {
    uint32_t at = 0, length = 0;
    int table = FindCertificateTable(head, headLength, fileSize, &at, &length);
    if (table == CertificateTableUndecodable) return -1;
    // The headers end well past 4 bytes, so such a table has 4 bytes before it.
    return table == CertificateTableFound && at + length == fileSize ? static_cast<int32_t>(length)
                                                                     : 0;
}

int64_t RunModeTrailerOffset(const unsigned char* head, size_t headLength, uint64_t fileSize) {
    int32_t after = RunModeTrailerBytesAfter(head, headLength, fileSize);
    if (after < 0) return TrailerUndecodable;
    if (fileSize < 4 + static_cast<uint64_t>(after)) return TrailerTooShort;
    return static_cast<int64_t>(fileSize - 4 - after);
}
