// The harness's reader of the product's window, on a probe that builds a
// window of the same shape: everything the full-uninstall tests check must
// be read right here first.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "E2EHarness.h"

using namespace e2e;

namespace {

SeenRect Rect(int x, int y, int width, int height) {
    SeenRect r;
    r.X = x;
    r.Y = y;
    r.Width = width;
    r.Height = height;
    return r;
}

RunOutcome RunProbe(const std::string& arguments = "") {
    std::string probe = HarnessFolder() + "progress_window_probe.exe";
    return RunAndWatch("\"" + probe + "\"" + arguments);
}

TEST(ProgressWindowReader, ReadsTitleTextsSizesRectanglesStylesAndEveryBarPosition) {
    RunOutcome run = RunProbe();
    ASSERT_FALSE(run.TimedOut) << run.Describe();
    ASSERT_TRUE(run.Progress.Seen) << run.Describe();
    const SeenWindow& w = run.Progress;
    EXPECT_EQ(w.Title, "Probe title");
    EXPECT_EQ(w.Class, "KwProbeProgress");
    EXPECT_EQ(w.ClientWidth, 377) << run.Describe();
    EXPECT_EQ(w.ClientHeight, 118) << run.Describe();
    EXPECT_EQ(w.Style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME), unsigned(WS_CAPTION));
    EXPECT_EQ(w.ExStyle & WS_EX_LAYOUTRTL, 0u);

    struct Expected {
        const char* Class;
        const char* Text;
        SeenRect Client;
        bool Enabled;
    };
    const Expected controls[] = {
        {"Static", "Probe label", Rect(45, 10, 325, 33), true},
        {"Static", "", Rect(5, 10, 32, 32), true},
        {PROGRESS_CLASSA, "", Rect(8, 90, 272, 15), true},
        {"Button", "Probe button", Rect(289, 88, 81, 20), false},
    };
    ASSERT_EQ(w.Controls.size(), 4u) << run.Describe();
    for (size_t i = 0; i < 4; i++) {
        const SeenControl& c = w.Controls[i];
        EXPECT_STRCASEEQ(c.Class.c_str(), controls[i].Class) << "control " << i;
        EXPECT_EQ(c.Text, controls[i].Text) << "control " << i;
        EXPECT_EQ(c.Client, controls[i].Client) << "control " << i;
        EXPECT_EQ(c.Enabled, controls[i].Enabled) << "control " << i;
    }
    EXPECT_EQ(w.Controls[1].Style & SS_TYPEMASK, unsigned(SS_ICON));
    EXPECT_NE(w.Controls[3].Style & WS_TABSTOP, 0u);
    ASSERT_NE(w.Find("button"), nullptr);
    EXPECT_EQ(w.Find("static", 1), &w.Controls[1]);
    EXPECT_EQ(w.Find("static", 2), nullptr);

    EXPECT_EQ(w.BarPositions, (std::vector<int>{0, 25, 50, 75, 100})) << run.Describe();
    EXPECT_EQ(w.LastBarPosition, 100);
    // The box that follows is still read as a box, not as the window.
    ASSERT_EQ(run.Boxes.size(), 1u) << run.Describe();
    EXPECT_EQ(run.Boxes[0].Text, "Probe done");
    EXPECT_EQ(run.Boxes[0].Flags, MB_OK | MB_ICONINFORMATION) << run.Describe();
    EXPECT_NE(run.Describe().find("bar positions: 0 25 50 75 100; last 100"), std::string::npos)
        << run.Describe();
}

TEST(ProgressWindowReader, AMirroredWindowKeepsItsLayoutMeasuredFromTheRight) {
    RunOutcome run = RunProbe(" rtl");
    ASSERT_TRUE(run.Progress.Seen) << run.Describe();
    const SeenWindow& w = run.Progress;
    EXPECT_NE(w.ExStyle & WS_EX_LAYOUTRTL, 0u) << run.Describe();
    ASSERT_EQ(w.Controls.size(), 4u) << run.Describe();
    const SeenControl& label = w.Controls[0];
    const SeenControl& icon = w.Controls[1];
    const SeenControl& bar = w.Controls[2];
    const SeenControl& button = w.Controls[3];
    // Client coordinates of a mirrored window run from its right edge.
    EXPECT_EQ(icon.Client, Rect(5, 10, 32, 32)) << run.Describe();
    EXPECT_EQ(button.Client, Rect(289, 88, 81, 20)) << run.Describe();
    // On the screen the icon is at the right and the button at the left.
    EXPECT_GT(icon.Screen.X, label.Screen.X) << run.Describe();
    EXPECT_LT(button.Screen.X, bar.Screen.X) << run.Describe();
}

}  // namespace
