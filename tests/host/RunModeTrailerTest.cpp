// Where the run-mode trailer is read from: crafted PE headers, 32- and
// 64-bit, signed and not, and every way a certificate table can fail to
// decode, which must never lead to a read from another place.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Uninstaller.Trailer.h"

namespace {

// The headers of an image with one section of 0x200 bytes at 0x200, so
// that the image ends at 0x400; PE32 or PE32+.
struct Head {
    // Zero-filled, so any field the constructor leaves alone reads as 0; a case may pass only a
    // prefix of these bytes to the reader.
    unsigned char Bytes[TrailerHeadBytes] = {};
    // 0x98 is the PE header offset 0x80 plus the 4-byte signature and the 20-byte file header,
    // which is where the optional header starts.
    size_t Optional = 0x98;
    size_t Directories = 0;

    // Writes little-endian, low byte first; Put32 builds on it, so 0x00004550 at 0x80 lays down
    // the bytes 'P', 'E', 0, 0.
    void Put16(size_t at, unsigned v) {
        Bytes[at] = static_cast<unsigned char>(v & 0xFF);
        Bytes[at + 1] = static_cast<unsigned char>(v >> 8);
    }
    void Put32(size_t at, uint32_t v) {
        Put16(at, v & 0xFFFF);
        Put16(at + 2, v >> 16);
    }
    // e_lfanew at 0x3C points at 0x80, and the machine, section count and optional header size
    // follow in the file header; the magic 0x10B or 0x20B selects PE32 or PE32+.
    explicit Head(bool plus) {
        Bytes[0] = 'M';
        Bytes[1] = 'Z';
        Put32(0x3C, 0x80);
        Put32(0x80, 0x00004550);
        Put16(0x84, plus ? 0x8664 : 0x14C);
        Put16(0x86, 1);                 // one section
        Put16(0x94, plus ? 240 : 224);  // optional header size
        Put16(Optional, plus ? 0x20B : 0x10B);
        Put32(Optional + 60, 0x200);  // SizeOfHeaders
        // The data directories start 96 bytes into a PE32 optional header and 112 bytes into a
        // PE32+ one; their count of 16 sits in the four bytes just before them.
        Directories = Optional + (plus ? 112 : 96);
        Put32(Directories - 4, 16);  // data directories
        // The section header follows the optional header; its raw size 0x200 at +16 and raw offset
        // 0x200 at +20 make the image end at 0x400.
        size_t section = Optional + (plus ? 240 : 224);
        memcpy(&Bytes[section], ".text", 5);
        Put32(section + 16, 0x200);
        Put32(section + 20, 0x200);
    }
    // Entry 4 of the 8-byte data directories is the security directory, holding its file offset
    // and then its length; returning *this lets a case chain further edits.
    Head& Table(uint32_t at, uint32_t length) {
        Put32(Directories + 4 * 8, at);
        Put32(Directories + 4 * 8 + 4, length);
        return *this;
    }
};

// Worked cases: an unsigned file of 0x408 bytes keeps the trailer in its last four bytes, at
// 0x404. A signed file whose table at 0x408 + 0x600 ends the file at 0xA08 keeps it just before
// the table, at 0x408 - 4 = 0x404. A table ending at 0x418 inside a 0x41C file does not end the
// file, so the end is used again, giving 0x418. With 40 sections, the section table runs from
// 0x178 to 0x7B8 and covers 0x408.
TEST(RunModeTrailer, IsBeforeACertificateTableThatEndsTheFileElseAtTheEnd) {
    const int64_t Undecodable = TrailerUndecodable;
    const struct {
        const char* Name;
        bool Plus;
        uint32_t At, Length;  // the security directory
        uint64_t FileSize;
        int64_t Expected;
        void (*Alter)(Head&);
        // A nonzero value passes only that many bytes, as if the read of the file's start came up
        // short.
        size_t HeadLength;  // 0: the whole head
    } cases[] = {
        {"unsigned PE32", false, 0, 0, 0x408, 0x404, nullptr, 0},
        {"unsigned PE32+", true, 0, 0, 0x408, 0x404, nullptr, 0},
        {"signed PE32", false, 0x408, 0x600, 0xA08, 0x404, nullptr, 0},
        {"signed PE32+", true, 0x408, 0x600, 0xA08, 0x404, nullptr, 0},
        {"signed, without a trailer: the image's last bytes", false, 0x400, 0x10, 0x410, 0x3FC,
         nullptr, 0},
        {"size 0 with an offset: no table", false, 0x408, 0, 0x500, 0x4FC, nullptr, 0},
        {"a table followed by other data is read as before", false, 0x408, 0x10, 0x41C, 0x418,
         nullptr, 0},
        {"a table past the end", false, 0x408, 0x600, 0xA07, Undecodable, nullptr, 0},
        {"a table whose end wraps around", false, 0x408, 0xFFFFFFFF, 0xA08, Undecodable, nullptr,
         0},
        {"a table shorter than its own header", false, 0x408, 4, 0x40C, Undecodable, nullptr, 0},
        {"a table inside the headers", false, 0x100, 0x400, 0x500, Undecodable, nullptr, 0},
        {"a table at offset 0", false, 0, 0x500, 0x500, Undecodable, nullptr, 0},
        {"no directory slot for the table", false, 0x408, 0x10, 0x418, 0x414,
         [](Head& h) { h.Put32(h.Directories - 4, 4); }, 0},
        {"an optional header too short for the slot", false, 0x408, 0x10, 0x418, 0x414,
         [](Head& h) { h.Put16(0x94, 96 + 4 * 8); }, 0},
        {"an unknown optional header", false, 0x408, 0x10, 0x418, Undecodable,
         [](Head& h) { h.Put16(h.Optional, 0x107); }, 0},
        {"no PE signature", false, 0x408, 0x10, 0x418, Undecodable,
         [](Head& h) { h.Put32(0x80, 0x00004551); }, 0},
        {"PE header beyond what was read", false, 0x408, 0x10, 0x418, Undecodable,
         [](Head& h) { h.Put32(0x3C, TrailerHeadBytes - 8); }, 0},
        {"PE header offset beyond 4 GB arithmetic", false, 0x408, 0x10, 0x418, Undecodable,
         [](Head& h) { h.Put32(0x3C, 0xFFFFFFF0u); }, 0},
        {"a table inside the section table", false, 0x408, 0x10, 0x418, Undecodable,
         [](Head& h) { h.Put16(0x86, 40); }, 0},
        {"a section table beyond what was read", false, 0x1000, 0x10, 0x1010, 0xFFC,
         [](Head& h) { h.Put16(0x86, 60); }, 0},
        {"headers cut short", false, 0x408, 0x10, 0x418, Undecodable, nullptr, 0x100},
        {"DOS header cut short", false, 0, 0, 0x30, Undecodable, nullptr, 0x30},
        {"not an executable", false, 0x408, 0x10, 0x418, 0x414, [](Head& h) { h.Bytes[0] = 'X'; },
         0},
        {"shorter than a trailer", false, 0, 0, 3, TrailerTooShort, [](Head& h) { h.Bytes[0] = 0; },
         3},
    };
    for (const auto& c : cases) {
        Head h(c.Plus);
        h.Table(c.At, c.Length);
        // Alterations run after Table, so they can overwrite any field, the directory count and
        // the section count included.
        if (c.Alter) c.Alter(h);
        size_t length = c.HeadLength ? c.HeadLength : sizeof(h.Bytes);
        EXPECT_EQ(RunModeTrailerOffset(h.Bytes, length, c.FileSize), c.Expected) << c.Name;
    }
}

// An empty security directory gives None. A table at 0x408 + 0x20 that ends exactly at the file
// size 0x428 gives Found. One byte less of file makes it Undecodable.
TEST(RunModeTrailer, TheCertificateTableIsGivenOnlyWhenItDecodes) {
    Head h(true);
    // 7 is a marker value, so a later check can see whether the call wrote through the pointers.
    uint32_t at = 7, length = 7;
    EXPECT_EQ(FindCertificateTable(h.Bytes, sizeof(h.Bytes), 0x408, &at, &length),
              CertificateTableNone);
    h.Table(0x408, 0x20);
    EXPECT_EQ(FindCertificateTable(h.Bytes, sizeof(h.Bytes), 0x428, &at, &length),
              CertificateTableFound);
    EXPECT_EQ(at, 0x408u);
    EXPECT_EQ(length, 0x20u);
    at = length = 7;
    EXPECT_EQ(FindCertificateTable(h.Bytes, sizeof(h.Bytes), 0x427, &at, &length),
              CertificateTableUndecodable);
    EXPECT_EQ(at, 7u) << "left alone when undecodable";
    EXPECT_EQ(length, 7u);
}

}  // namespace
