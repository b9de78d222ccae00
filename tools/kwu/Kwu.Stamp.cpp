#include "Kwu.Stamp.h"

#include "Uninstaller.Data.h"

namespace {

uint32_t Read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool Fits(uint64_t offset, uint64_t length, size_t size) {
    return offset <= size && length <= size - offset;
}

}  // namespace

int64_t EndOfImage(const unsigned char* bytes, size_t size) {
    if (size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return -1;
    uint32_t pe = Read32(bytes + 0x3C);
    if (!Fits(pe, 24, size) || Read32(bytes + pe) != 0x00004550u) return -1;
    const unsigned char* coff = bytes + pe + 4;
    uint32_t sections = Read16(coff + 2);
    uint32_t symbols = Read32(coff + 8);
    uint32_t symbolCount = Read32(coff + 12);
    uint32_t optionalSize = Read16(coff + 16);
    uint64_t optional = static_cast<uint64_t>(pe) + 24;
    if (!Fits(optional, optionalSize, size) || optionalSize < 64) return -1;
    const unsigned char* opt = bytes + optional;
    uint32_t magic = Read16(opt);
    if (magic != 0x10B && magic != 0x20B) return -1;
    uint64_t end = Read32(opt + 60);  // SizeOfHeaders
    uint64_t table = optional + optionalSize;
    if (!Fits(table, static_cast<uint64_t>(sections) * 40, size)) return -1;
    for (uint32_t i = 0; i < sections; i++) {
        const unsigned char* s = bytes + table + 40u * i;
        uint64_t raw = Read32(s + 16), at = Read32(s + 20);
        if (raw == 0) continue;
        if (at + raw > end) end = at + raw;
    }
    // The certificate table lies after the sections, addressed by file offset.
    uint32_t directories = magic == 0x10B ? 96 : 112;
    if (optionalSize >= directories + 5 * 8) {
        const unsigned char* certificate = opt + directories + 4 * 8;
        uint64_t at = Read32(certificate), length = Read32(certificate + 4);
        if (length && at + length > end) end = at + length;
    }
    // A linker's symbol table with its string table, in a file not stripped.
    if (symbols && symbolCount) {
        uint64_t strings = symbols + static_cast<uint64_t>(symbolCount) * 18;
        if (!Fits(strings, 4, size)) return -1;
        uint64_t stringsEnd = strings + Read32(bytes + strings);
        if (stringsEnd > end) end = stringsEnd;
    }
    if (end > size) return -1;
    return static_cast<int64_t>(end);
}

TrailerState InspectTrailer(const unsigned char* bytes, size_t size, int32_t* value) {
    int64_t end = EndOfImage(bytes, size);
    if (end < 0) return TrailerNotAnExe;
    uint64_t rest = size - static_cast<uint64_t>(end);
    if (rest == 0) return TrailerNone;
    if (rest != 4) return TrailerForeign;
    *value = RunModeTrailerFromBytes(bytes + end);  // read as the uninstaller reads it
    return TrailerPresent;
}
