// The channel names' GUID text where the system's GUID functions are missing.
#include <gtest/gtest.h>

#include <ctype.h>

#include <set>
#include <string>

#include "SecurityFunctions.h"

namespace {

// Steps through 0, 1, ..., 128 and then starts again, so twenty rounds cover every value the
// generator may return.
uint32_t Counter(void* state) {
    uint32_t* n = static_cast<uint32_t*>(state);
    return (*n)++ % 129;
}
// Alternates between the lowest and the highest value, 0 and 128, so both ends of the digit range
// are reached.
uint32_t Extremes(void* state) {
    uint32_t* n = static_cast<uint32_t*>(state);
    return ((*n)++ & 1) ? 128 : 0;
}

TEST(PseudoRandomGuidString, ShapeAndDigitRange) {
    for (auto next : {Counter, Extremes}) {
        uint32_t state = 0;
        std::set<std::string> pairs;
        for (int round = 0; round < 20; round++) {
            std::string text = PseudoRandomGuidString(next, &state).c_str();
            ASSERT_EQ(text.size(), 38u) << text;
            EXPECT_EQ(text[0], '{');
            EXPECT_EQ(text[37], '}');
            // A braced GUID text is 38 characters long with dashes at 9, 14, 19 and 24; every
            // other position between the braces belongs to a two-digit pair.
            for (int dash : {9, 14, 19, 24}) EXPECT_EQ(text[dash], '-') << text;
            for (size_t i = 1; i < 37; i++) {
                if (text[i] == '-') continue;
                std::string pair = text.substr(i, 2);
                // Skips the pair's second digit, which the substr already took.
                i++;
                int value = std::stoi(pair, nullptr, 16);
                EXPECT_GE(value, 0x10) << text;
                EXPECT_LE(value, 0x90) << text;
                for (char c : pair) EXPECT_TRUE(isdigit(c) || (c >= 'A' && c <= 'F')) << text;
                pairs.insert(pair);
            }
        }
        EXPECT_TRUE(pairs.count("10") && pairs.count("90")) << "both ends of the range occur";
    }
}

}  // namespace
