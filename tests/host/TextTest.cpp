/*
 * Tests the text and memory helpers. TextToInteger and TextToInteger32 read decimal, $ hex and %
 * binary numbers and wrap around on overflow. The String buffer is checked for growth, copying,
 * moving, embedded NULs, and decimal output compared against snprintf. MemArraySize and the
 * allocators must end the process with an out of memory message instead of wrapping, and
 * RoundHalfToEven rounds with ties to even and clamps to int.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <cmath>

#include <vector>

#include "Text.h"

namespace {

struct IntegerCase {
    const char* Text;
    int64_t Expected;
};

// Reading stops at the first character that is not a digit of the chosen base: "$fG" gives 0xF =
// 15 and "%102" gives binary 10 = 2. A sign goes before the prefix, so "-$10" is -16, and sixteen
// hex F's fill all 64 bits, giving -1.
TEST(TextToInteger, ReadsEveryNotation) {
    const IntegerCase cases[] = {
        {"", 0},
        {"x", 0},
        {"0", 0},
        {"42", 42},
        {"  \t 42", 42},
        {"+7", 7},
        {"-7", -7},
        {"2x", 2},
        {"12 34", 12},
        {"$2", 2},
        {"$ff", 255},
        {"$FF", 255},
        {"$fG", 15},
        {"-$10", -16},
        {"%101", 5},
        {"%102", 2},
        {"%", 0},
        {"$", 0},
        {"-", 0},
        {" - 5", 0},  // the sign must touch the digits
        {"\n5", 0},   // only blanks and tabs are skipped
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"$FFFFFFFFFFFFFFFF", -1},
        {"$7FFFFFFF80000000", 0x7FFFFFFF80000000LL},
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(TextToInteger(c.Text), c.Expected) << "text: \"" << c.Text << "\"";
    }
}

TEST(TextToInteger, WrapsPast64BitsWithoutUndefinedBehaviour) {
    // 2^64 + 5 wraps to 5; forty nines wrap to a defined value.
    EXPECT_EQ(TextToInteger("18446744073709551621"), 5);
    // 2^63 is one past INT64_MAX and wraps to INT64_MIN.
    EXPECT_EQ(TextToInteger("9223372036854775808"), INT64_MIN);
    // Forty nines are only required to give the same value on both reads.
    int64_t forty = TextToInteger("9999999999999999999999999999999999999999");
    EXPECT_EQ(forty, TextToInteger("9999999999999999999999999999999999999999"));
    EXPECT_EQ(TextToInteger(nullptr), 0);
}

// $100000002 keeps its low 32 bits, which are 2; 2147483648 is 2^31 and lands on INT32_MIN.
TEST(TextToInteger, ThirtyTwoBitUsesKeepTheLowBits) {
    EXPECT_EQ(TextToInteger32("$100000002"), 2);
    EXPECT_EQ(TextToInteger32("$FFFFFFFF"), -1);
    EXPECT_EQ(TextToInteger32("-1"), -1);
    EXPECT_EQ(TextToInteger32("2147483648"), INT32_MIN);
}

TEST(String, GrowsAppendsAndCompares) {
    String s;
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_TRUE(s.IsEmpty());
    // Appends 1000 letters that cycle a to z; index 999 holds 'a' + 11 = 'l', since 999 = 38 * 26
    // + 11.
    for (int i = 0; i < 1000; i++) s.AppendChar(static_cast<char>('a' + i % 26));
    EXPECT_EQ(s.Length(), 1000u);
    EXPECT_EQ(s[999], 'a' + 999 % 26);
    EXPECT_EQ(s[5000], '\0');  // out of range reads as NUL, never past the buffer
    String copy(s);
    EXPECT_TRUE(copy.Equals(s));
    copy.Truncate(3);
    EXPECT_TRUE(copy.Equals("abc"));
    copy.Append(copy);  // appending to itself survives the regrowth
    EXPECT_TRUE(copy.Equals("abcabc"));
    String moved(static_cast<String&&>(copy));
    EXPECT_TRUE(moved.Equals("abcabc"));
    // The source of a move is left empty.
    EXPECT_TRUE(copy.IsEmpty());
    String numbers;
    numbers.AppendDecimal(0);
    numbers.AppendChar(' ');
    numbers.AppendDecimal(-1234567890123LL);
    numbers.AppendChar(' ');
    // The magnitude of INT64_MIN does not fit in int64_t, which makes it the hardest case for the
    // sign handling.
    numbers.AppendDecimal(INT64_MIN);
    EXPECT_STREQ(numbers.c_str(), "0 -1234567890123 -9223372036854775808");
}

// The decimal digits come from a division in 32-bit steps: every kind of
// 64-bit value, against the C library's formatting.
TEST(String, AppendDecimalMatchesTheCLibrary) {
    std::vector<int64_t> values = {0,
                                   9,
                                   10,
                                   -10,
                                   INT64_MAX,
                                   INT64_MIN,
                                   INT64_MIN + 1,
                                   INT32_MAX,
                                   INT32_MIN,
                                   4294967295LL,
                                   4294967296LL,
                                   42949672950LL,
                                   429496729600LL,
                                   -4294967297LL};
    // Each power of ten p up to 10^18, together with p - 1 and -p - 1, catches the edges where the
    // digit count changes; the bound INT64_MAX / 10 keeps p * 10 from overflowing.
    for (int64_t p = 1; p <= INT64_MAX / 10; p *= 10) {
        values.push_back(p - 1);
        values.push_back(p);
        values.push_back(-p - 1);
    }
    // A 64-bit linear congruential sequence from a fixed seed, so every run repeats the same
    // values; shifting by i % 64 spreads them from full 64-bit values down to 0 or 1.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 10000; i++) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        values.push_back(static_cast<int64_t>(state >> (i % 64)));
    }
    for (int64_t v : values) {
        String text;
        text.AppendDecimal(v);
        char expected[32];
        snprintf(expected, sizeof(expected), "%lld", static_cast<long long>(v));
        // ASSERT stops at the first mismatch, so one fault does not print thousands of failures.
        ASSERT_STREQ(text.c_str(), expected) << v;
    }
}

TEST(String, KeepsEmbeddedNulBytes) {
    String s("a\0b", 3);
    EXPECT_EQ(s.Length(), 3u);
    // The C string "a" has one byte, so it cannot equal the three-byte text.
    EXPECT_FALSE(s.Equals("a"));
    EXPECT_TRUE(s.Equals(String("a\0b", 3)));
}

// Sizes computed from counts never wrap into a small block: each of these
// would otherwise allocate a few bytes and be filled far past them.
TEST(SizeOverflowDeathTest, CountsPastSizeTRaiseOutOfMemory) {
    struct Case {
        size_t Count, Size, Expected;
    };
    // MemArraySize gives count * size, 0 when either factor is 0, and SIZE_MAX when the product
    // would pass SIZE_MAX; SIZE_MAX / 8 * 8 still fits and comes back exact.
    const Case cases[] = {
        {0, 8, 0},
        {3, 0, 0},
        {SIZE_MAX / 8, 8, SIZE_MAX / 8 * 8},
        {SIZE_MAX / 8 + 2, 8, SIZE_MAX},  // 2^64 + 8 on 64 bits, 2^32 + 8 on 32
        {SIZE_MAX, 2, SIZE_MAX},
        {SIZE_MAX, 1, SIZE_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MemArraySize(c.Count, c.Size), c.Expected) << c.Count << " x " << c.Size;
    }
    // Reserving that many 8-byte items would wrap to a tiny block, so the process must instead end
    // with the out of memory text.
    EXPECT_DEATH(
        {
            List<uint64_t> list;
            list.Reserve(SIZE_MAX / 8 + 2);
        },
        "out of memory");
    EXPECT_DEATH(
        {
            String text;
            text.Reserve(SIZE_MAX);
        },
        "out of memory");
    EXPECT_DEATH(
        {
            String text("abc");
            text.Reserve(SIZE_MAX / 2 + 2);  // doubling 16 would wrap to 0
        },
        "out of memory");
    // A request of SIZE_MAX bytes cannot be met and must end the process before MemFree runs.
    EXPECT_DEATH(MemFree(BaseHeap, MemAlloc(BaseHeap, SIZE_MAX)), "out of memory");
}

// Ties go to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2 and -2.5 to -2. 2.5000001 is no tie
// and goes to 3, and values past the int range clamp to INT_MAX or INT_MIN.
TEST(RoundHalfToEven, NearestWithTiesToTheEvenNeighbourAndClampedToInt) {
    const struct {
        double Value;
        int Expected;
    } cases[] = {
        {0.0, 0},          {0.4999, 0},
        {0.5, 0},          {1.5, 2},
        {2.5, 2},          {2.5000001, 3},
        {37.5, 38},        {-0.5, 0},
        {-1.5, -2},        {-2.5, -2},
        {-2.6, -3},        {2147483646.5, 2147483646},
        {3e9, 2147483647}, {-3e9, -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfToEven(c.Value), c.Expected) << c.Value;
    // NaN has no nearest integer and comes back as 0.
    EXPECT_EQ(RoundHalfToEven(std::nan("")), 0);
}

}  // namespace
