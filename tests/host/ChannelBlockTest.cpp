#include <gtest/gtest.h>

#include <string.h>

#include "IPCCommunication.Block.h"

namespace {

TEST(ChannelBlockText, EndsAtTheFirstNulOrTheBlock) {
    const char bytes[6] = {'a', 'b', 'c', '\0', 'e', '\0'};
    EXPECT_EQ(BlockTextLength(bytes, 6), 3u);
    EXPECT_EQ(BlockTextLength(bytes + 3, 3), 0u);
    // No NUL inside the block: the whole block, never a byte beyond it.
    const char full[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(BlockTextLength(full, 4), 4u);
    EXPECT_EQ(BlockTextLength(full, 2), 2u);
    EXPECT_EQ(BlockTextLength(full, 0), 0u);
}

TEST(ChannelBlockText, FitsOnlyWithItsNul) {
    struct Case {
        size_t Length, Capacity;
        int Fits;
    } const cases[] = {
        {0, 1, 1},
        {0, 0, 0},
        {32767, 32768, 1},
        {32768, 32768, 0},
        {32769, 32768, 0},
        {SIZE_MAX, SIZE_MAX, 0},  // no wrap of length + 1
        {SIZE_MAX - 1, SIZE_MAX, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextFitsInBlock(c.Length, c.Capacity), c.Fits)
            << "length " << c.Length << ", capacity " << c.Capacity;
    }
}

TEST(AlignedBlock, OffsetIsAlignedAndLeavesRoomForTheSlot) {
    // Every raw start and alignment: the block is aligned, at least 4 bytes
    // in, and ends inside the raw allocation.
    const size_t size = 20;
    for (size_t alignment : {1u, 2u, 3u, 4u, 8u, 16u, 24u, 4096u}) {
        for (uintptr_t raw = 0x1000; raw < 0x1000 + 2 * alignment + 8; raw++) {
            uint32_t offset = AlignedOffset(raw, alignment);
            size_t rawSize = AlignedRawSize(size, alignment);
            EXPECT_EQ((raw + offset) % alignment, 0u)
                << "alignment " << alignment << " raw " << raw;
            EXPECT_GE(offset, 4u) << "alignment " << alignment << " raw " << raw;
            EXPECT_LE(offset + size, rawSize) << "alignment " << alignment << " raw " << raw;
        }
    }
}

TEST(AlignedBlock, FollowsTheAllocationRule) {
    struct Case {
        uintptr_t Raw;
        size_t Alignment;
        uint32_t Offset;
    } const cases[] = {
        {0x1000, 4, 4},  // already aligned: a whole alignment in, for the slot
        {0x1001, 4, 7},  // 3 is below 4: one alignment more
        {0x1002, 4, 6}, {0x1003, 4, 5}, {0x1000, 16, 16}, {0x100D, 16, 19}, {0x1008, 16, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlignedOffset(c.Raw, c.Alignment), c.Offset)
            << "raw " << c.Raw << " alignment " << c.Alignment;
    }
    EXPECT_EQ(AlignedRawSize(20, 4), 27u);
}

TEST(AlignedBlock, RefusesWhatCannotBeLaidOut) {
    EXPECT_EQ(AlignedRawSize(20, 0), 0u);
    EXPECT_EQ(AlignedRawSize(SIZE_MAX - 6, 4), 0u);
    EXPECT_EQ(AlignedRawSize(SIZE_MAX - 7, 4), SIZE_MAX);
    EXPECT_EQ(AlignedRawSize(0, UINT32_MAX - 3), static_cast<size_t>(UINT32_MAX));
    if (sizeof(size_t) > 4) {
        // An offset of alignment + 3 would not fit the 32-bit slot.
        EXPECT_EQ(AlignedRawSize(0, static_cast<size_t>(UINT32_MAX) - 2), 0u);
    }
}

TEST(MutexProbe, CountsARefusedOpenAsPresent) {
    struct Case {
        int Opened;
        uint32_t Error;
        int Present;
    } const cases[] = {
        {1, 0, 1}, {0, 5, 1},  // ERROR_ACCESS_DENIED: another account's or an elevated program's
        {0, 2, 0},             // ERROR_FILE_NOT_FOUND: no object of that name
        {0, 6, 0},             // ERROR_INVALID_HANDLE: the name belongs to another kind of object
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MutexProbeFindsMutex(c.Opened, c.Error), c.Present)
            << "opened " << c.Opened << " error " << c.Error;
    }
}

// Nobody but the creator's account, the Administrators and SYSTEM; no list
// at all without the account, never one that leaves it out.
TEST(ChannelAccessText, TheAccountAdministratorsAndSystemWithTheLabelWhereAsked) {
    EXPECT_STREQ(ChannelAccessText("S-1-5-21-1-2-3-1001", true).c_str(),
                 "D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;S-1-5-21-1-2-3-1001)S:(ML;;NWNR;;;ME)");
    EXPECT_STREQ(ChannelAccessText("S-1-5-21-1-2-3-1001", false).c_str(),
                 "D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;S-1-5-21-1-2-3-1001)");
    EXPECT_STREQ(ChannelAccessText("", true).c_str(), "");
    EXPECT_STREQ(ChannelAccessText(nullptr, false).c_str(), "");
}

}  // namespace
