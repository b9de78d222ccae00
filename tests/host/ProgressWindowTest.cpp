/*
 * Checks the uninstaller's progress arithmetic and the progress window's geometry. ProgressTotal
 * adds five list counts into a 64-bit total. StartProgress makes a state whose counter
 * StepProgress advances, storing the percentage as a float and returning the bar position.
 * ProgressBarPosition rounds that float half to even. ProgressLayout scales the window's 96-DPI
 * rectangles by a horizontal and a vertical factor, and CentredOnScreen centres a size on the
 * screen and clamps it to the screen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Uninstaller.Run.Layout.h"
#include "Uninstaller.Run.Progress.h"

namespace {

// Feeds one state through every step, so the counter keeps growing and each entry is the position
// returned after that many steps out of total.
std::vector<int> Positions(int64_t total, int steps) {
    ProgressState state = StartProgress(total);
    std::vector<int> positions;
    for (int i = 0; i < steps; i++) positions.push_back(StepProgress(state));
    return positions;
}

TEST(Progress, TotalSumsTheFiveListsIn64Bits) {
    EXPECT_EQ(ProgressTotal(0, 0, 0, 0, 0), 0);
    // One DoneTasks item of Type 0 is listed again among the registry keys.
    EXPECT_EQ(ProgressTotal(1, 0, 1, 0, 0), 2);
    EXPECT_EQ(ProgressTotal(3, 2, 1, 7, 4), 17);
    // Two counts of 0xFFFFFFFF add up to 8589934590, past any 32-bit range, so the expected value
    // holds only if the sum is taken in 64 bits.
    size_t big = static_cast<size_t>(0xFFFFFFFFu);
    EXPECT_EQ(ProgressTotal(big, big, 0, 0, 0), 2 * static_cast<int64_t>(0xFFFFFFFFu));
}

TEST(Progress, EightItemsRoundHalvesToEven) {
    // Step k gives k × 12.5, and the halves settle on even numbers: 12.5 gives 12, 37.5 gives 38,
    // 62.5 gives 62 and 87.5 gives 88.
    EXPECT_EQ(Positions(8, 8), (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));
}

// The one recorded key gives a total of 2, so its two steps land on 50 and then 100.
TEST(Progress, OneRecordedKeyCountsInTwoPhases) {
    EXPECT_EQ(Positions(ProgressTotal(1, 0, 1, 0, 0), 2), (std::vector<int>{50, 100}));
}

TEST(Progress, ValueIsStoredAsAFloatAndCounterIsNeverReset) {
    ProgressState state = StartProgress(3);
    EXPECT_EQ(state.Counter, 0);
    EXPECT_EQ(state.Value, 0.0f);
    EXPECT_EQ(StepProgress(state), 33);
    // The stored value must equal the double quotient 100/3 narrowed to float, which is exact only
    // if the division is done in double and then stored.
    EXPECT_EQ(state.Value, static_cast<float>(1.0 / 3.0 * 100.0));
    EXPECT_EQ(StepProgress(state), 67);
    EXPECT_EQ(StepProgress(state), 100);
    EXPECT_EQ(state.Counter, 3);
    // Where the division is inexact in double, the float lands on the half:
    // 3 of 200 is 1.5 and rounds to 2, 1 of 200 is 0.5 and rounds to 0.
    std::vector<int> of200 = Positions(200, 3);
    // Steps 1 to 3 of 200 store 0.5, 1.0 and 1.5, which round half to even to 0, 1 and 2.
    EXPECT_EQ(of200, (std::vector<int>{0, 1, 2}));
}

TEST(Progress, NoTotalLeavesTheBarAtZero) {
    // With a zero or negative total the counter still advances while the value stays 0, so the bar
    // never moves.
    ProgressState state = StartProgress(0);
    EXPECT_EQ(StepProgress(state), 0);
    EXPECT_EQ(StepProgress(state), 0);
    EXPECT_EQ(state.Counter, 2);
    EXPECT_EQ(state.Value, 0.0f);
    state = StartProgress(-5);
    EXPECT_EQ(StepProgress(state), 0);
}

TEST(Progress, BarPositionRounding) {
    const struct {
        float Value;
        int Expected;
    } cases[] = {{0.0f, 0},   {0.5f, 0},     {1.5f, 2},   {2.5f, 2},    {12.5f, 12},
                 {37.5f, 38}, {62.5f, 62},   {87.5f, 88}, {99.5f, 100}, {33.4f, 33},
                 {66.6f, 67}, {100.0f, 100}, {-0.5f, 0},  {-1.5f, -2}};
    // The pair 0.5 and 1.5 rules out truncation and round-half-up, and -1.5 giving -2 shows that
    // negative halves also go to the even neighbour.
    for (const auto& c : cases) EXPECT_EQ(ProgressBarPosition(c.Value), c.Expected) << c.Value;
}

void ExpectRect(const LayoutRect& r, int x, int y, int width, int height, const char* name) {
    EXPECT_EQ(r.X, x) << name;
    EXPECT_EQ(r.Y, y) << name;
    EXPECT_EQ(r.Width, width) << name;
    EXPECT_EQ(r.Height, height) << name;
}

// A factor of 1.0 leaves the base geometry unscaled: a 377 × 118 client area.
TEST(ProgressLayout, At96Dpi) {
    ProgressWindowLayout layout = ProgressLayout(1.0f, 1.0f);
    EXPECT_EQ(layout.ClientWidth, 377);
    EXPECT_EQ(layout.ClientHeight, 118);
    ExpectRect(layout.Label, 45, 10, 325, 33, "label");
    ExpectRect(layout.Icon, 5, 10, 32, 32, "icon");
    ExpectRect(layout.Bar, 8, 90, 272, 15, "bar");
    ExpectRect(layout.Button, 289, 88, 81, 20, "button");
}

TEST(ProgressLayout, At120DpiEachDirectionRoundsHalvesToEven) {
    ProgressWindowLayout layout = ProgressLayout(1.25f, 1.25f);
    EXPECT_EQ(layout.ClientWidth, 471);                  // 471.25
    EXPECT_EQ(layout.ClientHeight, 148);                 // 147.5
    ExpectRect(layout.Label, 56, 12, 406, 41, "label");  // 56.25, 12.5, 406.25, 41.25
    ExpectRect(layout.Icon, 6, 12, 40, 40, "icon");      // 6.25
    // Halves go to even here too: the bar's y of 90 × 1.25 = 112.5 becomes 112, and its height of
    // 15 × 1.25 = 18.75 becomes 19.
    ExpectRect(layout.Bar, 10, 112, 340, 19, "bar");     // 18.75
    ExpectRect(layout.Button, 361, 110, 101, 25, "button");
}

TEST(ProgressLayout, FactorsApplyToTheirOwnDirection) {
    ProgressWindowLayout layout = ProgressLayout(2.0f, 1.0f);
    EXPECT_EQ(layout.ClientWidth, 754);
    EXPECT_EQ(layout.ClientHeight, 118);
    // Only horizontal values double: the button's x goes from 289 to 578 and its width from 81 to
    // 162, while its y and height stay 88 and 20.
    ExpectRect(layout.Button, 578, 88, 162, 20, "button");
}

TEST(CentredOnScreen, IntegerHalvesAndLimitedToTheScreen) {
    ExpectRect(CentredOnScreen(383, 147, 1024, 768), 320, 310, 383, 147, "fits");
    // Odd differences round down.
    ExpectRect(CentredOnScreen(384, 148, 1025, 769), 320, 310, 384, 148, "odd");
    ExpectRect(CentredOnScreen(800, 147, 640, 480), 0, 166, 640, 147, "too wide");
    ExpectRect(CentredOnScreen(800, 600, 640, 480), 0, 0, 640, 480, "too large");
    // A zero-sized screen clamps the window to 0 × 0 at the origin.
    ExpectRect(CentredOnScreen(100, 100, 0, 0), 0, 0, 0, 0, "no screen");
}

}  // namespace
