/*
 * Computes the progress window's geometry without system calls. ProgressLayout scales fixed 96-DPI
 * positions through Scaled, horizontal values by scaleX and vertical ones by scaleY.
 * CentredOnScreen clamps the outer size to the screen and centres it.
 */
#include "Uninstaller.Run.Layout.h"

#include "../DPI.h"
#include "../SourceMark.h"

namespace {

LayoutRect Scaled(int x, int y, int width, int height, float scaleX, float scaleY) {
    // X and width take scaleX, while Y and height take scaleY, so unequal horizontal and vertical
    // DPI keep each axis right.
    LayoutRect r = {ScaleByDpi(x, scaleX), ScaleByDpi(y, scaleY), ScaleByDpi(width, scaleX),
                    ScaleByDpi(height, scaleY)};
    return r;
}

}  // namespace

ProgressWindowLayout ProgressLayout(float scaleX, float scaleY) {
    MARK_SOURCE();
    ProgressWindowLayout layout;
    layout.ClientWidth = ScaleByDpi(377, scaleX);
    layout.ClientHeight = ScaleByDpi(118, scaleY);
    layout.Label = Scaled(45, 10, 325, 33, scaleX, scaleY);
    layout.Icon = Scaled(5, 10, 32, 32, scaleX, scaleY);
    layout.Bar = Scaled(8, 90, 272, 15, scaleX, scaleY);
    layout.Button = Scaled(289, 88, 81, 20, scaleX, scaleY);
    return layout;
}

LayoutRect CentredOnScreen(int outerWidth, int outerHeight, int screenWidth, int screenHeight) {
    if (screenWidth < 0) screenWidth = 0;
    if (screenHeight < 0) screenHeight = 0;
    // For example, an outer width of 400 on a 300-pixel screen gives width 300 and X (300 - 300) /
    // 2 = 0.
    int width = outerWidth < screenWidth ? outerWidth : screenWidth;
    int height = outerHeight < screenHeight ? outerHeight : screenHeight;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // Both differences are at least 0 once the size is limited, so integer
    // division rounds down as the placement expects.
    LayoutRect r = {(screenWidth - width) / 2, (screenHeight - height) / 2, width, height};
    return r;
}
