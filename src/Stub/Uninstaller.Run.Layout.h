// Where the progress window and its controls go; no system calls.
#pragma once

// A rectangle by its top-left corner and size, in pixels.
struct LayoutRect {
    int X;
    int Y;
    int Width;
    int Height;
};

// The progress window's client size and its four controls, in the order in
// which they are created.
struct ProgressWindowLayout {
    int ClientWidth;
    int ClientHeight;
    LayoutRect Label;
    LayoutRect Icon;
    LayoutRect Bar;
    LayoutRect Button;
};

// The layout of a 96-DPI screen (client 377 x 118) with every horizontal
// position and width scaled by `scaleX` and every vertical one by `scaleY`,
// each through ScaleByDpi.
ProgressWindowLayout ProgressLayout(float scaleX, float scaleY);

// The outer window for a screen: the outer size limited to the screen's
// size, placed at ((screen - outer) / 2) in integer division. A screen
// or outer size below 0 counts as 0.
LayoutRect CentredOnScreen(int outerWidth, int outerHeight, int screenWidth, int screenHeight);
