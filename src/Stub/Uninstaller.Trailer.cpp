#include "Uninstaller.Trailer.h"

namespace {

uint32_t Read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const unsigned char* p) { return Read16(p) | (Read16(p + 2) << 16); }

}  // namespace

int FindCertificateTable(const unsigned char* head, size_t headLength, uint64_t fileSize,
                         uint64_t* at, uint64_t* length) {
    if (headLength < 2 || head[0] != 'M' || head[1] != 'Z') return CertificateTableNone;
    if (headLength < 0x40) return CertificateTableUndecodable;
    uint64_t pe = Read32(head + 0x3C);
    if (pe + 24 > headLength || Read32(head + pe) != 0x00004550u)
        return CertificateTableUndecodable;
    const unsigned char* coff = head + pe + 4;
    uint32_t sections = Read16(coff + 2);
    uint32_t optionalSize = Read16(coff + 16);
    uint64_t sectionTable = pe + 24 + optionalSize;
    uint64_t headersEnd = sectionTable + 40ull * sections;
    if (headersEnd > headLength || optionalSize < 64) return CertificateTableUndecodable;
    const unsigned char* optional = head + pe + 24;
    uint32_t magic = Read16(optional);
    // The data directories follow the PE32 (0x10B) or PE32+ (0x20B) fields,
    // the count of them just before.
    uint32_t directories;
    if (magic == 0x10B)
        directories = 96;
    else if (magic == 0x20B)
        directories = 112;
    else
        return CertificateTableUndecodable;
    const uint32_t security = 4;
    if (optionalSize < directories + (security + 1) * 8 ||
        Read32(optional + directories - 4) <= security)
        return CertificateTableNone;
    const unsigned char* entry = optional + directories + security * 8;
    // Unlike every other directory, this one holds a file offset.
    uint64_t tableAt = Read32(entry), tableLength = Read32(entry + 4);
    if (tableLength == 0) return CertificateTableNone;
    if (tableLength < 8 || tableAt + tableLength > fileSize) return CertificateTableUndecodable;
    uint64_t imageEnd = Read32(optional + 60);  // SizeOfHeaders
    if (headersEnd > imageEnd) imageEnd = headersEnd;
    for (uint32_t i = 0; i < sections; i++) {
        const unsigned char* s = head + sectionTable + 40 * i;
        uint64_t rawSize = Read32(s + 16);
        if (rawSize && Read32(s + 20) + rawSize > imageEnd) imageEnd = Read32(s + 20) + rawSize;
    }
    if (tableAt < imageEnd) return CertificateTableUndecodable;
    *at = tableAt;
    *length = tableLength;
    return CertificateTableFound;
}

int64_t RunModeTrailerOffset(const unsigned char* head, size_t headLength, uint64_t fileSize) {
    uint64_t at = 0, length = 0;
    int table = FindCertificateTable(head, headLength, fileSize, &at, &length);
    if (table == CertificateTableUndecodable) return TrailerUndecodable;
    // The headers end well past 4 bytes, so a table has 4 bytes before it.
    if (table == CertificateTableFound && at + length == fileSize)
        return static_cast<int64_t>(at - 4);
    if (fileSize < 4) return TrailerTooShort;
    return static_cast<int64_t>(fileSize - 4);
}
