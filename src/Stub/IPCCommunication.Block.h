// The rules of the shared-memory channel that need no system call: where a
// text ends in a block, whether a text fits, the layout of an aligned block
// and what a failed mutex probe means.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../Text.h"

// The length of the text at the start of `bytes`: up to its first NUL, or
// `capacity` when the block holds none (a reader never goes past the block).
size_t BlockTextLength(const char* bytes, size_t capacity);

// 1 when a text of `length` bytes and its NUL fit in a block of `capacity`
// bytes, else 0.
int TextFitsInBlock(size_t length, size_t capacity);

// The raw allocation behind a block of `size` bytes aligned to `alignment`:
// size + alignment + 3 bytes. 0 for an alignment of 0, for one whose offset
// would not fit in 32 bits, and for a size that would wrap.
size_t AlignedRawSize(size_t size, size_t alignment);

// From the raw start at `raw` to the aligned block: alignment - raw %
// alignment, raised by alignment while it is below 4, so that the 32-bit
// slot before the block lies inside the allocation. Between 4 and
// alignment + 3; `alignment` must be one that AlignedRawSize accepts.
uint32_t AlignedOffset(uintptr_t raw, size_t alignment);

// The decision of a mutex probe from the open's outcome: an opened handle,
// or a refusal for want of access (the mutex exists, but belongs to another
// account or to an elevated program), both mean the mutex exists.
int MutexProbeFindsMutex(int opened, uint32_t lastError);

// The security descriptor of a channel's block or mutex in SDDL: full
// access for SYSTEM, the Administrators and the account `userSid` (the
// creator's, as "S-1-5-..."), nobody else, nothing inherited; with `label`
// also a medium mandatory label that refuses lower-integrity processes
// reading and writing. The empty text for an empty SID: no list without the
// user.
String ChannelAccessText(const char* userSid, bool label);
