/*
 * Reads a PE file's layout to find where its image ends, and classifies the bytes after that end
 * as nothing, a run-mode trailer or other data. EndOfImage walks the headers, the section table
 * and any COFF symbol table. InspectTrailer first looks up the certificate table, then takes
 * EndOfImage's result as the image end. A signed file whose table ends the file has its trailer
 * searched just before that table. TrailerPadding gives both the expected trailer position for
 * inspection and the zero bytes a writer puts before the trailer.
 */
#include "Kwu.Stamp.h"

#include "Uninstaller.Data.h"
#include "Uninstaller.Trailer.h"

namespace {

// Little-endian reads. The top byte is widened before its shift, so that a set bit 31 does not
// overflow a signed int.
uint32_t Read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Compares against what remains after `offset`, so `offset + length` is never formed and cannot
// wrap.
bool Fits(uint64_t offset, uint64_t length, size_t size) {
    return offset <= size && length <= size - offset;
}

}  // namespace

int64_t EndOfImage(const unsigned char* bytes, size_t size) {
    if (size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return -1;
    uint32_t pe = Read32(bytes + 0x3C);
    // Twenty-four bytes cover the four-byte signature and the twenty-byte COFF file header that
    // follows it.
    if (!Fits(pe, 24, size) || Read32(bytes + pe) != 0x00004550u) return -1;
    const unsigned char* coff = bytes + pe + 4;
    uint32_t sections = Read16(coff + 2);
    uint32_t symbols = Read32(coff + 8);
    uint32_t symbolCount = Read32(coff + 12);
    uint32_t optionalSize = Read16(coff + 16);
    uint64_t optional = static_cast<uint64_t>(pe) + 24;
    // At least 64 bytes are required so that SizeOfHeaders, read at offset 60 below, lies within
    // the optional header.
    if (!Fits(optional, optionalSize, size) || optionalSize < 64) return -1;
    const unsigned char* opt = bytes + optional;
    uint32_t magic = Read16(opt);
    if (magic != 0x10B && magic != 0x20B) return -1;
    uint64_t end = Read32(opt + 60);  // SizeOfHeaders
    uint64_t table = optional + optionalSize;
    if (!Fits(table, static_cast<uint64_t>(sections) * 40, size)) return -1;
    for (uint32_t i = 0; i < sections; i++) {
        const unsigned char* s = bytes + table + 40u * i;
        // Each 40-byte section header holds SizeOfRawData at 16 and PointerToRawData at 20.
        // Sections with no raw data occupy no file bytes and are skipped.
        uint64_t raw = Read32(s + 16), at = Read32(s + 20);
        if (raw == 0) continue;
        if (at + raw > end) end = at + raw;
    }
    // A linker's symbol table with its string table, in a file not stripped.
    if (symbols && symbolCount) {
        // Symbols are 18 bytes each. The string table follows them and starts with its own
        // four-byte length, which includes those four bytes.
        uint64_t strings = symbols + static_cast<uint64_t>(symbolCount) * 18;
        if (!Fits(strings, 4, size)) return -1;
        uint64_t stringsEnd = strings + Read32(bytes + strings);
        if (stringsEnd > end) end = stringsEnd;
    }
    // Any section or string table reaching past the file makes the whole result -1, not a clamped
    // end.
    if (end > size) return -1;
    return static_cast<int64_t>(end);
}

// Example: an image ending at 1024 gives (1024 + 4) % 8 = 4, so 8 - 4 = 4 zero bytes, and the
// trailer spans 1028 to 1032. An end of 1028 gives 0.
uint64_t TrailerPadding(uint64_t imageEnd) { return (8 - (imageEnd + 4) % 8) % 8; }

TrailerInspection InspectTrailer(const unsigned char* bytes, size_t size) {
    TrailerInspection found;
    uint32_t at = 0, length = 0;
    int table = FindCertificateTable(bytes, size, size, &at, &length);
    // An undecodable table is reported before the file is checked as a PE at all.
    if (table == CertificateTableUndecodable) {
        found.State = TrailerBadCertificates;
        return found;
    }
    int64_t image = EndOfImage(bytes, size);
    // Leaves the default state, TrailerNotAnExe.
    if (image < 0) return found;
    uint64_t end = static_cast<uint64_t>(image), dataEnd = size;
    found.Signed = table == CertificateTableFound;
    if (found.Signed && at + length == size) {
        dataEnd = at;
        found.BeforeSignature = true;
        // Over the sections' data or the symbols: no signing tool appended
        // it. The uninstaller checks only the headers, and would read the
        // trailer from within the image; the tool does not stamp such a file.
        if (end > dataEnd) {
            found.State = TrailerBadCertificates;
            return found;
        }
    } else if (found.Signed && at + length > end) {
        end = at + length;
    }
    found.ImageEnd = end;
    uint64_t rest = dataEnd - end, padding = TrailerPadding(end);
    bool zeroPadding = true;
    // Bounded by `rest` so that a short tail is never read past the data.
    for (uint64_t i = 0; i < padding && i < rest; i++) zeroPadding = zeroPadding && !bytes[end + i];
    if (rest == 0) {
        found.State = TrailerNone;
    } else if (rest == 4 || (rest == padding + 4 && zeroPadding)) {
        // Four bytes alone: stamped before the trailer was aligned.
        found.State = TrailerPresent;
        found.Value = RunModeTrailerFromBytes(bytes + dataEnd - 4);  // as the uninstaller reads it
    } else {
        found.State = TrailerForeign;
    }
    return found;
}
