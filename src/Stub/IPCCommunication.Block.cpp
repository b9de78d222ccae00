// No system calls: tested natively.
#include "IPCCommunication.Block.h"

#include <string.h>

namespace {

const uint32_t ErrorAccessDenied = 5;  // ERROR_ACCESS_DENIED, without windows.h

}  // namespace

size_t BlockTextLength(const char* bytes, size_t capacity) {
    const void* nul = memchr(bytes, 0, capacity);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : capacity;
}

int TextFitsInBlock(size_t length, size_t capacity) { return length < capacity ? 1 : 0; }

size_t AlignedRawSize(size_t size, size_t alignment) {
    // The offset never exceeds alignment + 3, which must fit the 32-bit slot.
    if (alignment == 0 || alignment > UINT32_MAX - 3) return 0;
    if (size > SIZE_MAX - alignment - 3) return 0;
    return size + alignment + 3;
}

uint32_t AlignedOffset(uintptr_t raw, size_t alignment) {
    size_t offset = alignment - raw % alignment;
    // Once is enough for alignments of 4 and more; smaller ones need the
    // loop, or the slot before the block would start before the raw one.
    while (offset < 4) offset += alignment;
    return static_cast<uint32_t>(offset);
}

int MutexProbeFindsMutex(int opened, uint32_t lastError) {
    return opened || lastError == ErrorAccessDenied ? 1 : 0;
}

String ChannelAccessText(const char* userSid, bool label) {
    if (!userSid || !*userSid) return String();
    String text("D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;");
    text.Append(userSid);
    text.AppendChar(')');
    if (label) text.Append("S:(ML;;NWNR;;;ME)");
    return text;
}
