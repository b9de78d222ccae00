// The reading of a security descriptor for the rights of non-administrators:
// a walk over its bytes, so that it is tested natively and fails closed on
// anything it does not know.
#include "SecurityFunctions.h"

namespace {

uint32_t Read16(const unsigned char* p) { return p[0] | (p[1] << 8); }

uint32_t Read32(const unsigned char* p) {
    return Read16(p) | (static_cast<uint32_t>(Read16(p + 2)) << 16);
}

// SYSTEM (S-1-5-18), Administrators (S-1-5-32-544) and the service
// accounts (S-1-5-80-...; TrustedInstaller among them), which only an
// administrator can create. Every other account, a single user's included,
// could be one without administrative rights.
bool IsTrustedSid(const unsigned char* sid, size_t size) {
    if (size < 8 || sid[0] != 1) return false;
    size_t count = sid[1];
    if (size < 8 + 4 * count) return false;
    static const unsigned char NtAuthority[6] = {0, 0, 0, 0, 0, 5};
    for (int i = 0; i < 6; i++)
        if (sid[2 + i] != NtAuthority[i]) return false;
    if (count == 0) return false;
    uint32_t first = Read32(sid + 8);
    if (count == 1 && first == 18) return true;
    if (count == 2 && first == 32 && Read32(sid + 12) == 544) return true;
    return count == 6 && first == 80;
}

const uint32_t SelfRelative = 0x8000, DaclPresent = 0x4;
const unsigned InheritOnly = 0x08;
const unsigned AccessAllowed = 0;

// The kinds of entry that deny access: ignoring them can only err towards
// "writable".
bool IsDenyingEntry(unsigned type) { return type == 1 || type == 6 || type == 10 || type == 12; }

}  // namespace

int SecurityDescriptorIsAdminOnly(const unsigned char* sd, size_t size, uint32_t rights) {
    if (!sd || size < 20 || sd[0] != 1) return 0;
    uint32_t control = Read16(sd + 2);
    if (!(control & SelfRelative) || !(control & DaclPresent)) return 0;
    // The owner may always change the access list.
    uint32_t owner = Read32(sd + 4);
    if (owner == 0 || owner >= size || !IsTrustedSid(sd + owner, size - owner)) return 0;
    uint32_t dacl = Read32(sd + 16);
    if (dacl == 0 || dacl > size - 8) return 0;  // no list: everyone has every right
    size_t end = dacl + Read16(sd + dacl + 2);
    if (end > size || end < dacl + 8) return 0;
    size_t count = Read16(sd + dacl + 4);
    size_t at = dacl + 8;
    for (size_t i = 0; i < count; i++) {
        if (at + 8 > end) return 0;
        unsigned type = sd[at], flags = sd[at + 1];
        size_t entrySize = Read16(sd + at + 2);
        if (entrySize < 8 || at + entrySize > end) return 0;
        uint32_t mask = Read32(sd + at + 4);
        bool applies = !(flags & InheritOnly) && !IsDenyingEntry(type) && (mask & rights);
        // An entry of another kind names its holder where this walk does not
        // look: it counts as granting to anyone.
        if (applies && (type != AccessAllowed || !IsTrustedSid(sd + at + 8, entrySize - 8)))
            return 0;
        at += entrySize;
    }
    return 1;
}
